/*
 * Watches the session bus for two signals that may mean a screen reader has arrived: a
 * PropertiesChanged of org.a11y.Status that turns IsEnabled or ScreenReaderEnabled true, and a
 * NameOwnerChanged that gives org.a11y.Bus a new owner. open() connects and installs both match
 * rules before returning. follow() later stores the callback, puts the bus descriptor under a
 * LoopWatch, and drains whatever queued in the meantime. Both handlers return 0, so sd-bus goes on
 * to any other handler of the same signal. process() stops watching once sd_bus_process fails.
 */
#include "accessibility/AtspiStatusWatch.h"

#include <cstring>

namespace
{
    // In microseconds, and it bounds each blocking call on this connection, such as
    // sd_bus_add_match asking the bus for a rule.
    constexpr uint64_t callTimeoutUs = 500 * 1000;

    const char* const statusRule = "type='signal',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',"
                                   "member='PropertiesChanged',arg0='org.a11y.Status'";
    const char* const launcherRule = "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                     "member='NameOwnerChanged',arg0='org.a11y.Bus'";

    /** Whether a PropertiesChanged of org.a11y.Status (s a{sv} as) turns either switch on. */
    bool turnsOn (sd_bus_message* signal)
    {
        const char* interface = nullptr;

        // A message that cannot be read this way counts as no change rather than as an error.
        if (sd_bus_message_read (signal, "s", &interface) < 0 || sd_bus_message_enter_container (signal, 'a', "{sv}") < 0)
            return false;

        bool on = false;

        // Each entry is entered, read or skipped, then left, so the next entry can be entered. One
        // true switch is enough, and a later false one does not undo it: {IsEnabled: false,
        // ScreenReaderEnabled: true} gives true.
        while (sd_bus_message_enter_container (signal, 'e', "sv") > 0)
        {
            const char* property = nullptr;
            int value = 0;

            if (sd_bus_message_read (signal, "s", &property) >= 0
                && (std::strcmp (property, "IsEnabled") == 0 || std::strcmp (property, "ScreenReaderEnabled") == 0)
                && sd_bus_message_read (signal, "v", "b", &value) >= 0)
                on = on || value != 0;
            else
                sd_bus_message_skip (signal, "v");

            sd_bus_message_exit_container (signal);
        }

        return on;
    }
}

std::unique_ptr<atspi::StatusWatch> atspi::StatusWatch::open()
{
    sd_bus* raw = nullptr;

    if (sd_bus_open_user (&raw) < 0)
        return {};

    Bus session (raw);
    sd_bus_set_method_call_timeout (session.get(), callTimeoutUs);

    std::unique_ptr<StatusWatch> watch (new StatusWatch (std::move (session)));

    // The rules are in place before the caller asks whether accessibility is on: a switch that
    // turns in between is seen by one or the other.
    if (sd_bus_add_match (watch->session.get(), &watch->statusSlot, statusRule, onStatusChanged, watch.get()) < 0
        || sd_bus_add_match (watch->session.get(), &watch->launcherSlot, launcherRule, onLauncherChanged, watch.get()) < 0)
        return {};

    return watch;
}

atspi::StatusWatch::StatusWatch (Bus bus) : session (std::move (bus))
{
}

atspi::StatusWatch::~StatusWatch()
{
    // The loop watch goes first, so it can no longer call process() while the slots and then the
    // bus are released.
    busWatch.reset();
    sd_bus_slot_unref (launcherSlot);
    sd_bus_slot_unref (statusSlot);
}

void atspi::StatusWatch::follow (std::function<void()> onMayBeOn)
{
    mayBeOn = std::move (onMayBeOn);
    // Signals that arrived between open() and now are already queued on the bus, so processing at
    // once delivers them to the new callback.
    busWatch = std::make_unique<LoopWatch> (sd_bus_get_fd (session.get()), [this] { process(); });
    process();
}

void atspi::StatusWatch::process()
{
    int r;

    // Each call handles at most one message and returns a positive value while there may be more;
    // 0 means the queue is empty.
    while ((r = sd_bus_process (session.get(), nullptr)) > 0)
    {
    }

    // A session bus that has gone takes the desktop with it: nothing more to follow.
    if (r < 0)
        busWatch.reset();
}

int atspi::StatusWatch::onStatusChanged (sd_bus_message* signal, void* toWatch, sd_bus_error*)
{
    auto& watch = *static_cast<StatusWatch*> (toWatch);

    if (turnsOn (signal) && watch.mayBeOn != nullptr)
        watch.mayBeOn();

    // Returning 0 leaves the signal for any other handler that matches it.
    return 0;
}

int atspi::StatusWatch::onLauncherChanged (sd_bus_message* signal, void* toWatch, sd_bus_error*)
{
    auto& watch = *static_cast<StatusWatch*> (toWatch);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;

    // An empty new owner means the launcher has left. Only a non-empty one, meaning the bus is
    // back, is reported.
    if (sd_bus_message_read (signal, "sss", &name, &oldOwner, &newOwner) >= 0 && newOwner != nullptr && *newOwner != 0
        && watch.mayBeOn != nullptr)
        watch.mayBeOn();

    return 0;
}
