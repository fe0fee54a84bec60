/*
 * Checks CollectionFaces, which makes each face of a font collection file available to JUCE by
 * family name. It uses collections that no typeface of the program resolves to. The first test
 * resolves every family of one file through JuceText::font and checks its name, its style and that
 * a mixed-script text has real glyphs. The second test uses OwnRuntimeDirectory to check that a
 * failed add makes no entry, that adding a file twice links it only once, and that the link goes
 * away when the CollectionFaces is destroyed.
 */
#include "ui/CollectionFaces.h"
#include "ui/JuceText.h"

#include "tests/ui/FaceChecks.h"
#include "tests/ui/OwnRuntimeDirectory.h"

#include <gtest/gtest.h>

namespace
{
    using namespace FaceChecks;

    /** Collections of fonts-noto-cjk that no typeface of the program resolves to, so that what
        these tests add to JUCE's font list stays theirs. */
    const juce::File notoSerifRegular ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc");
    const juce::File notoSerifBold ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc");

    TEST (CollectionFaces, MakeEveryFaceOfACollectionAFontThatDraws)
    {
        // ASSERT ends the test here if the file is missing, so the checks below never run without
        // it.
        ASSERT_TRUE (notoSerifRegular.existsAsFile()) << "fonts-noto-cjk is installed by the set-up";

        CollectionFaces faces;
        // faces must stay alive through the loop, because the links it makes are removed when it
        // is destroyed.
        EXPECT_TRUE (faces.add (notoSerifRegular));

        // One file, four scripts, each a face of its own.
        for (const auto* family : { "Noto Serif CJK JP", "Noto Serif CJK KR", "Noto Serif CJK SC", "Noto Serif CJK TC" })
        {
            const auto font = JuceText::font (family, 13.0f, juce::Font::plain);

            EXPECT_EQ (font.getTypefacePtr()->getName(), family);
            EXPECT_EQ (font.getTypefacePtr()->getStyle(), "Regular");
            // An empty result means every character of the text that is not whitespace has a real
            // glyph in this face.
            EXPECT_EQ (charactersWithoutGlyphs (font, juce::String::fromUTF8 ("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e KPX")), juce::String())
                << family;
        }
    }

    TEST (CollectionFaces, LinkEachCollectionOnceAndOnlyForTheirOwnLifetime)
    {
        // Declared outside the inner block, so it can still count entries after faces is destroyed
        // at that block's closing brace.
        OwnRuntimeDirectory runtime;

        {
            CollectionFaces faces;

            // A missing file makes add return false, and it must not create the runtime folder.
            EXPECT_FALSE (faces.add (juce::File ("/nonexistent/fonts/Missing.ttc")));
            EXPECT_EQ (runtime.entries(), 0) << "a folder made for nothing";

            EXPECT_TRUE (faces.add (notoSerifBold));
            // Adding the same file a second time still returns true but creates no second entry or
            // link.
            EXPECT_TRUE (faces.add (notoSerifBold));
            EXPECT_EQ (runtime.entries(), 1);
            EXPECT_EQ (runtime.links(), 1);
        }

        EXPECT_EQ (runtime.entries(), 0) << "links left behind";
    }
}
