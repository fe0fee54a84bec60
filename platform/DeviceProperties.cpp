/*
 * Turns a hidraw node description into a dictionary of 64-bit numbers under CFSTR keys, and
 * matches such dictionaries against criteria. Criteria are an array of dictionaries: a device
 * matches when, for some dictionary, every key it names is present with an equal value.
 */
#include "platform/DeviceProperties.h"

#include "platform/CFNumber.h"
#include "platform/CFString.h"

namespace
{
    void setNumber (CFMutableDictionaryRef dict, const char* key, const std::optional<std::int64_t>& value)
    {
        if (! value)
            return;

        const SInt64 v = *value;
        auto number = CFNumberCreate (kCFAllocatorDefault, kCFNumberSInt64Type, &v);
        // The key is interned by CFSTR. The dictionary keeps its own reference to the number
        // through its value callbacks, so ours is released.
        CFDictionarySetValue (dict, CFSTR (key), number);
        CFRelease (number);
    }

    bool sameValue (CFTypeRef a, CFTypeRef b)
    {
        SInt64 x = 0, y = 0;

        // Numbers are compared by value, so an SInt32 0x2B73 in the criteria equals an SInt64
        // 0x2B73 property. Anything else is compared by pointer, which still matches strings made
        // with CFSTR from the same text, since those are interned.
        if (CFGetTypeID (a) == CFNumberGetTypeID() && CFGetTypeID (b) == CFNumberGetTypeID())
            return CFNumberGetValue (static_cast<CFNumberRef> (a), kCFNumberSInt64Type, &x)
                && CFNumberGetValue (static_cast<CFNumberRef> (b), kCFNumberSInt64Type, &y) && x == y;

        return a == b;
    }
}

CFMutableDictionaryRef devicePropertiesOf (const HidrawNode& node)
{
    auto dict = CFDictionaryCreateMutable (kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    setNumber (dict, "VendorID", node.vendorId);
    setNumber (dict, "ProductID", node.productId);
    setNumber (dict, "VersionNumber", node.versionNumber);
    setNumber (dict, "LocationID", node.locationId);
    return dict;
}

bool meetsCriteria (CFDictionaryRef properties, CFArrayRef criteria)
{
    if (criteria == nullptr)
        return true;

    for (CFIndex i = 0; i < CFArrayGetCount (criteria); ++i)
    {
        // An entry that is not a dictionary is skipped. An empty dictionary matches every device,
        // because all stays true, while an empty criteria array matches none.
        auto* dict = cf::objectOfType<cf::Dictionary> (CFArrayGetValueAtIndex (criteria, i), cf::dictionaryTypeId);

        if (dict == nullptr)
            continue;

        bool all = true;

        for (size_t k = 0; k < dict->keys.values.size() && all; ++k)
        {
            // keys and values are parallel lists, so index k pairs each key with its value.
            auto wanted = dict->values.values[k];
            auto have = CFDictionaryGetValue (properties, dict->keys.values[k]);
            all = have != nullptr && sameValue (have, wanted);
        }

        if (all)
            return true;
    }

    return false;
}
