/*
 * For each language and for both font tables, resolves the table's font name for that language
 * through TypefaceResolver at 17 plain. It then checks that every table the program draws has real
 * glyphs for that language's text in that face. The cases are built at start-up, two for each
 * language.
 */
#include "text/StrRes.h"
#include "text/Table.h"
#include "ui/TypefaceResolver.h"

#include "tests/ui/FaceChecks.h"

#include <gtest/gtest.h>

namespace
{
    using namespace FaceChecks;

    struct LanguageCase
    {
        int lang;
        const juce::String* fontTable;
        const char* fontTableName;
    };

    // Gives googletest a readable name for a failing case: the language, the table's name and the
    // font name that table holds for the language.
    void PrintTo (const LanguageCase& c, std::ostream* os)
    {
        *os << plangList[c.lang] << " in " << c.fontTableName << " " << c.fontTable[c.lang];
    }

    class EveryText : public testing::TestWithParam<LanguageCase>
    {
    };

    TEST_P (EveryText, IsDrawnWithRealGlyphsInTheLanguagesTypeface)
    {
        const auto& c = GetParam();
        const auto font = TypefaceResolver::font (c.fontTable[c.lang], 17.0f, juce::Font::plain);

        // If 'A' drew the same outline as the private-use character, the reference box could not
        // tell a missing glyph from a real one, so the test stops here.
        ASSERT_NE (outlineOf (*font.getTypefacePtr(), 'A'), outlineOf (*font.getTypefacePtr(), 0xe000))
            << "the check needs a face that has no private-use glyph";

        for (const auto* table : drawnTables())
        {
            const auto& text = table[c.lang];
            EXPECT_EQ (charactersWithoutGlyphs (font, text), juce::String()) << "in \"" << text << "\", drawn in " << font.getTypefaceName();
        }
    }

    std::vector<LanguageCase> everyLanguageInBothFontTables()
    {
        std::vector<LanguageCase> cases;

        // Covers every language from LANG_EN up to but not including LANG_MAX, once with each
        // table.
        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
        {
            cases.push_back ({ lang, StrRes::DEFAULT_FONT_MAC, "DEFAULT_FONT_MAC" });
            cases.push_back ({ lang, StrRes::DEFAULT_FONT_WIN, "DEFAULT_FONT_WIN" });
        }

        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (TwelveLanguages, EveryText, testing::ValuesIn (everyLanguageInBothFontTables()));
}
