#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace atspi
{
    /**
        An accessibility handler whose component has messages for a screen reader to speak as
        they appear, such as a new screen's text beside a focus that does not move. JUCE's own
        announcements go nowhere on Linux, and cannot be intercepted there; the bridge listens
        here instead, while it is on the accessibility bus. Message thread only.
    */
    class AnnouncingHandler : public juce::AccessibilityHandler
    {
    public:
        using juce::AccessibilityHandler::AccessibilityHandler;

        /** How a screen reader treats a message: after what it is saying, or at once. */
        enum class Urgency
        {
            polite = 1,
            assertive = 2
        };

        using Listener = std::function<void (const juce::String& message, Urgency)>;

        /** Hands a message to the listener, if there is one; nothing is kept for a later one. */
        void announce (const juce::String& message, Urgency urgency) const
        {
            if (listener != nullptr)
                listener (message, urgency);
        }

        /** The one listener, or none; the bridge sets it when it meets this handler. */
        void setListener (Listener newListener) { listener = std::move (newListener); }
        bool hasListener() const noexcept { return listener != nullptr; }

    private:
        Listener listener;
    };
}
