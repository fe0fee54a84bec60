#pragma once

#include "accessibility/AnnouncingHandler.h"

#include <functional>

/**
    What a screen reader finds in the main component: its painted text, every line of it, as one
    read-only text (an error screen's identifier included), under the buttons and the list that
    are its children; where each character of it is drawn, for review by line and by pointer; and
    each new screen's message, to be spoken as the screen appears. The text is fetched when asked
    for, so it is always the screen's own.
*/
class ScreenAccessibilityHandler : public atspi::AnnouncingHandler
{
public:
    /** How the handler reads the screen: its text, and the box of one character of it in the
        screen component's coordinates (empty for a character drawn by no glyph). */
    struct Reading
    {
        std::function<juce::String()> text;
        std::function<juce::Rectangle<float> (int offset)> characterBounds;
    };

    ScreenAccessibilityHandler (juce::Component& screen, Reading reading);

    juce::String getTitle() const override;

private:
    class Text;

    std::function<juce::String()> m_screenText;
};
