/*
 * Paints a button background with BtnLookAndFeel into a transparent image and checks single pixels
 * of the result: its outline shape for each set of connected edges, its outline colour, the idle
 * and pressed gradients, that hovering changes nothing, and that very narrow buttons draw nothing.
 * paintBackground builds a fresh look-and-feel and button on every call, so the tests share no
 * state and may run in any order.
 */
#include "tests/ui/ColourMatch.h"

#include "ui/CustomLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // Passed as the background colour on every call; the outline and the idle middle are expected
    // to be darker shades of it.
    const juce::Colour buttonColour (234, 234, 234);

    /** The background a button of this size and these connected edges gets. */
    juce::Image paintBackground (int width, int height, int connectedEdges, bool down, bool highlighted = false)
    {
        BtnLookAndFeel lookAndFeel;
        juce::TextButton button;
        button.setSize (width, height);
        button.setConnectedEdges (connectedEdges);

        // The last argument clears the image to transparent, so a pixel with alpha 0 is one the
        // look-and-feel never touched, which isPainted relies on.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // drawButtonBackground takes highlighted before down, the reverse of paintBackground's own
        // parameter order.
        lookAndFeel.drawButtonBackground (g, button, buttonColour, highlighted, down);
        return image;
    }

    // Any alpha above zero counts, so a faint antialiased edge pixel is reported as painted.
    bool isPainted (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; }

    //==============================================================================
    struct ShapeCase
    {
        const char* what;
        int connectedEdges;
        juce::Point<int> pixel;
        bool painted;
    };

    class ButtonShape : public testing::TestWithParam<ShapeCase>
    {
    };

    // Each probe paints an 80 by 24 button and checks one pixel. With an end of radius 11.5
    // centred about 12 pixels in, pixel (2, 2) lies roughly 13.4 pixels from that centre, so it
    // stays clear.
    TEST_P (ButtonShape, CapsuleOf80x24HasRoundEndsUnlessConnected)
    {
        const auto& c = GetParam();
        const auto image = paintBackground (80, 24, c.connectedEdges, false);

        EXPECT_EQ (isPainted (image, c.pixel.x, c.pixel.y), c.painted) << c.what;
    }

    // Connecting an edge squares only the corners on that side: ConnectedOnTop expects a painted
    // top-right corner but keeps the bottom-left corner round and unpainted.
    const ShapeCase probes[] {
        { "top-left corner outside the round end", 0, { 0, 0 }, false },
        { "bottom-right corner outside the round end", 0, { 79, 23 }, false },
        { "left end at mid-height", 0, { 0, 12 }, true },
        { "top edge in the middle", 0, { 40, 0 }, true },
        { "bottom edge in the middle", 0, { 40, 23 }, true },
        { "the half circle of radius 11.5 leaves the corner free", 0, { 2, 2 }, false },
        { "square top-left when connected on the left", juce::Button::ConnectedOnLeft, { 0, 0 }, true },
        { "square bottom-left when connected on the left", juce::Button::ConnectedOnLeft, { 0, 23 }, true },
        { "right end stays round when connected on the left", juce::Button::ConnectedOnLeft, { 79, 0 }, false },
        { "square top-right when connected on the top", juce::Button::ConnectedOnTop, { 79, 0 }, true },
        { "bottom stays round when connected on the top", juce::Button::ConnectedOnTop, { 0, 23 }, false },
    };

    // Each probe becomes its own test, and its description is printed when it fails.
    INSTANTIATE_TEST_SUITE_P (Probes, ButtonShape, testing::ValuesIn (probes));

    //==============================================================================
    TEST (ButtonLook, OutlineIsTheButtonColourDarkened)
    {
        const auto image = paintBackground (80, 24, 0, false);

        // Row 0 in the middle of the button is the outline, which must match the darkened button
        // colour within a tolerance of 2.
        EXPECT_TRUE (isNear (image.getPixelAt (40, 0), buttonColour.darker (0.7f), 2))
            << image.getPixelAt (40, 0).toDisplayString (true);
    }

    TEST (ButtonLook, IdleIsWhiteAtTheEdgesWithTheColourDarkenedAcrossTheMiddle)
    {
        const auto image = paintBackground (80, 24, 0, false);

        // Rows 1 and 22 are the first rows inside the outline at the top and bottom; row 12 is the
        // vertical middle.
        EXPECT_TRUE (isNear (image.getPixelAt (40, 1), juce::Colours::white, 12)) << image.getPixelAt (40, 1).toDisplayString (true);
        EXPECT_TRUE (isNear (image.getPixelAt (40, 12), buttonColour.darker (0.2f), 6)) << image.getPixelAt (40, 12).toDisplayString (true);
        EXPECT_TRUE (isNear (image.getPixelAt (40, 22), juce::Colours::white, 12)) << image.getPixelAt (40, 22).toDisplayString (true);
    }

    TEST (ButtonLook, PressedShowsTheBlueGradient)
    {
        const auto image = paintBackground (80, 24, 0, true);

        EXPECT_TRUE (isNear (image.getPixelAt (40, 1), juce::Colour (185, 200, 240), 12)) << image.getPixelAt (40, 1).toDisplayString (true);
        EXPECT_TRUE (isNear (image.getPixelAt (40, 12), juce::Colour (82, 156, 231), 8)) << image.getPixelAt (40, 12).toDisplayString (true);
        EXPECT_TRUE (isNear (image.getPixelAt (40, 22), juce::Colour (140, 222, 253), 12)) << image.getPixelAt (40, 22).toDisplayString (true);
        EXPECT_TRUE (isNear (image.getPixelAt (40, 0), buttonColour.darker (0.7f), 2)) << "the outline keeps the button's colour";
    }

    TEST (ButtonLook, HoveredLooksLikeIdle)
    {
        const auto idle = paintBackground (80, 24, 0, false, false);
        const auto hovered = paintBackground (80, 24, 0, false, true);

        // ASSERT_EQ stops at the first pixel that differs, so a mismatch reports one position
        // rather than up to 1920 failures.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ (idle.getPixelAt (x, y), hovered.getPixelAt (x, y)) << x << ", " << y;
    }

    TEST (ButtonLook, ButtonOfWidthTwoOrLessDrawsNothing)
    {
        // Widths 1 and 2 must leave every pixel transparent; the last check shows that width 3
        // already paints its middle column, which marks where the threshold lies.
        for (int width : { 1, 2 })
        {
            const auto image = paintBackground (width, 24, 0, false);

            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < width; ++x)
                    EXPECT_FALSE (isPainted (image, x, y)) << "width " << width << " at " << x << ", " << y;
        }

        EXPECT_TRUE (isPainted (paintBackground (3, 24, 0, false), 1, 12));
    }
}
