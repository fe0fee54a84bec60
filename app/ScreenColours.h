#pragma once

#include <juce_graphics/juce_graphics.h>

/** The screens' colours, each named once. The window, the screen and the buttons share one
    background, so that the buttons' faces and the window's edges do not show as patches. */
namespace ScreenColours
{
    inline const juce::Colour background (234, 234, 234);

    /** The progress bar: its foreground is set once and never drawn; its background tells which
        area goes in, area 0 or the others. */
    inline const juce::Colour progressForeground (61, 61, 61);
    inline const juce::Colour progressArea0 (250, 50, 200);
    inline const juce::Colour progressOtherAreas (8, 8, 8);
}
