/*
 * Keeps one process-wide HID manager and a sorted snapshot of its devices in globals that every
 * function here shares. HIDBuildMultiDeviceList creates and opens the manager on its first call,
 * sets the matching criteria from (usage page, usage) pairs built by hu_SetUpMatchingDictionary,
 * then calls HIDRebuildDevices. HIDRebuildDevices copies the manager's device set into
 * gDeviceCFArrayRef, sorted by location ID. HIDGetFirstDevice and HIDGetNextDevice walk that array
 * through the single gDeviceIndex cursor, so a walk starts with HIDGetFirstDevice and two walks
 * must not overlap. The property getters read number properties through one helper that answers 0
 * for anything missing.
 */
#include "hid/HidDeviceList.h"

#include "hid/ControllerIds.h"

#include <cstdio>

// Null until the first HIDBuildMultiDeviceList creates it; HidUtil tests it before registering
// callbacks on it or closing it.
IOHIDManagerRef gIOHIDManagerRef = nullptr;
// Null whenever no snapshot is held; each rebuild replaces the whole array rather than editing it.
CFMutableArrayRef gDeviceCFArrayRef = nullptr;
// Cursor shared by HIDGetFirstDevice and HIDGetNextDevice; a value at or past the count, or -1,
// ends the walk.
CFIndex gDeviceIndex = 0;

namespace
{
    // Prefixes for the stderr error messages, naming the function that failed.
    const char* const buildListSignature = "Boolean HIDBuildMultiDeviceList(const UInt32 *, const UInt32 *, int)";
    const char* const matchingSignature = "CFMutableDictionaryRef hu_SetUpMatchingDictionary(UInt32, UInt32)";

    // After the node and the error, when the controller's node may not be opened: the node
    // belongs to root unless the rule gives it to the user at the seat.
    const char* const refusedAccessAdvice =
        "The KPX-TLK4 may be there but this user may not use it: install the udev rule 70-kpx-tlk4.rules "
        "(the package does, and so does scripts/setup.sh), then plug the controller in again.";

    // Answers 0 for a null device, a missing property or a non-number value, so callers cannot
    // tell those cases from a real 0.
    long numberProperty (IOHIDDeviceRef device, const char* key)
    {
        if (device == nullptr)
            return 0;

        auto value = IOHIDDeviceGetProperty (device, CFSTR (key));

        if (value == nullptr || CFGetTypeID (value) != CFNumberGetTypeID())
            return 0;

        // Read as a signed 32-bit number into a zeroed 64-bit result: the 32-bit pattern, unsigned.
        long result = 0;
        CFNumberGetValue (static_cast<CFNumberRef> (value), kCFNumberSInt32Type, &result);
        return result;
    }
}

//==============================================================================
Boolean HIDBuildMultiDeviceList (const UInt32* inUsagePages, const UInt32* inUsages, int inNumDeviceTypes)
{
    // Noted before creation because only the first call also opens the manager; later calls just
    // change matching and rebuild.
    const bool managerExisted = gIOHIDManagerRef != nullptr;

    if (! managerExisted)
    {
        gIOHIDManagerRef = IOHIDManagerCreate (kCFAllocatorDefault, 0);

        if (gIOHIDManagerRef == nullptr)
        {
            std::fprintf (stderr, "%s: Couldn\u2019t create a IOHIDManager.", buildListSignature);
            return false;
        }

        // Every HID device is listed; only the controller's nodes are opened.
        IOHIDManagerSetOpenedVendor (gIOHIDManagerRef, kpxVendorId, refusedAccessAdvice);
    }

    // A null array or a count of 0 falls through to null matching, which lists every device.
    if (inUsagePages != nullptr && inUsages != nullptr && inNumDeviceTypes != 0)
    {
        auto criteria = CFArrayCreateMutable (kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);

        if (criteria == nullptr)
        {
            std::fprintf (stderr, "%s: Couldn\u2019t create a matching array.", buildListSignature);
            // If the criteria array cannot be made, matching falls back to every device rather
            // than keeping the previous criteria.
            IOHIDManagerSetDeviceMatchingMultiple (gIOHIDManagerRef, nullptr);
        }
        else
        {
            // Both arrays are read in step, so each must hold at least inNumDeviceTypes entries.
            for (int i = 0; i < inNumDeviceTypes; ++i)
            {
                auto dict = hu_SetUpMatchingDictionary (inUsagePages[i], inUsages[i]);

                if (dict == nullptr)
                {
                    std::fprintf (stderr, "%s: Couldn\u2019t create a matching dictionary.", buildListSignature);
                    // A pair whose dictionary fails is dropped and the others still match; if all
                    // fail, the criteria array stays empty.
                    continue;
                }

                CFArrayAppendValue (criteria, dict);
                // The array took its own reference on append, so the creation reference is
                // released here.
                CFRelease (dict);
            }

            IOHIDManagerSetDeviceMatchingMultiple (gIOHIDManagerRef, criteria);
            CFRelease (criteria);
        }
    }
    else
    {
        IOHIDManagerSetDeviceMatchingMultiple (gIOHIDManagerRef, nullptr);
    }

    // An existing manager is already open, so only the snapshot is refreshed.
    if (managerExisted)
    {
        HIDRebuildDevices();
        return true;
    }

    // The manager is opened only here, on the first call.
    if (IOHIDManagerOpen (gIOHIDManagerRef, 0) != kIOReturnSuccess)
    {
        std::fprintf (stderr, "%s: Couldn\u2019t open IOHIDManager.", buildListSignature);
        return false;
    }

    HIDRebuildDevices();
    return true;
}

// Wraps one pair in one-element arrays; (0, 0) still passes non-null arrays and a count of 1, so
// matching uses a single empty dictionary, which lists every device.
Boolean HIDBuildDeviceList (UInt32 inUsagePage, UInt32 inUsage)
{
    const UInt32 pages[] = { inUsagePage };
    const UInt32 usages[] = { inUsage };
    return HIDBuildMultiDeviceList (pages, usages, 1);
}

CFMutableDictionaryRef hu_SetUpMatchingDictionary (UInt32 inUsagePage, UInt32 inUsage)
{
    auto dict = CFDictionaryCreateMutable (kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);

    if (dict == nullptr)
    {
        std::fprintf (stderr, "%s: CFDictionaryCreateMutable failed.", matchingSignature);
        return nullptr;
    }

    // An empty dictionary matches every device.
    if (inUsagePage == 0)
        return dict;

    const int page = (int) inUsagePage;
    auto pageNumber = CFNumberCreate (kCFAllocatorDefault, kCFNumberIntType, &page);

    if (pageNumber == nullptr)
    {
        std::fprintf (stderr, "%s: CFNumberCreate( usage page ) failed.", matchingSignature);
        // Without the page number the dictionary stays empty, so it matches every device instead
        // of failing.
        return dict;
    }

    CFDictionarySetValue (dict, CFSTR ("PrimaryUsagePage"), pageNumber);
    CFRelease (pageNumber);

    if (inUsage != 0)
    {
        const int usage = (int) inUsage;
        auto usageNumber = CFNumberCreate (kCFAllocatorDefault, kCFNumberIntType, &usage);

        if (usageNumber == nullptr)
        {
            // The usage is then left out, so the dictionary still matches any usage on the page.
            std::fprintf (stderr, "%s: CFNumberCreate( usage ) failed.", matchingSignature);
        }
        else
        {
            CFDictionarySetValue (dict, CFSTR ("PrimaryUsage"), usageNumber);
            CFRelease (usageNumber);
        }
    }

    return dict;
}

void HIDRebuildDevices (void)
{
    // The manager hands back its own copy of the device set, released at the end; the new array
    // keeps its own references on the devices.
    auto devices = IOHIDManagerCopyDevices (gIOHIDManagerRef);

    // No set leaves the previous snapshot and cursor untouched.
    if (devices == nullptr)
        return;

    // Releasing the old array drops its references on the devices; the cursor is not reset, so a
    // new walk must begin with HIDGetFirstDevice.
    HIDReleaseDeviceList();
    gDeviceCFArrayRef = CFArrayCreateMutable (kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFSetApplyFunction (devices, CFSetApplierFunctionCopyToCFArray, gDeviceCFArrayRef);
    // Devices at location IDs 30, 10 and 20 end up ordered 10, 20, 30; devices with equal IDs keep
    // the set's order because the sort is stable.
    CFArraySortValues (gDeviceCFArrayRef, CFRangeMake (0, CFArrayGetCount (gDeviceCFArrayRef)), CFDeviceArrayComparatorFunction, nullptr);
    CFRelease (devices);
}

void HIDReleaseDeviceList (void)
{
    if (gDeviceCFArrayRef == nullptr)
        return;

    CFRelease (gDeviceCFArrayRef);
    gDeviceCFArrayRef = nullptr;
}

// The cursor is reset even when the list is missing or empty; HIDGetNextDevice then returns null
// from its range check.
IOHIDDeviceRef HIDGetFirstDevice (void)
{
    gDeviceIndex = 0;

    if (gDeviceCFArrayRef == nullptr || CFArrayGetCount (gDeviceCFArrayRef) == 0)
        return nullptr;

    return (IOHIDDeviceRef) CFArrayGetValueAtIndex (gDeviceCFArrayRef, 0);
}

IOHIDDeviceRef HIDGetNextDevice (IOHIDDeviceRef inDevice)
{
    if (inDevice == nullptr || gDeviceCFArrayRef == nullptr)
        return nullptr;

    const CFIndex count = CFArrayGetCount (gDeviceCFArrayRef);

    if (gDeviceIndex < 0 || gDeviceIndex >= count)
        return nullptr;

    // Fast path: in an ordinary walk the cursor already points at the device returned last.
    if (CFArrayGetValueAtIndex (gDeviceCFArrayRef, gDeviceIndex) == inDevice)
    {
        ++gDeviceIndex;
    }
    else
    {
        // Otherwise inDevice is searched for from the start, so a caller may resume after any
        // device in the list.
        CFIndex found = -1;

        for (CFIndex i = 0; i < count && found < 0; ++i)
            if (CFArrayGetValueAtIndex (gDeviceCFArrayRef, i) == inDevice)
                found = i;

        if (found < 0)
        {
            // A device not in the list parks the cursor at -1, so every later call returns null
            // until HIDGetFirstDevice.
            gDeviceIndex = -1;
            return nullptr;
        }

        gDeviceIndex = found + 1;
    }

    // With [A, B, C], first gives A at 0, next(A) moves to 1 and gives B, next(B) gives C, and
    // next(C) moves to 3, equal to the count, so it returns null.
    return gDeviceIndex < count ? (IOHIDDeviceRef) CFArrayGetValueAtIndex (gDeviceCFArrayRef, gDeviceIndex) : nullptr;
}

long IOHIDDevice_GetVendorID (IOHIDDeviceRef inIOHIDDeviceRef) { return numberProperty (inIOHIDDeviceRef, "VendorID"); }
long IOHIDDevice_GetProductID (IOHIDDeviceRef inIOHIDDeviceRef) { return numberProperty (inIOHIDDeviceRef, "ProductID"); }
long IOHIDDevice_GetVersionNumber (IOHIDDeviceRef inIOHIDDeviceRef) { return numberProperty (inIOHIDDeviceRef, "VersionNumber"); }
long IOHIDDevice_GetLocationID (IOHIDDeviceRef inIOHIDDeviceRef) { return numberProperty (inIOHIDDeviceRef, "LocationID"); }

// Devices without a location ID read as 0 and sort first.
CFComparisonResult CFDeviceArrayComparatorFunction (const void* val1, const void* val2, void*)
{
    const long a = IOHIDDevice_GetLocationID ((IOHIDDeviceRef) val1);
    const long b = IOHIDDevice_GetLocationID ((IOHIDDeviceRef) val2);
    return a < b ? kCFCompareLessThan : (a > b ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

// The array's retaining callbacks take a reference on each device appended.
void CFSetApplierFunctionCopyToCFArray (const void* value, void* context)
{
    CFArrayAppendValue (static_cast<CFMutableArrayRef> (context), value);
}
