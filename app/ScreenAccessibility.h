#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What a screen reader finds in the main component: its painted text, every line of it, as one
    read-only text (an error screen's identifier included), under the buttons and the list that
    are its children. The text is fetched when asked for, so it is always the screen's own.
*/
class ScreenAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    ScreenAccessibilityHandler (juce::Component& screen, std::function<juce::String()> screenText);

    juce::String getTitle() const override;

private:
    class Text;

    std::function<juce::String()> m_screenText;
};
