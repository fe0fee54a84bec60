#include "text/Loader.h"
#include "text/StrRes.h"
#include "text/Table.h"
#include "ui/TypefaceResolver.h"

#include "tests/ui/FaceChecks.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    using namespace FaceChecks;

    /** A character of one straight stroke in the language's own script, as its readers see the
        style of a face in it, and whether that stroke is vertical. */
    struct StrokeProbe
    {
        juce::juce_wchar character;
        bool vertical;
    };

    StrokeProbe strokeProbeFor (int lang)
    {
        switch (lang)
        {
            case LANG_ZH_HANS:
            case LANG_ZH_HANT:
            case LANG_JA: return { 0x4e00, false }; // 一, "one"
            case LANG_KO: return { 0x3161, false }; // ㅡ, the vowel eu
            default: return { 'I', true };
        }
    }

    /** The screens draw their texts 13 high, plain, and their headings bold. */
    constexpr float screenTextHeight = 13.0f;

    class ScreenFaces : public testing::TestWithParam<int>
    {
    protected:
        void TearDown() override { TxtLoader::releaseInstance(); }
    };

    TEST_P (ScreenFaces, AreSansSerifWriteEveryTextAndDrawHeadingsBold)
    {
        const auto lang = GetParam();
        const auto& tableName = TxtLoader::getInstance()->getFont (static_cast<LangIdTable_t> (lang));
        const auto text = TypefaceResolver::font (tableName, screenTextHeight, juce::Font::plain);
        const auto heading = TypefaceResolver::font (tableName, screenTextHeight, juce::Font::bold);
        const auto textFace = text.getTypefacePtr();
        const auto headingFace = heading.getTypefacePtr();

        std::cout << plangList[lang] << " (\"" << tableName << "\"): text in " << textFace->getName() << " "
                  << textFace->getStyle() << ", headings in " << headingFace->getName() << " " << headingFace->getStyle() << std::endl;

        const auto probe = strokeProbeFor (lang);

        for (const auto& font : { text, heading })
        {
            const auto face = font.getTypefacePtr();
            ASSERT_EQ (charactersWithoutGlyphs (font, juce::String::charToString (probe.character)), juce::String());
            EXPECT_LT (strokeSwell (*face, probe.character, probe.vertical), 1.25f)
                << face->getName() << " " << face->getStyle() << " swells at the ends of its strokes (serifs): not a sans-serif face";

            for (const auto* table : drawnTables())
                EXPECT_EQ (charactersWithoutGlyphs (font, table[lang]), juce::String())
                    << "in \"" << table[lang] << "\", drawn in " << face->getName() << " " << face->getStyle();
        }

        EXPECT_EQ (headingFace->getName(), textFace->getName());
        EXPECT_TRUE (juce::Font::findAllTypefaceStyles (text.getTypefaceName()).contains ("Bold"))
            << text.getTypefaceName() << " has no bold face; the set-up installs a family with one for every script";

        if (juce::Font::findAllTypefaceStyles (text.getTypefaceName()).contains ("Bold"))
        {
            EXPECT_EQ (headingFace->getStyle(), "Bold");
        }
    }

    INSTANTIATE_TEST_SUITE_P (TwelveLanguages, ScreenFaces, testing::Range (static_cast<int> (LANG_EN), static_cast<int> (LANG_MAX)),
                              [] (const testing::TestParamInfo<int>& info) { return plangList[info.param].replace ("-", "_").toStdString(); });

    /** A square character of the language's script, or 0 where its letters have no one height. */
    juce::juce_wchar squareCharacterOf (int lang)
    {
        switch (lang)
        {
            case LANG_ZH_HANS:
            case LANG_ZH_HANT:
            case LANG_JA: return 0x4e2d; // 中
            case LANG_KO: return 0xd55c; // 한
            default: return 0;
        }
    }

    TEST_P (ScreenFaces, FillTheirLinesWithoutLeavingThem)
    {
        const auto lang = GetParam();
        const auto& tableName = TxtLoader::getInstance()->getFont (static_cast<LangIdTable_t> (lang));

        for (const auto style : { juce::Font::plain, juce::Font::bold })
        {
            const auto font = TypefaceResolver::font (tableName, screenTextHeight, style);
            const auto face = font.getTypefacePtr();

            // The faces the tables name draw a square character nearly as high as the line, as
            // Chinese, Japanese and Korean readers expect; a face with room to spare above and
            // below its em draws it two thirds as high, too small for the strokes of 纜 or 體.
            if (const auto square = squareCharacterOf (lang))
            {
                EXPECT_GE (glyphOutline (*face, square).getBounds().getHeight(), 0.75f)
                    << face->getName() << " " << face->getStyle();
            }

            // Nothing reaches into the line above or below, which the screens set 13 pixels on.
            constexpr float tolerance = 0.5f / screenTextHeight;

            for (const auto* table : drawnTables())
            {
                for (auto p = table[lang].getCharPointer(); ! p.isEmpty();)
                {
                    const auto c = p.getAndAdvance();
                    const auto ink = glyphOutline (*face, c).getBounds();

                    EXPECT_GE (ink.getY(), -JuceText::ascent (*face) - tolerance) << juce::String::charToString (c) << " in " << face->getName();
                    EXPECT_LE (ink.getBottom(), JuceText::descent (*face) + tolerance) << juce::String::charToString (c) << " in " << face->getName();
                }
            }
        }
    }

    //==============================================================================
    TEST (ScriptFaces, SimplifiedAndTraditionalChineseAndJapaneseEachHaveTheirOwnGlyphForms)
    {
        // 新 stands in texts of all three; the mainland, Taiwanese and Japanese standards write
        // its strokes each their own way, and a face made for one of them draws that way.
        const juce::juce_wchar shared = 0x65b0;
        const auto drawn = [shared] (int lang) {
            return outlineOf (*TypefaceResolver::font (StrRes::DEFAULT_FONT_MAC[lang], screenTextHeight, juce::Font::plain).getTypefacePtr(), shared);
        };

        const auto simplified = drawn (LANG_ZH_HANS);
        const auto traditional = drawn (LANG_ZH_HANT);
        const auto japanese = drawn (LANG_JA);

        EXPECT_NE (simplified, traditional);
        EXPECT_NE (simplified, japanese);
        EXPECT_NE (traditional, japanese);
    }
}
