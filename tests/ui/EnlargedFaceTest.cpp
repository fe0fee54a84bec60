#include "ui/CollectionFaces.h"
#include "ui/FaceMetrics.h"
#include "ui/JuceText.h"

#include "tests/ui/FaceChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace FaceChecks;

    /** A face of a collection whose line box is taller than its em, as those the program enlarges
        are, beside the same face as JUCE loads it. The program itself draws with no face of this
        family (JUCE 8 finds an enlarged face by its family name too, for as long as it lives). */
    struct Faces
    {
        CollectionFaces collections;
        const bool added = collections.add (juce::File ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"));
        const juce::Typeface::Ptr plain = JuceText::font ("Noto Serif CJK SC", 13.0f, juce::Font::plain).getTypefacePtr();
        const juce::Typeface::Ptr enlarged = JuceText::enlarged (plain, "Regular", 1.25f);
    };

    TEST (EnlargedFace, GrowsGlyphsAndAdvancesButKeepsTheLine)
    {
        Faces faces;
        ASSERT_TRUE (faces.added) << "fonts-noto-cjk is installed by the set-up";
        ASSERT_NE (faces.enlarged, nullptr);

        EXPECT_EQ (faces.enlarged->getName(), "Noto Serif CJK SC");
        EXPECT_EQ (faces.enlarged->getStyle(), "Regular");

        // On JUCE 8 the divided ascender and descender are whole font units: each is off by half
        // a unit at most, of a line of 1 437 / 1.25 units; so ascent, descent and every size
        // relative to the line are off by twice that, relatively, at most.
        constexpr float rounding = 1.0f / (1437.0f / 1.25f);
        const auto near = [] (float a, float b) { return std::abs (a - b) <= rounding * std::abs (b) + 1.0e-6f; };

        EXPECT_PRED2 (near, JuceText::ascent (*faces.enlarged), JuceText::ascent (*faces.plain));
        EXPECT_PRED2 (near, JuceText::descent (*faces.enlarged), JuceText::descent (*faces.plain));

        const auto text = juce::String::fromUTF8 ("Ver. 1.05 \xe4\xb8\xad");
        EXPECT_PRED2 (near, JuceText::stringWidth (*faces.enlarged, text), 1.25f * JuceText::stringWidth (*faces.plain, text));

        juce::Array<int> plainGlyphs, enlargedGlyphs;
        juce::Array<float> plainOffsets, enlargedOffsets;
        JuceText::glyphPositions (*faces.plain, "KPX", plainGlyphs, plainOffsets);
        JuceText::glyphPositions (*faces.enlarged, "KPX", enlargedGlyphs, enlargedOffsets);

        EXPECT_EQ (enlargedGlyphs, plainGlyphs);
        ASSERT_EQ (enlargedOffsets.size(), plainOffsets.size());

        for (int i = 0; i < plainOffsets.size(); ++i)
            EXPECT_PRED2 (near, enlargedOffsets[i], 1.25f * plainOffsets[i]);

        // About the baseline: the glyph grows upwards from where it stands.
        const auto plainInk = glyphOutline (*faces.plain, 0x4e2d).getBounds();
        const auto enlargedInk = glyphOutline (*faces.enlarged, 0x4e2d).getBounds();
        EXPECT_PRED2 (near, enlargedInk.getHeight(), 1.25f * plainInk.getHeight());
        EXPECT_PRED2 (near, enlargedInk.getBottom(), 1.25f * plainInk.getBottom());
    }

    TEST (EnlargedFace, StaysWithAFontThroughNewSizesButNotANewStyle)
    {
        Faces faces;
        ASSERT_NE (faces.enlarged, nullptr);
        const auto font = JuceText::font (faces.enlarged, 13.0f);

        EXPECT_EQ (font.withHeight (17.0f).getTypefacePtr(), faces.enlarged);
        EXPECT_EQ (font.withHorizontalScale (0.7f).getTypefacePtr(), faces.enlarged);
        EXPECT_NE (font.boldened().getTypefacePtr(), faces.enlarged);
        EXPECT_EQ (font.boldened().getTypefaceName(), "Noto Serif CJK SC");
    }

    //==============================================================================
    TEST (FaceMetrics, EmGrowsOnlyWhereTheLineLeavesRoomAroundIt)
    {
        // Noto Sans CJK's line box runs from 1.16 em above the baseline to 0.288 below it,
        // its em box from 0.88 above to 0.12 below: the em may grow until it meets the top.
        EXPECT_NEAR (FaceMetrics::emGrowthWithinLine (juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), 2),
                     1160.0f / 880.0f, 0.001f);

        // DejaVu's em reaches below its own line already.
        EXPECT_EQ (FaceMetrics::emGrowthWithinLine (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0), 1.0f);

        EXPECT_EQ (FaceMetrics::emGrowthWithinLine (juce::File ("/nonexistent/fonts/Missing.ttc"), 0), 1.0f);
        EXPECT_EQ (FaceMetrics::emGrowthWithinLine (juce::File ("/etc/fonts/fonts.conf"), 0), 1.0f);
    }
}
