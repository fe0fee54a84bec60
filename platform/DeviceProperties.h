#pragma once

#include "platform/CFArray.h"
#include "platform/CFDictionary.h"
#include "platform/NodeSource.h"

// A device's properties as the HID layer reads them, and the manager's matching criteria.

/** A new dictionary of the node's "VendorID", "ProductID", "VersionNumber" and "LocationID",
    each present only when known; the caller owns it. */
CFMutableDictionaryRef devicePropertiesOf (const HidrawNode& node);

/** Whether properties meet one of the criteria: a dictionary whose values the device has, every
    one equal. Null criteria match every device. */
bool meetsCriteria (CFDictionaryRef properties, CFArrayRef criteria);
