#pragma once

#include "tests/support/ScopedEnvironmentVariable.h"

/** Sets the locale variables that the language preference is read from, for the length of a
    test, and puts back what the process had afterwards. Variables not given are unset. */
class LocaleEnvironment
{
public:
    struct Settings
    {
        const char* language = nullptr;   ///< LANGUAGE
        const char* lcAll = nullptr;      ///< LC_ALL
        const char* lcMessages = nullptr; ///< LC_MESSAGES
        const char* lang = nullptr;       ///< LANG
    };

    explicit LocaleEnvironment (const Settings& s)
        : language ("LANGUAGE", s.language),
          lcAll ("LC_ALL", s.lcAll),
          lcMessages ("LC_MESSAGES", s.lcMessages),
          lang ("LANG", s.lang)
    {
    }

private:
    ScopedEnvironmentVariable language, lcAll, lcMessages, lang;
};
