/*
 * Runs dbus-daemon with the session configuration on a socket in a new temporary folder, and
 * points DBUS_SYSTEM_BUS_ADDRESS at it before the daemon starts. running holds once the daemon
 * owns its own name. connect() and hasOwner() open sd-bus's system bus, which follows that
 * variable. The destructor kills the daemon, puts the variable back, then deletes the folder.
 */
#include "tests/support/PrivateSystemBus.h"

namespace
{
    // Generous: a loaded machine running sanitized builds starts processes slowly.
    constexpr int startTimeoutMs = 20000;
    // Five seconds, in the microseconds sd_bus_set_method_call_timeout takes.
    constexpr juce::uint64 callTimeoutUs = 5000000;
}

PrivateSystemBus::PrivateSystemBus()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kpx-system-bus", {}, false))
{
    // Without the folder nothing else is set up, and running stays false.
    if (! folder.createDirectory())
        return;

    const auto socket = folder.getChildFile ("bus").getFullPathName();
    address.emplace ("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).toStdString());

    const juce::StringArray command { "dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                      "--address=unix:path=" + socket };

    // The daemon owns org.freedesktop.DBus once it answers, which polling asks for.
    running = daemon.start (command, 0) && pollUntil ([] { return hasOwner ("org.freedesktop.DBus"); }, startTimeoutMs);
}

PrivateSystemBus::~PrivateSystemBus()
{
    if (daemon.isRunning())
    {
        daemon.kill();
        daemon.waitForProcessToFinish (startTimeoutMs);
    }

    // The variable is put back before the folder with its socket goes.
    address.reset();
    folder.deleteRecursively();
}

PrivateSystemBus::Connection PrivateSystemBus::connect()
{
    sd_bus* bus = nullptr;

    // sd_bus_open_system reads DBUS_SYSTEM_BUS_ADDRESS, so this reaches the private bus while one
    // lives.
    if (sd_bus_open_system (&bus) < 0)
        return nullptr;

    sd_bus_set_method_call_timeout (bus, callTimeoutUs);
    return Connection (bus);
}

bool PrivateSystemBus::hasOwner (const char* name)
{
    const auto bus = connect();

    if (bus == nullptr)
        return false;

    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int r = sd_bus_call_method (bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "NameHasOwner", nullptr, &reply, "s", name);

    // D-Bus "b" is read into an int.
    if (r >= 0)
        sd_bus_message_read (reply, "b", &owned);

    sd_bus_message_unref (reply);
    // False when the call failed as well as when the name has no owner.
    return r >= 0 && owned != 0;
}
