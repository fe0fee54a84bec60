#pragma once

#include "tests/support/PollUntil.h"
#include "tests/support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <optional>

/**
    A D-Bus daemon of the test's own in place of the system bus: it listens on a socket in a
    temporary folder, and DBUS_SYSTEM_BUS_ADDRESS points at it for as long as the object lives,
    so that whatever opens the system bus in this process reaches it.
*/
class PrivateSystemBus
{
public:
    struct Closer
    {
        void operator() (sd_bus* bus) const noexcept { sd_bus_close_unref (bus); }
    };

    using Connection = std::unique_ptr<sd_bus, Closer>;

    /** Starts the daemon and waits until it answers; isRunning() says whether it did. */
    PrivateSystemBus();
    ~PrivateSystemBus();

    bool isRunning() const noexcept { return running; }

    /** A connection of its own to the system bus as DBUS_SYSTEM_BUS_ADDRESS names it; null if
        none could be opened. */
    static Connection connect();

    /** Whether some client owns the name on the bus now. */
    static bool hasOwner (const char* name);

private:
    juce::File folder;
    std::optional<ScopedEnvironmentVariable> address;
    juce::ChildProcess daemon;
    bool running = false;

    PrivateSystemBus (const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator= (const PrivateSystemBus&) = delete;
};
