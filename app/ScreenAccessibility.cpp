#include "app/ScreenAccessibility.h"

/** The screen's text as a read-only text with nothing selected and no caret to move. */
class ScreenAccessibilityHandler::Text : public juce::AccessibilityTextInterface
{
public:
    explicit Text (std::function<juce::String()> screenText) : text (std::move (screenText)) {}

    bool isDisplayingProtectedText() const override { return false; }
    bool isReadOnly() const override { return true; }
    int getTotalNumCharacters() const override { return text().length(); }
    juce::Range<int> getSelection() const override { return {}; }
    void setSelection (juce::Range<int>) override {}
    int getTextInsertionOffset() const override { return 0; }

    juce::String getText (juce::Range<int> range) const override
    {
        return text().substring (range.getStart(), range.getEnd());
    }

    void setText (const juce::String&) override {}
    juce::RectangleList<int> getTextBounds (juce::Range<int>) const override { return {}; }
    int getOffsetAtPoint (juce::Point<int>) const override { return 0; }

private:
    std::function<juce::String()> text;
};

ScreenAccessibilityHandler::ScreenAccessibilityHandler (juce::Component& screen, std::function<juce::String()> screenText)
    : juce::AccessibilityHandler (screen, juce::AccessibilityRole::group, {},
                                  { nullptr, std::make_unique<Text> (screenText), nullptr, nullptr }),
      m_screenText (std::move (screenText))
{
}

juce::String ScreenAccessibilityHandler::getTitle() const
{
    return m_screenText();
}
