/*
 * Paints the button off screen into a GlyphRecorder, which keeps the fonts of the glyphs drawn,
 * with no display involved. The tests check text size, face and colour, the toggle colour, and how
 * keys are handled. OkButton sets the button up as the main window does and counts its clicks. Its
 * paint also pumps the message loop briefly, so any click the paint asks for has arrived before
 * the test looks.
 */
#include "tests/ui/ColourMatch.h"
#include "tests/ui/GlyphRecorder.h"

#include "tests/support/GuiTestEnvironment.h"
#include "ui/AlineButton.h"
#include "ui/TypefaceResolver.h"

#include <gtest/gtest.h>

namespace
{
    // The fill sampled at (4, mid-height) while the button is drawn pressed.
    const juce::Colour pressedMiddle (82, 156, 231);

    /** An OK button as the main window sets it up, counting its clicks. */
    struct OkButton
    {
        OkButton (int width = 100, int height = 30)
        {
            button.setSize (width, height);
            button.setButtonText ("OK");
            button.setStyle (juce::Font::bold);
            button.onClick = [this] { ++clicks; };
        }

        /** Paints the button as the framework would, idle, and lets any click it asks for arrive. */
        juce::Image paint()
        {
            // Cleared to transparent, so only what the button draws is opaque.
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            GlyphRecorder recorder (image);
            juce::Graphics g (recorder);
            // Neither highlighted nor down: the idle look.
            button.paintButton (g, false, false);
            // Keeps only this paint's fonts and replaces those from the previous paint.
            fonts = recorder.fonts;
            GuiTestEnvironment::pump (20);
            return image;
        }

        juce::Colour middle (const juce::Image& image) const
        {
            // Left of the text, on the fill.
            return image.getPixelAt (4, button.getHeight() / 2);
        }

        AlineButton button { "OK" };
        int clicks = 0;
        std::vector<juce::Font> fonts;
    };

    //==============================================================================
    struct HeightCase
    {
        int buttonHeight;
        float textHeight;
    };

    class ButtonText : public testing::TestWithParam<HeightCase>
    {
    };

    TEST_P (ButtonText, IsEightTenthsOfTheButtonAndNeverTallerThan13)
    {
        OkButton ok (100, GetParam().buttonHeight);
        ok.paint();

        ASSERT_FALSE (ok.fonts.empty());

        for (const auto& font : ok.fonts)
        {
            // The text is 0.8 × the height, capped at 13: 30 gives 24, cut to 13; 16 gives 12.8;
            // 10 gives 8. Bold comes from setStyle in OkButton.
            EXPECT_FLOAT_EQ (font.getHeight(), GetParam().textHeight);
            EXPECT_TRUE (font.isBold());
        }
    }

    const HeightCase heights[] {
        { 30, 13.0f },
        { 16, 12.8f },
        { 10, 8.0f },
    };

    INSTANTIATE_TEST_SUITE_P (Heights, ButtonText, testing::ValuesIn (heights));

    //==============================================================================
    TEST (AlineButton, TextIsDarkGreyInTheTypefaceSetLast)
    {
        OkButton ok;
        ok.button.setFont ("Hiragino Sans W5");
        ok.button.setButtonText (juce::String::fromUTF8 ("\xe7\xa2\xba\xe8\xaa\x8d"));
        const auto image = ok.paint();

        ASSERT_FALSE (ok.fonts.empty());
        // Face names pass through TypefaceResolver::familyFor, so the test compares against what
        // it resolves to.
        EXPECT_EQ (ok.fonts.front().getTypefaceName(), TypefaceResolver::familyFor ("Hiragino Sans W5"));

        // A text the face set last writes itself: JUCE 8 draws a glyph its face lacks in the
        // fallback's face (JUCE 7 as a box in the face set).
        ok.button.setFont ("Verdana");
        ok.button.setStyle (juce::Font::plain);
        ok.button.setButtonText ("OK");
        ok.paint();

        ASSERT_FALSE (ok.fonts.empty());
        EXPECT_EQ (ok.fonts.front().getTypefaceName(), TypefaceResolver::familyFor ("Verdana"));
        // setStyle (plain) after setFont drops the bold that OkButton set.
        EXPECT_FALSE (ok.fonts.front().isBold());

        // Searches for the darkest opaque pixel in the first painting (the image kept before the
        // face changed), starting from white.
        auto darkest = juce::Colours::white;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).isOpaque() && image.getPixelAt (x, y).getBrightness() < darkest.getBrightness())
                    darkest = image.getPixelAt (x, y);

        // The text colour, within 3 of (16, 16, 16).
        EXPECT_TRUE (isNear (darkest, juce::Colour (16, 16, 16), 3)) << darkest.toDisplayString (true);
    }

    TEST (AlineButton, SameTextKeepsItAndNewTextReplacesIt)
    {
        OkButton ok;
        ok.button.setButtonText ("OK");
        // Setting the text the button already has keeps it.
        EXPECT_EQ (ok.button.getButtonText(), "OK");

        ok.button.setButtonText ("Start");
        EXPECT_EQ (ok.button.getButtonText(), "Start");
    }

    TEST (AlineButton, ToggledButtonIsDrawnInItsOnColour)
    {
        OkButton ok;
        ok.button.setColour (juce::TextButton::buttonColourId, juce::Colour (200, 40, 40));
        ok.button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (40, 200, 40));

        // Off, the middle shows buttonColourId darkened by 0.2. Toggled on, it shows
        // buttonOnColourId darkened by the same amount.
        EXPECT_TRUE (isNear (ok.middle (ok.paint()), juce::Colour (200, 40, 40).darker (0.2f), 8));

        ok.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (isNear (ok.middle (ok.paint()), juce::Colour (40, 200, 40).darker (0.2f), 8));
    }

    //==============================================================================
    // Without a display no key is ever down, so here the key is always up again by the next
    // paint; the tests on a display hold it down.
    TEST (AlineButton, ReturnDrawsThePressedButtonAndClicksOnceAtThePaintAfterIt)
    {
        OkButton ok;

        // Both presses are taken (true), yet neither clicks on its own, and the repeat doesn't
        // queue a second click.
        EXPECT_TRUE (ok.button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (ok.button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        GuiTestEnvironment::pump (20);
        EXPECT_EQ (ok.clicks, 0) << "the click waits for a paint that finds the key up";

        // The next paint draws the pressed fill and, finding the key up, clicks once.
        EXPECT_TRUE (isNear (ok.middle (ok.paint()), pressedMiddle, 8));
        EXPECT_EQ (ok.clicks, 1);

        // The paint after that is idle again and clicks no more.
        EXPECT_FALSE (isNear (ok.middle (ok.paint()), pressedMiddle, 8));
        EXPECT_EQ (ok.clicks, 1);
    }

    TEST (AlineButton, SpaceAndOtherKeysAreLeftToTheParent)
    {
        for (const auto& key : { juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('a'),
                                 juce::KeyPress (juce::KeyPress::escapeKey) })
        {
            // A fresh button for each key, so nothing from the previous key carries over.
            OkButton ok;

            // false leaves the key to the parent.
            EXPECT_FALSE (ok.button.keyPressed (key)) << key.getTextDescription();
            EXPECT_FALSE (isNear (ok.middle (ok.paint()), pressedMiddle, 8)) << key.getTextDescription();
            EXPECT_EQ (ok.clicks, 0) << key.getTextDescription();
        }
    }
}
