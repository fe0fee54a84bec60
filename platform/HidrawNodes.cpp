/*
 * Reads hidraw devices from udev into HidrawNode records. listHidrawNodes enumerates the
 * subsystem, and describeHidrawNode fills each record from the node and its "hid" and "usb"
 * parents. Vendor and product come from HID_ID when it parses, otherwise from the USB attributes;
 * version and location exist only with a USB parent. openHidrawNode opens a described node without
 * blocking.
 */
#include "platform/HidrawNodes.h"

#include "platform/UdevHandles.h"

#include <cstdlib>
#include <fcntl.h>
#include <sstream>

namespace
{
    std::optional<std::int64_t> hexValue (const char* text)
    {
        if (text == nullptr || *text == 0)
            return std::nullopt;

        char* end = nullptr;
        // strtoll parses the hexadecimal prefix: "046d" gives 1133 and "12xyz" gives 0x12. Text
        // with no hex digit leaves end at text, and that gives no value.
        const auto v = std::strtoll (text, &end, 16);
        return end != text ? std::optional<std::int64_t> (v) : std::nullopt;
    }

    /** HID_ID of the "hid" parent: bus:vendor:product, each hexadecimal ("0003:00002B73:0000004C"). */
    bool readHidId (udev_device* hid, HidrawNode& node)
    {
        const char* id = hid != nullptr ? udev_device_get_property_value (hid, "HID_ID") : nullptr;
        unsigned int bus = 0, vendor = 0, product = 0;

        // "0003:00002B73:0000004C" gives vendor 0x2B73 and product 0x4C. The bus is parsed but not
        // kept, and fewer than three fields fail.
        if (id == nullptr || std::sscanf (id, "%x:%x:%x", &bus, &vendor, &product) != 3)
            return false;

        node.vendorId = vendor;
        node.productId = product;
        return true;
    }
}

std::int64_t usbLocationId (int busNumber, const std::string& portPath)
{
    // The bus fills the top byte, and each port takes one nibble from bit 20 downwards. Bus 3 with
    // ports "1.4.2" gives 0x03000000 | 0x100000 | 0x40000 | 0x2000 = 0x03142000.
    std::int64_t location = (std::int64_t) (busNumber & 0xFF) << 24;
    std::istringstream ports (portPath);
    std::string port;
    int shift = 20;

    // shift runs through 20, 16, 12, 8, 4 and 0, so at most six ports count; later ones are read
    // but dropped.
    while (std::getline (ports, port, '.') && shift >= 0)
    {
        // A port above 15 keeps only its low four bits.
        location |= (std::int64_t) (std::atoi (port.c_str()) & 0xF) << shift;
        shift -= 4;
    }

    return location;
}

std::optional<HidrawNode> describeHidrawNode (udev_device* hidraw)
{
    const char* devnode = udev_device_get_devnode (hidraw);

    // A hidraw device without a device file gives no node.
    if (devnode == nullptr)
        return std::nullopt;

    HidrawNode node;
    node.devnode = devnode;
    node.syspath = udev_device_get_syspath (hidraw);

    // The parents belong to hidraw and are released with it.
    auto* hid = udev_device_get_parent_with_subsystem_devtype (hidraw, "hid", nullptr);
    auto* usb = udev_device_get_parent_with_subsystem_devtype (hidraw, "usb", "usb_device");

    // The USB attributes are the fallback when there is no hid parent or its HID_ID does not
    // parse.
    if (! readHidId (hid, node) && usb != nullptr)
    {
        node.vendorId = hexValue (udev_device_get_sysattr_value (usb, "idVendor"));
        node.productId = hexValue (udev_device_get_sysattr_value (usb, "idProduct"));
    }

    if (usb != nullptr)
    {
        node.versionNumber = hexValue (udev_device_get_sysattr_value (usb, "bcdDevice"));

        const char* busnum = udev_device_get_sysattr_value (usb, "busnum");
        const char* devpath = udev_device_get_sysattr_value (usb, "devpath");

        // devpath is the port chain, such as "1.4.2", that usbLocationId splits at the dots.
        if (busnum != nullptr && devpath != nullptr)
            node.locationId = usbLocationId (std::atoi (busnum), devpath);
    }

    return node;
}

int openHidrawNode (const HidrawNode& node)
{
    // O_NONBLOCK makes a read with nothing waiting return EAGAIN instead of stalling, and
    // O_CLOEXEC keeps the descriptor out of child processes. On failure the result is -1, with
    // errno set for the caller to read.
    return ::open (node.devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

std::vector<HidrawNode> listHidrawNodes (udev* context)
{
    std::vector<HidrawNode> nodes;
    udev_handles::Enumerate enumerate (udev_enumerate_new (context));

    if (enumerate == nullptr)
        return nodes;

    udev_enumerate_add_match_subsystem (enumerate.get(), "hidraw");
    udev_enumerate_scan_devices (enumerate.get());

    udev_list_entry* entry = nullptr;

    udev_list_entry_foreach (entry, udev_enumerate_get_list_entry (enumerate.get()))
    {
        // Device releases the udev device at the end of each pass; by then describeHidrawNode has
        // already copied its strings into the node.
        udev_handles::Device device (udev_device_new_from_syspath (context, udev_list_entry_get_name (entry)));

        // An entry whose device cannot be created, or that has no device file, is skipped.
        if (device != nullptr)
            if (auto node = describeHidrawNode (device.get()))
                nodes.push_back (*node);
    }

    return nodes;
}
