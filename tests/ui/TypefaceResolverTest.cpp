#include "text/StrRes.h"
#include "text/Table.h"
#include "ui/JuceText.h"
#include "ui/TypefaceResolver.h"

#include "tests/ui/OwnRuntimeDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    bool isFamilyJuceScanned (const juce::String& family)
    {
        return juce::Font::findAllTypefaceNames().contains (family);
    }

    TEST (TypefaceResolver, InstalledFamilyIsUsedAsItIs)
    {
        for (const auto* family : { "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" })
        {
            ASSERT_TRUE (isFamilyJuceScanned (family)) << family << " is installed by the set-up";
            EXPECT_EQ (TypefaceResolver::familyFor (family), family);
        }
    }

    TEST (TypefaceResolver, LookAndFeelPlaceholdersAreLeftAlone)
    {
        for (const auto& placeholder : { juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultSerifFontName(),
                                         juce::Font::getDefaultMonospacedFontName() })
            EXPECT_EQ (TypefaceResolver::familyFor (placeholder), placeholder);
    }

    TEST (TypefaceResolver, EveryTableNameBecomesAFaceJuceLoads)
    {
        for (const auto* table : { StrRes::DEFAULT_FONT_MAC, StrRes::DEFAULT_FONT_WIN })
        {
            for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            {
                const auto family = TypefaceResolver::familyFor (table[lang]);

                EXPECT_TRUE (isFamilyJuceScanned (family)) << table[lang] << " -> " << family;
                EXPECT_EQ (TypefaceResolver::font (table[lang], 15.0f, 0).getTypefacePtr()->getName(), family)
                    << "a family fontconfig lists from a collection file has no face JUCE can open";
            }
        }
    }

    TEST (TypefaceResolver, NameOfNoTableGetsTheFallbackFaceThatDrawsWhatMissingFacesLack)
    {
        const auto family = TypefaceResolver::familyFor ("Hiragino Maru Gothic Pro W4");

        EXPECT_TRUE (isFamilyJuceScanned (family)) << family;
        EXPECT_EQ (JuceText::fallbackFamily(), family);
    }

    TEST (TypefaceResolver, FontHasTheHeightAndStyleAskedFor)
    {
        const auto font = TypefaceResolver::font ("Heiti SC", 12.5f, juce::Font::bold | juce::Font::italic);

        EXPECT_EQ (font.getTypefaceName(), TypefaceResolver::familyFor ("Heiti SC"));
        EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
        EXPECT_TRUE (font.isBold());
        EXPECT_TRUE (font.isItalic());
    }

    TEST (TypefaceResolver, EachFamilyAndStyleIsOneFaceThatOutlivesJucesOwnCache)
    {
        // Every glyph a new face loads scans the face's whole character map for kerning: a new
        // main component must find the faces its predecessor loaded. The English face is drawn
        // as it is, not enlarged.
        const auto& name = StrRes::DEFAULT_FONT_MAC[LANG_EN];
        const auto plain = TypefaceResolver::font (name, 13.0f, juce::Font::plain).getTypefacePtr();

        // What a new look-and-feel does when it takes a default face.
        juce::Typeface::clearTypefaceCache();

        EXPECT_EQ (TypefaceResolver::font (name, 20.0f, juce::Font::plain).getTypefacePtr(), plain);
        EXPECT_NE (TypefaceResolver::font (name, 13.0f, juce::Font::bold).getTypefacePtr(), plain);
    }

    //==============================================================================
    TEST (TypefaceResolverDeathTest, EuropeanLanguagesOpenNoFontCollection)
    {
        // A process of its own, whose font list no other test has added to. A collection holds
        // the large CJK faces, and scanning one costs time that a start in a European language
        // should not spend.
        GTEST_FLAG_SET (death_test_style, "threadsafe");

        // The process ends without its static objects' clean-up, which would remove its folder
        // of collection links: it puts that folder here and removes it itself.
        OwnRuntimeDirectory runtime;

        EXPECT_EXIT (
            {
                const auto scanned = juce::Font::findAllTypefaceNames();

                for (const auto* table : { StrRes::DEFAULT_FONT_MAC, StrRes::DEFAULT_FONT_WIN })
                    for (int lang = LANG_EN; lang <= LANG_PT; ++lang)
                        TypefaceResolver::familyFor (table[lang]);

                const bool europeanAddedNone = juce::Font::findAllTypefaceNames() == scanned;

                TypefaceResolver::familyFor (StrRes::DEFAULT_FONT_MAC[LANG_ZH_HANS]);
                const bool chineseAddedItsCollection = juce::Font::findAllTypefaceNames() != scanned;

                runtime.folder.deleteRecursively();
                std::_Exit ((europeanAddedNone ? 0 : 1) + (chineseAddedItsCollection ? 0 : 2));
            },
            testing::ExitedWithCode (0), "");
    }
}
