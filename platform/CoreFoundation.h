#pragma once

// The CoreFoundation subset that the program's platform code is written against.

#include "platform/CFArray.h"
#include "platform/CFBase.h"
#include "platform/CFDictionary.h"
#include "platform/CFLocale.h"
#include "platform/CFNumber.h"
#include "platform/CFPreferences.h"
#include "platform/CFSet.h"
#include "platform/CFString.h"
