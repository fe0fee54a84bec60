#pragma once

#include "platform/SdBusHandles.h"

namespace atspi
{
    using Bus = sd_bus_handles::Bus;

    /** Asks the session bus whether assistive technology is on (a screen reader running, or
        accessibility switched on) and where the accessibility bus is, and connects to that bus.
        Null where there is no session bus, nobody answers for the accessibility bus, or it is off.
        Each call waits at most half a second: it runs off the message thread. */
    Bus connectWhereAccessibilityIsOn();
}
