#include "ui/EnlargedTypeface.h"
#include "ui/FaceMetrics.h"

#include "tests/ui/FaceChecks.h"

#include <gtest/gtest.h>

namespace
{
    using namespace FaceChecks;

    struct Faces
    {
        const juce::Font plainFont { "DejaVu Sans", 13.0f, juce::Font::plain };
        const juce::Typeface::Ptr plain = plainFont.getTypefacePtr();
        const juce::Typeface::Ptr enlarged = new EnlargedTypeface (plain, "Regular", 1.25f);
    };

    TEST (EnlargedTypeface, GrowsGlyphsAndAdvancesButKeepsTheLine)
    {
        Faces faces;

        EXPECT_EQ (faces.enlarged->getName(), "DejaVu Sans");
        EXPECT_FLOAT_EQ (faces.enlarged->getAscent(), faces.plain->getAscent());
        EXPECT_FLOAT_EQ (faces.enlarged->getDescent(), faces.plain->getDescent());
        EXPECT_FLOAT_EQ (faces.enlarged->getStringWidth ("Ver. 1.05"), 1.25f * faces.plain->getStringWidth ("Ver. 1.05"));

        juce::Array<int> plainGlyphs, enlargedGlyphs;
        juce::Array<float> plainOffsets, enlargedOffsets;
        faces.plain->getGlyphPositions ("KPX", plainGlyphs, plainOffsets);
        faces.enlarged->getGlyphPositions ("KPX", enlargedGlyphs, enlargedOffsets);

        EXPECT_EQ (enlargedGlyphs, plainGlyphs);
        ASSERT_EQ (enlargedOffsets.size(), plainOffsets.size());

        for (int i = 0; i < plainOffsets.size(); ++i)
            EXPECT_FLOAT_EQ (enlargedOffsets[i], 1.25f * plainOffsets[i]);

        // About the baseline: the glyph grows upwards from where it stands.
        const auto plainInk = glyphOutline (*faces.plain, 'K').getBounds();
        const auto enlargedInk = glyphOutline (*faces.enlarged, 'K').getBounds();
        EXPECT_FLOAT_EQ (enlargedInk.getHeight(), 1.25f * plainInk.getHeight());
        EXPECT_FLOAT_EQ (enlargedInk.getBottom(), 1.25f * plainInk.getBottom());
    }

    TEST (EnlargedTypeface, StaysWithAFontThroughNewSizesButNotANewStyle)
    {
        Faces faces;
        const auto font = juce::Font (faces.enlarged).withHeight (13.0f);

        EXPECT_EQ (font.withHeight (17.0f).getTypefacePtr(), faces.enlarged);
        EXPECT_EQ (font.withHorizontalScale (0.7f).getTypefacePtr(), faces.enlarged);
        EXPECT_NE (font.boldened().getTypefacePtr(), faces.enlarged);
        EXPECT_EQ (font.boldened().getTypefaceName(), "DejaVu Sans");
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
