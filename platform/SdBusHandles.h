#pragma once

#include <systemd/sd-bus.h>

#include <memory>

// Owning handles for sd-bus objects: each is let go of exactly once, on every path.
namespace sd_bus_handles
{
    /** A connection of our own: closed as it is let go of, so that no reference left in a
        message or a slot keeps its socket open. */
    struct BusCloseUnref
    {
        void operator() (sd_bus* bus) const noexcept { sd_bus_close_unref (bus); }
    };

    using Bus = std::unique_ptr<sd_bus, BusCloseUnref>;
}
