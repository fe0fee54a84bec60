/*
 * Implements the HID manager interface by passing each call on to cf::HidManager and cf::HidDevice
 * objects. Each call first checks through cf::objectOfType that the handle has the expected type.
 * With a foreign or null handle, setters do nothing and the other calls return an error or null. A
 * manager collects its criteria, vendor and callback before it is opened and scheduled. A device
 * is given its buffer and callbacks, and scheduling it starts the watch. Output reports go through
 * the device's node handle, with a two-second limit.
 */
#include "platform/IOHIDManager.h"

#include "platform/HidManager.h"

#include <array>
#include <cstring>

namespace cf
{
    // Carries only its type id, so the run loop handed to the scheduling calls is a valid object;
    // those calls ignore which run loop they get.
    class RunLoop final : public Object
    {
    public:
        RunLoop() : Object (runLoopTypeId) {}
    };
}

namespace
{
    // The same limit as the device object's, so the stack buffer in sendReport (one byte more)
    // holds any accepted report.
    constexpr CFIndex maximumReport = cf::HidDevice::maximumReport;

    // Far above the millisecond a report takes on the wire, and the moment a busy machine may
    // take to hand it to the writer's thread; well below the 5 s within which the worker must be
    // able to stop.
    constexpr std::chrono::milliseconds sendTimeout { 2000 };

    // Returns the handle itself only when it is an object of the device type, otherwise null, so
    // each entry point below rejects foreign and null handles with one check.
    cf::HidDevice* deviceOf (IOHIDDeviceRef ref) { return cf::objectOfType<cf::HidDevice> (ref, cf::hidDeviceTypeId) != nullptr ? ref : nullptr; }
    cf::HidManager* managerOf (IOHIDManagerRef ref) { return cf::objectOfType<cf::HidManager> (ref, cf::hidManagerTypeId) != nullptr ? ref : nullptr; }

    /** One output report through the device's node handle, waiting as the caller asks. */
    IOReturn sendReport (IOHIDDeviceRef device, CFIndex reportID, const UInt8* report, CFIndex reportLength, NodeHandle::Wait wait)
    {
        auto* d = deviceOf (device);

        // The length is checked before the copy: anything from 1 to maximumReport fits behind the
        // report number, and anything beyond it gives kIOReturnBadArgument.
        if (d == nullptr || report == nullptr || reportLength <= 0 || reportLength > maximumReport)
            return kIOReturnBadArgument;

        // A device that is listed but whose node was not opened gives its own error rather than a
        // bad argument.
        if (! d->nodeOpened)
            return kIOReturnNotOpen;

        // A hidraw write starts with the report number, 0 for a device without numbered reports.
        std::array<UInt8, 1 + maximumReport> bytes;
        bytes[0] = (UInt8) reportID;
        std::memcpy (bytes.data() + 1, report, (size_t) reportLength);

        // The worker sends here and must stay free to stop: a report that the device does not take
        // in time fails, and the exchange then runs out as the protocol says.
        switch (d->io->write (bytes.data(), (size_t) reportLength + 1, sendTimeout, wait))
        {
            // A report that was only handed over counts as success, whatever its write later comes
            // to.
            case NodeHandle::Outcome::written:
            case NodeHandle::Outcome::handedOver: return kIOReturnSuccess;
            case NodeHandle::Outcome::timedOut: return kIOReturnTimeout;
            // A closed handle is reported as a device no longer attached.
            case NodeHandle::Outcome::closed: return kIOReturnNotAttached;
            case NodeHandle::Outcome::failed: break;
        }

        // A failed write, and any value outside the enum, both give the generic error.
        return kIOReturnError;
    }
}

//==============================================================================
CFRunLoopRef CFRunLoopGetCurrent()
{
    // A function-local static, so every caller on any thread gets the same pointer, and it is
    // built once on first use.
    static cf::RunLoop messageThread;
    return &messageThread;
}

IOHIDManagerRef IOHIDManagerCreate (CFAllocatorRef, IOOptionBits)
{
    return new cf::HidManager();
}

void IOHIDManagerSetDeviceMatchingMultiple (IOHIDManagerRef manager, CFArrayRef multiple)
{
    auto* m = managerOf (manager);

    if (m == nullptr)
        return;

    // The new array is retained before the old one is released, so passing the array already held
    // does not release it first.
    CFRetain (multiple);
    CFRelease (m->criteria);
    m->criteria = multiple;
    // Records that criteria were set at all, so that null criteria can be told apart from none.
    m->hasCriteria = true;
}

void IOHIDManagerSetOpenedVendor (IOHIDManagerRef manager, long vendorId, const char* refusedAdvice)
{
    auto* m = managerOf (manager);

    if (m == nullptr)
        return;

    m->openedVendorId = vendorId;
    // A null advice is stored as empty, so the later message never reads through a null pointer.
    m->refusedAdvice = refusedAdvice != nullptr ? refusedAdvice : "";
}

IOReturn IOHIDManagerOpen (IOHIDManagerRef manager, IOOptionBits)
{
    auto* m = managerOf (manager);
    // A foreign handle and a failed open both give kIOReturnError.
    return m != nullptr && m->open() ? kIOReturnSuccess : kIOReturnError;
}

IOReturn IOHIDManagerClose (IOHIDManagerRef manager, IOOptionBits)
{
    auto* m = managerOf (manager);

    if (m == nullptr)
        return kIOReturnBadArgument;

    m->close();
    return kIOReturnSuccess;
}

CFSetRef IOHIDManagerCopyDevices (IOHIDManagerRef manager)
{
    auto* m = managerOf (manager);

    // No devices gives null rather than an empty set.
    if (m == nullptr || m->devices.empty())
        return nullptr;

    // CFSetCreate takes a C array, so the device pointers are first copied into a contiguous
    // vector.
    std::vector<const void*> values (m->devices.begin(), m->devices.end());
    return CFSetCreate (kCFAllocatorDefault, values.data(), (CFIndex) values.size(), &kCFTypeSetCallBacks);
}

void IOHIDManagerRegisterDeviceMatchingCallback (IOHIDManagerRef manager, IOHIDDeviceCallback callback, void* context)
{
    if (auto* m = managerOf (manager))
    {
        // The callback is only stored here; the manager calls it later.
        m->matchingCallback = callback;
        m->matchingContext = context;
    }
}

void IOHIDManagerScheduleWithRunLoop (IOHIDManagerRef manager, CFRunLoopRef, CFStringRef)
{
    if (auto* m = managerOf (manager))
        m->schedule();
}

//==============================================================================
CFTypeRef IOHIDDeviceGetProperty (IOHIDDeviceRef device, CFStringRef key)
{
    auto* d = deviceOf (device);
    // The dictionary's value is returned as it is, not retained.
    return d != nullptr ? CFDictionaryGetValue (d->properties, key) : nullptr;
}

void IOHIDDeviceRegisterRemovalCallback (IOHIDDeviceRef device, IOHIDCallback callback, void* context)
{
    if (auto* d = deviceOf (device))
    {
        d->removalCallback = callback;
        d->removalContext = context;
    }
}

void IOHIDDeviceRegisterInputReportCallback (IOHIDDeviceRef device, UInt8* report, CFIndex reportLength,
                                             IOHIDReportCallback callback, void* context)
{
    if (auto* d = deviceOf (device))
    {
        d->reportBuffer = report;
        // Clamps the length: a negative one becomes 0, and one above maximumReport becomes
        // maximumReport, so no report is written past either limit.
        d->reportBufferSize = std::max<CFIndex> (0, std::min (reportLength, maximumReport));
        d->reportCallback = callback;
        d->reportContext = context;
    }
}

void IOHIDDeviceScheduleWithRunLoop (IOHIDDeviceRef device, CFRunLoopRef, CFStringRef)
{
    auto* d = deviceOf (device);

    // A second schedule, or one of a device already gone, does nothing, so the watch is started at
    // most once.
    if (d == nullptr || d->scheduled || d->gone)
        return;

    d->scheduled = true;
    d->startWatching();
}

void IOHIDDeviceUnscheduleFromRunLoop (IOHIDDeviceRef device, CFRunLoopRef, CFStringRef)
{
    auto* d = deviceOf (device);

    // A second unschedule does nothing, so stopWatching runs only after a startWatching.
    if (d == nullptr || ! d->scheduled)
        return;

    d->scheduled = false;
    d->stopWatching();
}

IOReturn IOHIDDeviceSetReport (IOHIDDeviceRef device, IOHIDReportType, CFIndex reportID, const UInt8* report, CFIndex reportLength)
{
    // Waits until the write ends or sendTimeout passes.
    return sendReport (device, reportID, report, reportLength, NodeHandle::Wait::untilWritten);
}

IOReturn IOHIDDeviceHandOverReport (IOHIDDeviceRef device, IOHIDReportType, CFIndex reportID, const UInt8* report, CFIndex reportLength)
{
    // Returns as soon as the writer holds the report.
    return sendReport (device, reportID, report, reportLength, NodeHandle::Wait::untilHandedOver);
}
