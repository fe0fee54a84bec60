#pragma once

#include <systemd/sd-bus.h>

#include <memory>

namespace atspi
{
    struct BusRelease
    {
        void operator() (sd_bus* bus) const noexcept { sd_bus_close_unref (bus); }
    };

    using Bus = std::unique_ptr<sd_bus, BusRelease>;

    /** Asks the session bus whether assistive technology is on (a screen reader running, or
        accessibility switched on) and where the accessibility bus is, and connects to that bus.
        Null where there is no session bus, nobody answers for the accessibility bus, or it is off.
        Each call waits at most half a second: it runs off the message thread. */
    Bus connectWhereAccessibilityIsOn();
}
