/*
 * Checks how the AppleLanguages preference is built from the locale environment, and how locale
 * names are turned into canonical identifiers. Each preference test sets four locale entries
 * through LocaleEnvironment, then reads the preference back through CFPreferences. The canonical
 * cases run two tables through one parameterised test: system locale names, and the spellings
 * people type. A last test pins CFStringGetCString to refuse text that does not fit its buffer or
 * cannot be written in the encoding asked for.
 */
#include "platform/CoreFoundation.h"

#include "tests/support/LocaleEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Gives the UTF-8 text of a string object; anything objectOfType does not accept as a string
    // shows as a marker, so a wrong element still prints readably in a failed comparison.
    std::string textOf (CFTypeRef s)
    {
        auto* str = cf::objectOfType<cf::String> (s, cf::stringTypeId);
        return str != nullptr ? str->utf8 : "<not a string>";
    }

    // Reads the preference for the current application and gives each element's text in array
    // order.
    std::vector<std::string> preferredLanguages()
    {
        std::vector<std::string> entries;
        auto value = CFPreferencesCopyAppValue (CFSTR ("AppleLanguages"), kCFPreferencesCurrentApplication);

        // A missing value gives its own marker, so it never equals the empty list that
        // AreEmptyUnderTheCLocale expects.
        if (value == nullptr)
            return { "<no value>" };

        EXPECT_EQ (CFGetTypeID (value), CFArrayGetTypeID());
        auto array = static_cast<CFArrayRef> (value);

        for (CFIndex i = 0; i < CFArrayGetCount (array); ++i)
            entries.push_back (textOf (CFArrayGetValueAtIndex (array, i)));

        // Under the Copy rule the caller owns the value, so it is released once its elements have
        // been read.
        CFRelease (value);
        return entries;
    }

    TEST (PreferredLanguages, FollowLanguageThenTheMessageLocale)
    {
        // The first entry's colon list comes first, split in order, then "fr_FR.UTF-8" exactly as
        // given; "de_DE.UTF-8" is expected not to appear.
        LocaleEnvironment env ({ "sv:de_AT", nullptr, "fr_FR.UTF-8", "de_DE.UTF-8" });
        EXPECT_EQ (preferredLanguages(), (std::vector<std::string> { "sv", "de_AT", "fr_FR.UTF-8" }));
    }

    TEST (PreferredLanguages, AreEmptyUnderTheCLocale)
    {
        // The first entry names two languages, yet with nothing else set the list is expected to
        // be empty rather than missing.
        LocaleEnvironment env ({ "fr:it", nullptr, nullptr, nullptr });
        EXPECT_EQ (preferredLanguages(), std::vector<std::string>());
    }

    TEST (PreferredLanguages, ExistOnlyUnderTheirOwnKey)
    {
        // Only the last entry is set; neither another key nor a null key may give a value.
        LocaleEnvironment env ({ nullptr, nullptr, nullptr, "en_GB.UTF-8" });
        EXPECT_EQ (CFPreferencesCopyAppValue (CFSTR ("AppleLocale"), kCFPreferencesCurrentApplication), nullptr);
        EXPECT_EQ (CFPreferencesCopyAppValue (nullptr, kCFPreferencesCurrentApplication), nullptr);
    }

    // A locale name and the identifier it should become.
    struct CanonicalCase
    {
        const char* posixName;
        const char* canonical; ///< null: no identifier
    };

    class CanonicalLocale : public testing::TestWithParam<CanonicalCase>
    {
    };

    // A null expectation means the conversion itself must give null.
    TEST_P (CanonicalLocale, IsLanguageScriptAndRegionInOneSpellingAndGivesChineseItsScript)
    {
        auto in = CFStringCreateWithCString (kCFAllocatorDefault, GetParam().posixName, kCFStringEncodingUTF8);
        auto out = CFLocaleCreateCanonicalLocaleIdentifierFromString (kCFAllocatorDefault, in);

        if (GetParam().canonical == nullptr)
            EXPECT_EQ (out, nullptr);
        else
            EXPECT_EQ (textOf (out), GetParam().canonical);

        CFRelease (out);
        CFRelease (in);
    }

    // The codeset after the dot and the modifier after "@" are dropped, so "sr_RS@latin" gives
    // only "sr_RS". Chinese gains a script from its region (CN and SG Hans; TW, HK and MO Hant),
    // while bare "zh" gets none.
    const CanonicalCase posixNames[] {
        { "pt_BR.UTF-8", "pt_BR" },
        { "sr_RS@latin", "sr_RS" },
        { "de_DE.ISO-8859-15@euro", "de_DE" },
        { "zh_CN.GB18030", "zh-Hans_CN" },
        { "zh_SG", "zh-Hans_SG" },
        { "zh_TW.UTF-8", "zh-Hant_TW" },
        { "zh_HK", "zh-Hant_HK" },
        { "zh_MO", "zh-Hant_MO" },
        { "zh", "zh" },
        { "ja", "ja" },
        { "C", nullptr },
        { "C.UTF-8", nullptr },
        { "POSIX", nullptr },
        { "", nullptr },
    };

    INSTANTIATE_TEST_SUITE_P (PosixNames, CanonicalLocale, testing::ValuesIn (posixNames));

    // As users write them in LANGUAGE: hyphens, any letter case, scripts by name.
    const CanonicalCase userSpellings[] {
        { "zh-TW", "zh-Hant_TW" },
        { "zh_tw", "zh-Hant_TW" },
        { "zh-hk", "zh-Hant_HK" },
        { "zh-Hant", "zh-Hant" },
        { "zh-hant", "zh-Hant" },
        { "zh-Hant-TW", "zh-Hant_TW" },
        { "zh-CN", "zh-Hans_CN" },
        { "zh_cn", "zh-Hans_CN" },
        { "zh-Hans", "zh-Hans" },
        { "zh-Hans-HK", "zh-Hans_HK" },
        { "pt-BR", "pt_BR" },
        { "pt_br", "pt_BR" },
        { "PT-br.UTF-8", "pt_BR" },
        { "sr-Latn-RS", "sr-Latn_RS" },
        { "es-419", "es_419" },
        { "de-DE-1996", "de_DE_1996" },
        { "-TW", nullptr },
        { "_", nullptr },
    };

    INSTANTIATE_TEST_SUITE_P (UserSpellings, CanonicalLocale, testing::ValuesIn (userSpellings));

    // With 16 bytes, "zh-Hant_TW" needs 11 with its terminator and fits; the 17 letters of tooLong
    // need 18 and fail.
    TEST (CStringConversion, RefusesWhatDoesNotFitOrIsNotAscii)
    {
        char buffer[16];
        auto fits = CFSTR ("zh-Hant_TW");
        auto tooLong = CFSTR ("en_ABCDEFGHIJKLMN");
        // Two bytes above 0x7F follow "fr": ASCII refuses them, while UTF-8 needs 5 bytes in all
        // and succeeds.
        auto accented = CFStringCreateWithCString (kCFAllocatorDefault, "fr\xc3\xa9", kCFStringEncodingUTF8);

        EXPECT_TRUE (CFStringGetCString (fits, buffer, sizeof (buffer), kCFStringEncodingASCII));
        EXPECT_STREQ (buffer, "zh-Hant_TW");
        EXPECT_FALSE (CFStringGetCString (tooLong, buffer, sizeof (buffer), kCFStringEncodingASCII));
        EXPECT_FALSE (CFStringGetCString (accented, buffer, sizeof (buffer), kCFStringEncodingASCII));
        EXPECT_TRUE (CFStringGetCString (accented, buffer, sizeof (buffer), kCFStringEncodingUTF8));

        // Only the created string is owned here; the CFSTR constants are not released.
        CFRelease (accented);
    }
}
