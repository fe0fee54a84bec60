#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

namespace atspi
{
    /**
        Which events the screen readers on the bus have asked the registry for: the program sends
        none while nobody listens, and speaks a message the way the reader listens for one. The
        registry is asked once and again whenever a listener comes or goes. Message thread only.
    */
    class Listeners
    {
    public:
        /** Follows the registry on bus; onChange runs after every new answer. */
        Listeners (sd_bus* bus, std::function<void()> onChange);
        ~Listeners();

        /** Asks the registry again, as when it has come back. */
        void ask();

        /** Whether anybody listens for any event. */
        bool anyone() const noexcept { return ! events.empty(); }

        /** Whether a reader listens for object:announcement, which Orca 45 and later speak;
            older readers speak a notification's showing instead. */
        bool wantAnnouncements() const;

        /** Whether an event name as the registry keeps it ("Object:Announcement:") covers
            object:announcement: the event itself, or all of its kind. */
        static bool coversAnnouncement (const std::string& registered);

    private:
        static int onListenersChanged (sd_bus_message*, void* listeners, sd_bus_error*);
        static int onAnswer (sd_bus_message* reply, void* listeners, sd_bus_error*);

        sd_bus* bus;
        std::function<void()> onChange;
        std::vector<std::string> events;
        sd_bus_slot* registered = nullptr;
        sd_bus_slot* deregistered = nullptr;
        sd_bus_slot* pending = nullptr;
    };
}
