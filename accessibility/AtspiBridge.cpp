#include "accessibility/AtspiBridge.h"
#include "accessibility/AtspiSignal.h"

#include <cstdlib>

namespace
{
    // What JUCE tells nobody (a progress bar's value, the highlight in an open list) is looked
    // at four times a second, while it is on the screen and somebody listens.
    constexpr int slowLookEveryMs = 250;

    // A new screen moves the focus when it is painted: its message waits until the focus has
    // been told, so that the focus, which a screen reader speaks at once, does not cut it off.
    constexpr juce::uint32 messageAfterFocusMs = 100;

    const char* const registryOwnerRule = "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                          "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'";

    /** Whether a session bus may be there to ask, as sd-bus finds one: named in the environment,
        or the socket in the user's runtime folder. A build machine has neither. */
    bool sessionBusMayBeThere()
    {
        const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        const char* runtime = std::getenv ("XDG_RUNTIME_DIR");

        return (address != nullptr && *address != 0)
            || (runtime != nullptr && *runtime != 0 && juce::File (runtime).getChildFile ("bus").exists());
    }
}

AtspiBridge::AtspiBridge (std::function<juce::String()> localeOfTexts)
    : locale (std::move (localeOfTexts)),
      self (std::make_shared<AtspiBridge*> (this))
{
    if (sessionBusMayBeThere())
        startConnecting();
}

AtspiBridge::~AtspiBridge()
{
    *self = nullptr;

    if (connecting.joinable())
        connecting.join();

    disconnect();
    statusWatch.reset();
}

//==============================================================================
void AtspiBridge::startConnecting()
{
    if (connectingRuns)
    {
        connectAgain = true;
        return;
    }

    // The thread before has handed over already: it ends at once.
    if (connecting.joinable())
        connecting.join();

    connectingRuns = true;

    // The session bus may take a moment to answer, or start the accessibility bus first: the
    // message thread does not wait for it. Each question waits at most half a second.
    connecting = std::thread ([handOverTo = self, needsWatch = statusWatch == nullptr] {
        auto watch = needsWatch ? atspi::StatusWatch::open() : nullptr;
        auto buses = std::make_shared<std::pair<std::unique_ptr<atspi::StatusWatch>, atspi::Bus>> (
            std::move (watch), atspi::connectWhereAccessibilityIsOn());

        juce::MessageManager::callAsync ([handOverTo, buses] {
            if (auto* bridge = *handOverTo)
                bridge->handOver (std::move (buses->first), std::move (buses->second));
        });
    });
}

void AtspiBridge::handOver (std::unique_ptr<atspi::StatusWatch> watch, atspi::Bus connected)
{
    connectingRuns = false;

    if (watch != nullptr)
    {
        statusWatch = std::move (watch);
        statusWatch->follow ([this] {
            if (! isConnected())
                startConnecting();
        });
    }

    if (connected != nullptr && ! isConnected())
        takeOver (std::move (connected));

    if (std::exchange (connectAgain, false) && ! isConnected())
        startConnecting();
}

void AtspiBridge::takeOver (atspi::Bus connected)
{
    const char* unique = nullptr;

    if (sd_bus_get_unique_name (connected.get(), &unique) < 0)
        return;

    bus = std::move (connected);
    tree = std::make_unique<atspi::Tree> (unique);
    objects = std::make_unique<atspi::Objects> (*tree, locale);
    changes = std::make_unique<atspi::Changes> (*tree);

    sd_bus_add_fallback (bus.get(), nullptr, atspi::Tree::objectsPath, onCall, this);
    sd_bus_add_match_async (bus.get(), nullptr, registryOwnerRule, onRegistryOwner, nullptr, this);
    listeners = std::make_unique<atspi::Listeners> (bus.get(), [this] { lookSoon(); });
    hooks = std::make_unique<atspi::Hooks> (*tree, [this] { lookSoon(); });
    busWatch = std::make_unique<LoopWatch> (sd_bus_get_fd (bus.get()), [this] { process(); });

    embed();
    process();
}

void AtspiBridge::embed()
{
    // The application joins the desktop that screen readers walk: the registry's root embeds it.
    sd_bus_call_method_async (bus.get(), nullptr, "org.a11y.atspi.Registry", atspi::Tree::applicationPath.c_str(),
                              "org.a11y.atspi.Socket", "Embed", onEmbedded, this, "(so)", tree->busName().c_str(),
                              atspi::Tree::applicationPath.c_str());
}

void AtspiBridge::disconnect()
{
    if (bus == nullptr)
        return;

    stopTimer();
    cancelPendingUpdate();
    messages.clear();
    busWatch.reset();
    hooks.reset();
    listeners.reset();
    // The handlers and the pending calls go with the bus, which owns them.
    bus.reset();
    changes.reset();
    objects.reset();
    tree.reset();
    embedded = heard = false;
}

void AtspiBridge::process()
{
    // One message at a time, each answered at once; the bus's own queue holds the rest. A bus
    // that has gone away ends the bridge until the bus, or its launcher, is back.
    int r;

    while ((r = sd_bus_process (bus.get(), nullptr)) > 0)
    {
    }

    if (r < 0)
    {
        disconnect();
        startConnecting();
    }
}

//==============================================================================
void AtspiBridge::lookSoon()
{
    if (isConnected())
        triggerAsyncUpdate();
}

void AtspiBridge::handleAsyncUpdate()
{
    look();
}

void AtspiBridge::look()
{
    if (! isConnected() || ! embedded)
        return;

    // Nobody listens: nothing is compared, sent or timed. A reader that comes gets a first look
    // of its own: the active window and the focus.
    if (! listeners->anyone())
    {
        heard = false;
        messages.clear();
        stopTimer();
        return;
    }

    if (! std::exchange (heard, true))
        changes->start();

    changes->signalChanges (bus.get());
    listenTo (changes->nodes());

    if (! messages.empty())
        startTimer ((int) juce::jmax<juce::int64> (1, (juce::int64) speakAfterMs - juce::Time::getMillisecondCounter()));
    else if (changes->changesUnannounced())
    {
        if (! isTimerRunning() || getTimerInterval() != slowLookEveryMs)
            startTimer (slowLookEveryMs);
    }
    else
        stopTimer();
}

void AtspiBridge::timerCallback()
{
    if (! messages.empty() && juce::Time::getMillisecondCounter() >= speakAfterMs)
    {
        // The focus of the new screen first, then its messages, in the order they came.
        changes->signalChanges (bus.get());

        for (; ! messages.empty(); messages.pop_front())
            speak (messages.front());
    }

    look();
}

void AtspiBridge::listenTo (const std::vector<atspi::Node>& nodes)
{
    hooks->watch (nodes);

    for (const auto& node : nodes)
    {
        auto* announcing = node.isHandlerItself() ? dynamic_cast<atspi::AnnouncingHandler*> (node.handler) : nullptr;

        if (announcing != nullptr && ! announcing->hasListener())
            announcing->setListener ([handOverTo = self, announcing] (const juce::String& text, atspi::AnnouncingHandler::Urgency urgency) {
                if (auto* bridge = *handOverTo)
                    bridge->queue (*announcing, text, urgency);
            });
    }
}

//==============================================================================
void AtspiBridge::queue (atspi::AnnouncingHandler& handler, const juce::String& text, atspi::AnnouncingHandler::Urgency urgency)
{
    if (! isConnected() || ! heard)
        return;

    if (messages.empty())
        speakAfterMs = juce::Time::getMillisecondCounter() + messageAfterFocusMs;

    messages.push_back ({ juce::Component::SafePointer<juce::Component> (&handler.getComponent()), &handler, text, urgency });
    lookSoon();
}

void AtspiBridge::speak (const Message& message)
{
    // The screen may have gone with its window meanwhile.
    if (message.component == nullptr || message.component->getAccessibilityHandler() != message.handler)
        return;

    auto* handler = message.handler;

    // One way to each reader, never both: the announcement where a reader listens for it (Orca
    // 45 and later), else a notification showing under the screen (which Orca 43 speaks). The
    // announcement comes from the window, which readers never take for a flood of its objects.
    if (listeners->wantAnnouncements())
    {
        const auto window = tree->pathOf (atspi::Tree::windowOf ({ handler, -1, false }));
        atspi::signal (bus.get(), window, "Object", "Announcement", "", (int) message.urgency, 0, atspi::textData (message.text));
        return;
    }

    tree->setNotification (*handler, message.text, message.urgency);
    changes->signalChanges (bus.get());
    atspi::signal (bus.get(), tree->pathOf ({ handler, -1, true }), "Object", "StateChanged", "showing", 1, 0, atspi::noData());
}

//==============================================================================
int AtspiBridge::onCall (sd_bus_message* call, void* bridge, sd_bus_error*)
{
    return static_cast<AtspiBridge*> (bridge)->objects->answer (call);
}

int AtspiBridge::onEmbedded (sd_bus_message* reply, void* toBridge, sd_bus_error*)
{
    auto* bridge = static_cast<AtspiBridge*> (toBridge);
    bridge->embedded = ! sd_bus_message_is_method_error (reply, nullptr);
    bridge->lookSoon();
    return 1;
}

int AtspiBridge::onRegistryOwner (sd_bus_message* signal, void* toBridge, sd_bus_error*)
{
    // The registry restarted: the application joins the new one's desktop, and hears again who
    // listens there.
    auto* bridge = static_cast<AtspiBridge*> (toBridge);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;

    if (sd_bus_message_read (signal, "sss", &name, &oldOwner, &newOwner) < 0)
        return 0;

    bridge->embedded = false;

    if (newOwner != nullptr && *newOwner != 0)
    {
        bridge->embed();
        bridge->listeners->ask();
    }

    return 0;
}
