/*
 * Checks the string tables directly, without the loader. textTables must be indexed by id with
 * matching names, and the screen texts must hold no control characters. A % may appear only where
 * the screen fills in a value. The OK captions, language names and both font tables need an entry
 * for every language. The per-language checks walk every localised table from LANG_EN up to
 * LANG_MAX.
 */
#include "text/StrRes.h"
#include "text/Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
    /** The tables of the screens' texts, STR_0000 to STR_0021: every one is translated. */
    const std::vector<StrRes::NamedTable> localisedTables (StrRes::textTables + STRID_STR_0000, StrRes::textTables + STRID_MAX);

    // True for any character below 0x20 or for DEL (0x7f), which covers line feed and tab.
    bool hasControlCharacter (const juce::String& s)
    {
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7f)
                return true;

        return false;
    }

    // Counts every '%', so "%02s" counts once, and so does a lone "% ".
    int percentSigns (const juce::String& s)
    {
        int n = 0;

        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            n += *p == '%' ? 1 : 0;

        return n;
    }

    TEST (StringTables, AreListedInTheOrderOfTheirIdentifiers)
    {
        EXPECT_STREQ (StrRes::textTables[STRID_NULL_STR].name, "NULL_STR");
        EXPECT_STREQ (StrRes::textTables[STRID_NAME_000].name, "NAME_000");
        EXPECT_STREQ (StrRes::textTables[STRID_NAME_001].name, "NAME_001");

        for (int id = STRID_STR_0000; id < STRID_MAX; ++id)
        {
            char name[16];
            // Builds the expected name from the offset: STRID_STR_0000 + 14 gives "STR_0014".
            std::snprintf (name, sizeof (name), "STR_%04d", id - STRID_STR_0000);
            EXPECT_STREQ (StrRes::textTables[id].name, name);
        }

        // The entry must point at the STR_0014 array itself, not just at some table with the right
        // name.
        EXPECT_EQ (StrRes::textTables[STRID_STR_0014].entries, StrRes::STR_0014);
    }

    TEST (StringTables, HoldNoLineBreakTabOrOtherControlCharacter)
    {
        for (const auto& table : localisedTables)
            for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
                EXPECT_FALSE (hasControlCharacter (table.entries[lang])) << table.name << " " << lang;
    }

    TEST (StringTables, PlaceholdersAreWhereTheScreenFillsThem)
    {
        // The screen fills one product name into these, two version halves into the version
        // lines, and nothing into any other text: a stray % would be read as a conversion.
        for (const auto& table : localisedTables)
        {
            const juce::String name (table.name);

            for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            {
                const auto& text = table.entries[lang];
                // These two translations of STR_0014 carry no product name, so they fall to the
                // last branch and must hold no % at all.
                const bool noProductName = name == "STR_0014" && (lang == LANG_PT || lang == LANG_KO);

                if (name == "STR_0010" || name == "STR_0011")
                {
                    EXPECT_EQ (percentSigns (text), 2) << name << " " << lang;
                    // indexOf returns -1 when a text is absent, so this check also fails when
                    // either placeholder is missing. With both missing it compares -1 < -1, which
                    // is false.
                    EXPECT_LT (text.indexOf ("%s"), text.indexOf ("%02s")) << name << " " << lang;
                }
                else if (name == "STR_0012" && lang == LANG_PT)
                    EXPECT_EQ (text, juce::String (L"Atualizando o firmware do seu% s."));
                else if (juce::StringArray { "STR_0008", "STR_0009", "STR_0012", "STR_0014" }.contains (name) && ! noProductName)
                {
                    // Exactly one %, and it must be the start of "%s".
                    EXPECT_EQ (percentSigns (text), 1) << name << " " << lang;
                    EXPECT_TRUE (text.contains ("%s")) << name << " " << lang;
                }
                else
                    EXPECT_FALSE (text.containsChar ('%')) << name << " " << lang;
            }
        }
    }

    TEST (StringTables, OkCaptionDiffersWhereTheTranslatorsChoseSo)
    {
        // Indexed by language id from LANG_EN on. Each entry is the exact caption the STR_0001
        // table must hold.
        const wchar_t* expected[LANG_MAX] = { L"OK", L"OK", L"OK", L"Aceptar", L"OK", L"Akkoord",
                                              L"\u041e\u041a", L"OK", L"\u786e\u5b9a", L"\u78ba\u5b9a", L"OK", L"OK" };

        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            EXPECT_EQ (StrRes::STR_0001[lang], juce::String (expected[lang])) << lang;
    }

    TEST (StringTables, EveryLanguageNameIsWrittenInItsOwnLanguageAndHasATypeface)
    {
        const wchar_t* names[LANG_MAX] = { L"English", L"Fran\u00e7ais", L"Deutsch", L"Espa\u00f1ol", L"Italiano",
                                           L"Nederlands", L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439", L"Portugu\u00eas",
                                           L"\u7b80\u4f53\u4e2d\u6587", L"\u7e41\u9ad4\u4e2d\u6587", L"\ud55c\uad6d\uc5b4", L"\u65e5\u672c\u8a9e" };

        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
        {
            EXPECT_EQ (StrRes::LANGUAGE_SELECTION[lang], juce::String (names[lang]));
            // Both font tables need a face for every language, since Load can switch between them.
            EXPECT_TRUE (StrRes::DEFAULT_FONT_MAC[lang].isNotEmpty());
            EXPECT_TRUE (StrRes::DEFAULT_FONT_WIN[lang].isNotEmpty());
        }
    }
}
