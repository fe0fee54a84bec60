#pragma once

#include "accessibility/AtspiChanges.h"
#include "accessibility/AtspiConnection.h"
#include "accessibility/AtspiHooks.h"
#include "accessibility/AtspiListeners.h"
#include "accessibility/AtspiObjects.h"
#include "accessibility/AtspiStatusWatch.h"

#include "platform/LoopWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <thread>

/**
    Speaks AT-SPI2 on the accessibility bus for the program's windows, so that a screen reader
    reads them, acts on them and hears what happens: JUCE keeps an accessibility tree on Linux
    too but has nothing that exports it.

    Where there is no session bus at all (a build machine), the bridge does nothing. Otherwise a
    thread of its own asks, at start, whether accessibility is on, and the bridge follows the
    session bus for a screen reader that comes later; it joins the accessibility bus only once
    accessibility is on. There it sends events as changes happen, told by JUCE's listeners, and
    only while somebody listens for them; a slow look remains only for what JUCE tells nobody
    (a progress bar's value, the highlight in an open list). Each new screen's message is spoken
    the way the reader listens for one. Everything but the first questions to the buses happens
    on the message thread, whose event loop watches the buses' descriptors: nothing there waits.
*/
class AtspiBridge : private juce::AsyncUpdater,
                    private juce::Timer
{
public:
    /** locale names the language the texts are in (such as "ja" or "zh_TW"). */
    explicit AtspiBridge (std::function<juce::String()> locale);
    ~AtspiBridge() override;

    /** Whether the bridge is on the accessibility bus. */
    bool isConnected() const noexcept { return bus != nullptr; }

private:
    struct Message
    {
        juce::Component::SafePointer<juce::Component> component;
        atspi::AnnouncingHandler* handler;
        juce::String text;
        atspi::AnnouncingHandler::Urgency urgency;
    };

    void startConnecting();
    void handOver (std::unique_ptr<atspi::StatusWatch> watch, atspi::Bus connected);
    void takeOver (atspi::Bus connected);
    void embed();
    void disconnect();
    void process();

    /** A look soon, once the change that asked for it has settled. */
    void lookSoon();
    void look();
    void handleAsyncUpdate() override;
    void timerCallback() override;

    void listenTo (const std::vector<atspi::Node>& nodes);
    void queue (atspi::AnnouncingHandler& handler, const juce::String& text, atspi::AnnouncingHandler::Urgency urgency);
    void speak (const Message& message);

    static int onCall (sd_bus_message* call, void* bridge, sd_bus_error*);
    static int onEmbedded (sd_bus_message* reply, void* bridge, sd_bus_error*);
    static int onRegistryOwner (sd_bus_message* signal, void* bridge, sd_bus_error*);

    std::function<juce::String()> locale;
    /** Who the connecting thread hands its buses to: this bridge, or nobody once it has gone. */
    std::shared_ptr<AtspiBridge*> self;
    std::thread connecting;
    bool connectingRuns = false;
    bool connectAgain = false;

    std::unique_ptr<atspi::StatusWatch> statusWatch;
    atspi::Bus bus;
    std::unique_ptr<LoopWatch> busWatch;
    std::unique_ptr<atspi::Tree> tree;
    std::unique_ptr<atspi::Objects> objects;
    std::unique_ptr<atspi::Changes> changes;
    std::unique_ptr<atspi::Listeners> listeners;
    std::unique_ptr<atspi::Hooks> hooks;
    bool embedded = false;
    bool heard = false; ///< somebody listened at the last look

    std::deque<Message> messages; ///< waiting for the focus of their screen to settle
    juce::uint32 speakAfterMs = 0;

    JUCE_DECLARE_NON_COPYABLE (AtspiBridge)
};
