#include "accessibility/AtspiBridge.h"

#include <cstdlib>

namespace
{
    // A screen reader hears a change within a quarter of a second; the progress is told at most
    // four times a second.
    constexpr int lookEveryMs = 250;

    const char* const objectPrefix = "/org/a11y/atspi/accessible";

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
    if (! sessionBusMayBeThere())
        return;

    // The session bus may take a moment to answer, or start the accessibility bus first: the
    // message thread does not wait for it.
    connecting = std::thread ([handOver = self] {
        auto connected = std::make_shared<atspi::Bus> (atspi::connectWhereAccessibilityIsOn());

        if (*connected != nullptr)
            juce::MessageManager::callAsync ([handOver, connected] {
                if (auto* bridge = *handOver)
                    bridge->takeOver (std::move (*connected));
            });
    });
}

AtspiBridge::~AtspiBridge()
{
    *self = nullptr;

    if (connecting.joinable())
        connecting.join();

    disconnect();
}

void AtspiBridge::takeOver (atspi::Bus connected)
{
    const char* unique = nullptr;

    if (sd_bus_get_unique_name (connected.get(), &unique) < 0)
        return;

    bus = std::move (connected);
    tree = std::make_unique<atspi::Tree> (unique);
    objects = std::make_unique<atspi::Objects> (*tree, locale);
    changes = std::make_unique<atspi::Changes> (*tree, *objects);

    sd_bus_add_fallback (bus.get(), nullptr, objectPrefix, onCall, this);

    // The application joins the desktop that screen readers walk: the registry's root embeds it.
    sd_bus_call_method_async (bus.get(), nullptr, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                              "org.a11y.atspi.Socket", "Embed", onEmbedded, this,
                              "(so)", unique, atspi::Tree::applicationPath);

    busWatch = std::make_unique<LoopWatch> (sd_bus_get_fd (bus.get()), [this] { process(); });

    startTimer (lookEveryMs);
    process();
}

void AtspiBridge::disconnect()
{
    if (bus == nullptr)
        return;

    stopTimer();
    busWatch.reset();
    // The handlers and the pending call go with the bus, which owns them.
    bus.reset();
    changes.reset();
    objects.reset();
    tree.reset();
}

void AtspiBridge::process()
{
    // One message at a time, each answered at once; the bus's own queue holds the rest. A bus
    // that has gone away ends the bridge, and the program goes on without it.
    int r;

    while ((r = sd_bus_process (bus.get(), nullptr)) > 0)
    {
    }

    if (r < 0)
        disconnect();
}

void AtspiBridge::timerCallback()
{
    if (embedded)
        changes->announce (bus.get());

    process();
}

int AtspiBridge::onCall (sd_bus_message* call, void* bridge, sd_bus_error*)
{
    return static_cast<AtspiBridge*> (bridge)->objects->answer (call);
}

int AtspiBridge::onEmbedded (sd_bus_message* reply, void* toBridge, sd_bus_error*)
{
    auto* bridge = static_cast<AtspiBridge*> (toBridge);
    bridge->embedded = ! sd_bus_message_is_method_error (reply, nullptr);

    if (bridge->embedded)
        bridge->changes->announce (bridge->bus.get());

    return 1;
}
