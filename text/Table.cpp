/*
 * Holds the language codes in LangIdTable_t order, reachable elsewhere only through plangList.
 */
#include "text/Table.h"

namespace
{
    // Entry order must match LangIdTable_t, since callers index by it.
    juce::String langList[LANG_MAX] = { "en", "fr", "de", "es", "it", "nl", "ru", "pt", "zh-Hans", "zh-Hant", "ko", "ja" };
}

juce::String* plangList = langList;
