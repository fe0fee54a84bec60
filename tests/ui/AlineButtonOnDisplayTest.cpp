/*
 * Checks the button on a real display, with key events sent through the X server by xdotool
 * instead of direct calls. Holding Return shows the pressed look and clicks once on release, the
 * space bar does nothing, and focus draws only a thin grey outline. The fixture gives each test a
 * focused button in its own window, and the tests pump the message loop so that events arrive.
 */
#include "tests/support/GuiTestEnvironment.h"
#include "ui/AlineButton.h"

#include <gtest/gtest.h>

namespace
{
    /** Presses or releases a key as a keyboard would, through the X server. */
    void xdotool (const juce::String& action, const juce::String& key)
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { "xdotool", action, key }));
        ASSERT_TRUE (process.waitForProcessToFinish (5000));
        // A missing tool or a failed event stops the test here instead of leaving it waiting for a
        // click.
        ASSERT_EQ (process.getExitCode(), 0u) << action << " " << key;
    }

    bool looksPressed (juce::Component& button)
    {
        // Samples x = 4, half way down, left of the text on the fill.
        const auto middle = button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (4, button.getHeight() / 2);
        // Pressed means clearly blue: the pressed fill (82, 156, 231) has blue over red by 149,
        // well past 60.
        return middle.getBlue() > middle.getRed() + 60;
    }

    /** A focused OK button of 100 × 30 in a window of its own on the display, counting clicks. */
    class FocusedButton : public testing::Test
    {
    protected:
        void SetUp() override
        {
            button.setBounds (0, 0, 100, 30);
            button.setButtonText ("OK");
            button.setWantsKeyboardFocus (true);
            button.onClick = [this] { ++clicks; };

            window.setBounds (0, 0, 100, 30);
            window.addAndMakeVisible (button);
            window.addToDesktop (0);
            window.setVisible (true);
            window.toFront (true);

            // The window must be showing before focus is grabbed, and the grab counts only once
            // hasKeyboardFocus confirms it.
            ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([this] { return window.isShowing(); }, 5000));
            button.grabKeyboardFocus();
            ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([this] { return button.hasKeyboardFocus (true); }, 5000));
        }

        void TearDown() override
        {
            window.removeFromDesktop();
        }

        juce::Component window;
        AlineButton button { "OK" };
        int clicks = 0;
    };

    //==============================================================================
    TEST_F (FocusedButton, ReturnHeldLooksPressedAndClicksOnceWhenReleased)
    {
        xdotool ("keydown", "Return");
        // Gives the held key time to reach the button before the look and the click count are
        // checked.
        GuiTestEnvironment::pump (300);

        EXPECT_EQ (clicks, 0) << "no click while the key is held";
        EXPECT_TRUE (looksPressed (button));

        xdotool ("keyup", "Return");
        EXPECT_TRUE (GuiTestEnvironment::pumpUntil ([this] { return clicks > 0; }, 3000));
        // The extra pump after the first click gives any second click time to arrive, so a count
        // of 1 means exactly one.
        GuiTestEnvironment::pump (300);

        EXPECT_EQ (clicks, 1);
        EXPECT_FALSE (looksPressed (button));
    }

    TEST_F (FocusedButton, SpaceBarDoesNotClick)
    {
        // "key" presses and releases at once.
        xdotool ("key", "space");
        GuiTestEnvironment::pump (300);

        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (looksPressed (button));
    }

    TEST_F (FocusedButton, FocusIsAThinGreyRectangleInsideTheButton)
    {
        const auto focused = button.createComponentSnapshot (button.getLocalBounds());
        button.giveAwayKeyboardFocus();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([this] { return ! button.hasKeyboardFocus (true); }, 5000));
        const auto unfocused = button.createComponentSnapshot (button.getLocalBounds());

        // The outline runs at (5, 4.5), 90 × 21, half a pixel wide: every difference lies on it.
        const juce::Rectangle<float> outline (5.0f, 4.5f, 90.0f, 21.0f);
        const auto changedAt = [&] (int x, int y) { return focused.getPixelAt (x, y) != unfocused.getPixelAt (x, y); };

        for (int y = 0; y < 30; ++y)
        {
            for (int x = 0; x < 100; ++x)
            {
                if (! changedAt (x, y))
                    continue;

                const auto centre = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f);
                // A pixel is on the outline when its centre lies within 1 of the outline's edge.
                // Pixel (50, 4), for example, has its centre at (50.5, 4.5), right on the top
                // edge.
                const bool onOutline = outline.expanded (1.0f).contains (centre) && ! outline.reduced (1.0f).contains (centre);
                EXPECT_TRUE (onOutline) << x << ", " << y;
            }
        }

        EXPECT_TRUE (changedAt (50, 4)) << "top";
        EXPECT_TRUE (changedAt (50, 25)) << "bottom";
        // The left edge at x = 5 lies between the centres 4.5 and 5.5, so either pixel may carry
        // it. In the same way, either 94 or 95 may carry the right edge at 95.
        EXPECT_TRUE (changedAt (4, 15) || changedAt (5, 15)) << "left";
        EXPECT_TRUE (changedAt (94, 15) || changedAt (95, 15)) << "right";
        // Grey means red equals blue on the top edge.
        EXPECT_EQ (focused.getPixelAt (50, 4).getRed(), focused.getPixelAt (50, 4).getBlue()) << "grey";
    }
}
