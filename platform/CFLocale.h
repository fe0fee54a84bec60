#pragma once

#include "platform/CFString.h"

/** The canonical locale identifier for a locale name, owned by the caller, or null: the language
    in lower case, then "-" and the script, then "_" and the region in upper case.

    The C library's names ("pt_BR.UTF-8", "sr_RS@latin") lose their codeset and modifier. The
    spellings users write in LANGUAGE are understood alike: "pt-BR" and "pt_br" give "pt_BR", and
    "zh-Hant-TW" gives "zh-Hant_TW". Chinese gets its script from the region where none is named:
    "zh_CN", "zh-CN" and "zh_SG" give "zh-Hans_…"; "zh_TW", "zh-tw", "zh_HK" and "zh_MO" give
    "zh-Hant_…". A bare "zh" stays "zh". "C", "POSIX" and a name without a language give null.
*/
CFStringRef CFLocaleCreateCanonicalLocaleIdentifierFromString (CFAllocatorRef allocator, CFStringRef localeIdentifier);
