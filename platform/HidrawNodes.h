#pragma once

#include "platform/NodeSource.h"

#include <libudev.h>

// A hidraw node's identity and location, read from udev and sysfs without touching the node.

/** The node behind a udev device of the hidraw subsystem; nothing when it has no device node. */
std::optional<HidrawNode> describeHidrawNode (udev_device* hidraw);

/** Opens the node for reports: reading and writing, not blocking. The descriptor, or -1 with
    errno set. */
int openHidrawNode (const HidrawNode& node);

/** Every hidraw node of the system, in udev's order. */
std::vector<HidrawNode> listHidrawNodes (udev* context);

/** The location of a USB device: the bus number in the top byte, then one nibble per port of
    the port path ("1.4.2"), so that ascending order follows the physical location. */
std::int64_t usbLocationId (int busNumber, const std::string& portPath);
