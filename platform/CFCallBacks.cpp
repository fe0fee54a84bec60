/*
 * Every container built with these callbacks retains each value it holds and releases it when the
 * value is replaced or the container dies.
 */
#include "platform/CFCallBacks.h"

const CFArrayCallBacks kCFTypeArrayCallBacks { true };
const CFSetCallBacks kCFTypeSetCallBacks { true };
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks { true };
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks { true };
