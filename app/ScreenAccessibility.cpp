#include "app/ScreenAccessibility.h"

/** The screen's text as a read-only text with nothing selected and no caret to move, placed
    where the screen draws it. */
class ScreenAccessibilityHandler::Text : public juce::AccessibilityTextInterface
{
public:
    Text (juce::Component& screenToRead, Reading readingOfScreen)
        : screen (screenToRead), reading (std::move (readingOfScreen))
    {
    }

    bool isDisplayingProtectedText() const override { return false; }
    bool isReadOnly() const override { return true; }
    int getTotalNumCharacters() const override { return reading.text().length(); }
    juce::Range<int> getSelection() const override { return {}; }
    void setSelection (juce::Range<int>) override {}
    int getTextInsertionOffset() const override { return 0; }

    juce::String getText (juce::Range<int> range) const override
    {
        return reading.text().substring (range.getStart(), range.getEnd());
    }

    void setText (const juce::String&) override {}

    /** One rectangle per drawn line of the range, in screen coordinates, as JUCE's own texts
        give them. */
    juce::RectangleList<int> getTextBounds (juce::Range<int> range) const override
    {
        juce::RectangleList<int> lines;
        juce::Rectangle<float> line;

        auto closeLine = [&] {
            if (! line.isEmpty())
                lines.addWithoutMerging (screen.localAreaToGlobal (line.getSmallestIntegerContainer()));

            line = {};
        };

        for (int i = juce::jmax (0, range.getStart()); i < juce::jmin (range.getEnd(), getTotalNumCharacters()); ++i)
        {
            const auto box = reading.characterBounds (i);

            if (box.isEmpty())
                continue;

            // A character that does not share the line's height starts a line of its own.
            if (! line.isEmpty() && (box.getY() >= line.getBottom() || box.getBottom() <= line.getY()))
                closeLine();

            line = line.isEmpty() ? box : line.getUnion (box);
        }

        closeLine();
        return lines;
    }

    int getOffsetAtPoint (juce::Point<int> point) const override
    {
        const auto local = screen.getLocalPoint (nullptr, point).toFloat();

        for (int i = 0; i < getTotalNumCharacters(); ++i)
            if (reading.characterBounds (i).contains (local))
                return i;

        return -1;
    }

private:
    juce::Component& screen;
    Reading reading;
};

ScreenAccessibilityHandler::ScreenAccessibilityHandler (juce::Component& screen, Reading reading)
    : atspi::AnnouncingHandler (screen, juce::AccessibilityRole::group, {},
                                { nullptr, std::make_unique<Text> (screen, reading), nullptr, nullptr }),
      m_screenText (reading.text)
{
}

juce::String ScreenAccessibilityHandler::getTitle() const
{
    return m_screenText();
}
