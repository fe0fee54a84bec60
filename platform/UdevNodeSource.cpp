/*
 * Gives the node source its system form over libudev. start creates the context and a netlink
 * monitor limited to the hidraw subsystem. presentNodes lists what exists now, and takeChanges
 * turns monitor events into additions and removals. open and reportWriter pass nodes to
 * openHidrawNode and a plain write.
 */
#include "platform/UdevNodeSource.h"

#include "platform/HidrawNodes.h"

#include <cstring>
#include <unistd.h>

bool UdevNodeSource::start()
{
    context.reset (udev_new());

    if (context == nullptr)
        return false;

    // A monitor that cannot be made still lets start succeed: changesDescriptor then reports -1,
    // and only the listing works.
    monitor.reset (udev_monitor_new_from_netlink (context.get(), "udev"));

    if (monitor != nullptr)
    {
        udev_monitor_filter_add_match_subsystem_devtype (monitor.get(), "hidraw", nullptr);
        udev_monitor_enable_receiving (monitor.get());
    }

    return true;
}

std::vector<HidrawNode> UdevNodeSource::presentNodes()
{
    return listHidrawNodes (context.get());
}

int UdevNodeSource::changesDescriptor() const
{
    return monitor != nullptr ? udev_monitor_get_fd (monitor.get()) : -1;
}

std::vector<NodeSource::Change> UdevNodeSource::takeChanges()
{
    // One event per call: the event loop calls again while the monitor has more.
    udev_handles::Device event (udev_monitor_receive_device (monitor.get()));

    if (event == nullptr)
        return {};

    const char* action = udev_device_get_action (event.get());

    // Any other action, or an add that describeHidrawNode turns down, gives no change.
    if (action != nullptr && std::strcmp (action, "add") == 0)
    {
        if (auto node = describeHidrawNode (event.get()))
            return { { true, *node } };
    }
    else if (action != nullptr && std::strcmp (action, "remove") == 0)
    {
        // A removal fills in only the syspath and leaves the other fields at their defaults.
        HidrawNode gone;
        gone.syspath = udev_device_get_syspath (event.get());
        return { { false, gone } };
    }

    return {};
}

int UdevNodeSource::open (const HidrawNode& node)
{
    return openHidrawNode (node);
}

NodeSource::WriteReport UdevNodeSource::reportWriter() const
{
    // A hidraw node takes one report per write(), report number first.
    return ::write;
}
