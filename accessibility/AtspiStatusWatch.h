#pragma once

#include "accessibility/AtspiConnection.h"

#include "platform/LoopWatch.h"

#include <functional>
#include <memory>

namespace atspi
{
    /**
        Follows, on the session bus, what tells the program that a screen reader may have come:
        org.a11y.Status's IsEnabled or ScreenReaderEnabled turning true (a reader started after
        the program sets them), and the accessibility bus's launcher coming back. Opened off the
        message thread; followed on it, by its event loop, without a timer.
    */
    class StatusWatch
    {
    public:
        /** The session bus, told to pass on those signals; null where there is none. Waits at
            most half a second: off the message thread. */
        static std::unique_ptr<StatusWatch> open();

        ~StatusWatch();

        /** From now on, on the message thread, onMayBeOn runs for each such signal; signals that
            came since open() are not lost. */
        void follow (std::function<void()> onMayBeOn);

    private:
        explicit StatusWatch (Bus session);

        static int onStatusChanged (sd_bus_message* signal, void* watch, sd_bus_error*);
        static int onLauncherChanged (sd_bus_message* signal, void* watch, sd_bus_error*);
        void process();

        Bus session;
        sd_bus_slot* statusSlot = nullptr;
        sd_bus_slot* launcherSlot = nullptr;
        std::function<void()> mayBeOn;
        std::unique_ptr<LoopWatch> busWatch;
    };
}
