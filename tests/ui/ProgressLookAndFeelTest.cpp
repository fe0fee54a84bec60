/*
 * Tests how ProgressLookAndFeel paints a progress bar by drawing it into an image and sampling
 * pixels. A parameterised test checks which columns the grey fill covers for given progress
 * values, including values below 0 and above 1. Separate tests check the vertical shading of the
 * fill, the white label text and a bar too narrow for its frame.
 */
#include "ui/CustomLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // The bar's background colour. Any pixel the painter leaves unfilled must show it exactly, so
    // uncovered pixels can be compared with EXPECT_EQ rather than by tolerance.
    const juce::Colour barBackground (0, 128, 0);

    /** A 300 × 20 bar as the progress look-and-feel paints it. */
    juce::Image paintBar (double progress, const juce::String& text = {}, int width = 300, int height = 20)
    {
        ProgressLookAndFeel lookAndFeel;
        double value = progress;
        juce::ProgressBar bar (value);
        bar.setColour (juce::ProgressBar::backgroundColourId, barBackground);
        // The foreground is set to pure red only so that TextIsWhite... can prove the painter
        // never uses it.
        bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::red);

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // The progress is passed here directly, so the bar's own value above only has to exist for
        // the component's lifetime.
        lookAndFeel.drawProgressBar (g, bar, width, height, progress, text);
        return image;
    }

    bool isGrey (juce::Colour c) { return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getAlpha() == 255; }

    //==============================================================================
    struct FillCase
    {
        double progress;
        int filledWidth;
    };

    class ProgressFill : public testing::TestWithParam<FillCase>
    {
    };

    TEST_P (ProgressFill, GreyBarSpansTheProgressAndTheBackgroundTheRest)
    {
        const auto [progress, filledWidth] = GetParam();
        const auto image = paintBar (progress);

        for (int x = 0; x < 300; ++x)
        {
            // The fill starts 2 pixels in from the left. For example, progress 0.5 on a 300-wide
            // bar fills x 2 to 149, which is 148 columns.
            const bool inBar = x >= 2 && x < 2 + filledWidth;
            const auto pixel = image.getPixelAt (x, 10);

            if (inBar)
                EXPECT_TRUE (isGrey (pixel)) << "x " << x << " is " << pixel.toDisplayString (true);
            else
                EXPECT_EQ (pixel, barBackground) << "x " << x;
        }

        // The fill is inset vertically as well: rows 2 to 17 are grey and rows 1 and 18 still show
        // the background.
        if (filledWidth > 0)
        {
            EXPECT_EQ (image.getPixelAt (2, 1), barBackground);
            EXPECT_TRUE (isGrey (image.getPixelAt (2, 2)));
            EXPECT_TRUE (isGrey (image.getPixelAt (2, 17)));
            EXPECT_EQ (image.getPixelAt (2, 18), barBackground);
        }
    }

    // The inner width is 300 minus 2 on each side, 296, so 0.25 gives 74. Progress above 1 is
    // expected to give the full 296 and progress below 0 an empty bar.
    const FillCase bar300x20[] {
        { 0.5, 148 },
        { 0.25, 74 },
        { 0.0, 0 },
        { 1.0, 296 },
        { 1.5, 296 },
        { -1.0, 0 },
    };

    INSTANTIATE_TEST_SUITE_P (Bar300x20, ProgressFill, testing::ValuesIn (bar300x20));

    //==============================================================================
    TEST (ProgressLook, GradientIsLightAtTheTopDarkestInTheMiddleAndDarkAtTheBottom)
    {
        const auto image = paintBar (1.0);

        // The red channel is sampled near the top, the middle and the bottom of the fill. The
        // wider tolerance at the first two rows allows for the gradient's rounding.
        EXPECT_NEAR (image.getPixelAt (100, 2).getRed(), 167, 5);
        EXPECT_NEAR (image.getPixelAt (100, 9).getRed(), 100, 5);
        EXPECT_NEAR (image.getPixelAt (100, 17).getRed(), 108, 2);
    }

    TEST (ProgressLook, TextIsWhiteAndOnlyDrawnWhenThereIsSome)
    {
        const auto countColour = [] (const juce::Image& image, juce::Colour colour) {
            int n = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    n += image.getPixelAt (x, y) == colour ? 1 : 0;

            return n;
        };

        EXPECT_GT (countColour (paintBar (0.5, "50%"), juce::Colours::white), 10);
        EXPECT_EQ (countColour (paintBar (0.5), juce::Colours::white), 0);
        // Paints the same bar with and without text, so a difference in white pixels can only come
        // from the label.
        EXPECT_EQ (countColour (paintBar (0.5, "50%"), juce::Colours::red), 0) << "the foreground colour is not ours";
    }

    TEST (ProgressLook, BarNarrowerThanItsFrameDrawsNoGreyAtAll)
    {
        // A width of 3 is less than the 4 pixels of horizontal inset, so no column can take fill.
        const auto image = paintBar (0.5, {}, 3, 20);

        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (image.getPixelAt (x, 10), barBackground);
    }
}
