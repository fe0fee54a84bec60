#pragma once

/** The controller's USB vendor: the HID layer takes only its devices, and only their nodes are
    opened at all. Its products are HidUtil::HidDeviceType. */
constexpr long kpxVendorId = 0x2B73;
