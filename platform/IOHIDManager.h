#pragma once

// The HID manager interface that the program's HID layer is written against, over the
// kernel's hidraw nodes: devices are listed and watched through libudev, reports go through
// the nodes, and callbacks arrive on the JUCE message thread, which stands for the run loop.

#include "platform/CFArray.h"
#include "platform/CFDictionary.h"
#include "platform/CFSet.h"
#include "platform/CFString.h"

typedef int IOReturn;
typedef UInt32 IOOptionBits;

enum : IOReturn
{
    kIOReturnSuccess = 0,
    kIOReturnError = (int) 0xE00002BC,
    kIOReturnBadArgument = (int) 0xE00002C2,
    kIOReturnNotOpen = (int) 0xE00002CD,
    kIOReturnTimeout = (int) 0xE00002D6,
    kIOReturnNotAttached = (int) 0xE00002D9
};

enum IOHIDReportType
{
    kIOHIDReportTypeInput = 0,
    kIOHIDReportTypeOutput = 1,
    kIOHIDReportTypeFeature = 2
};

namespace cf
{
    class HidManager;
    class HidDevice;
    class RunLoop;
}

typedef cf::HidManager* IOHIDManagerRef;
typedef cf::HidDevice* IOHIDDeviceRef;
typedef cf::RunLoop* CFRunLoopRef;

/** The one run loop mode there is: the message thread's. */
#define kCFRunLoopDefaultMode CFSTR ("kCFRunLoopDefaultMode")

/** The message thread's run loop; callbacks of objects scheduled with it run on that thread. */
CFRunLoopRef CFRunLoopGetCurrent();

typedef void (*IOHIDCallback) (void* context, IOReturn result, void* sender);
typedef void (*IOHIDDeviceCallback) (void* context, IOReturn result, void* sender, IOHIDDeviceRef device);
typedef void (*IOHIDReportCallback) (void* context, IOReturn result, void* sender, IOHIDReportType type,
                                     UInt32 reportID, UInt8* report, CFIndex reportLength);

//==============================================================================
/** A new manager, or null. It matches nothing until criteria are set and it is opened. */
IOHIDManagerRef IOHIDManagerCreate (CFAllocatorRef allocator, IOOptionBits options);

/** Replaces the criteria: an array of dictionaries, each of device properties that must all be
    equal. Null, or an empty dictionary in the array, matches every HID device. */
void IOHIDManagerSetDeviceMatchingMultiple (IOHIDManagerRef manager, CFArrayRef multiple);

/** Which devices' nodes the manager opens: those of one vendor, whose reports are exchanged.
    Every other device is listed from what udev says of it, and its node is never opened: an
    open can wake a sleeping USB device, and the owners of other devices (security keys, game
    pads) do not expect anyone at their nodes. refusedAdvice is said after the node and the error
    when such a node may not be opened for want of access. Set before the manager is opened;
    until then no node is opened. The nodes are Linux's own: the HID manager this interface
    follows has no such call. */
void IOHIDManagerSetOpenedVendor (IOHIDManagerRef manager, long vendorId, const char* refusedAdvice);

/** Lists every matched device, those present and those that arrive later, and opens the nodes
    of the vendor set with IOHIDManagerSetOpenedVendor among them. Such a node that cannot be
    opened is left out, and said once on the standard error stream; one that arrives later and
    is refused for want of access is first tried again for up to two seconds, as the seat's
    access may follow the node's arrival. */
IOReturn IOHIDManagerOpen (IOHIDManagerRef manager, IOOptionBits options);

/** Closes every node the manager opened and stops watching for arrivals. */
IOReturn IOHIDManagerClose (IOHIDManagerRef manager, IOOptionBits options);

/** A new set of the devices that the manager lists, or null when there are none. */
CFSetRef IOHIDManagerCopyDevices (IOHIDManagerRef manager);

/** Called with each device that comes to match after the manager is scheduled; null unregisters. */
void IOHIDManagerRegisterDeviceMatchingCallback (IOHIDManagerRef manager, IOHIDDeviceCallback callback, void* context);

void IOHIDManagerScheduleWithRunLoop (IOHIDManagerRef manager, CFRunLoopRef runLoop, CFStringRef runLoopMode);

//==============================================================================
/** A property of the device ("VendorID", "ProductID", "VersionNumber", "LocationID"), lent; null if absent. */
CFTypeRef IOHIDDeviceGetProperty (IOHIDDeviceRef device, CFStringRef key);

/** Called once when the device goes away, while it is scheduled; null unregisters. */
void IOHIDDeviceRegisterRemovalCallback (IOHIDDeviceRef device, IOHIDCallback callback, void* context);

/** Each input report is written into report (at most reportLength bytes; a longer one is cut) and
    callback is then called with the length written, while the device is scheduled; null unregisters. */
void IOHIDDeviceRegisterInputReportCallback (IOHIDDeviceRef device, UInt8* report, CFIndex reportLength,
                                             IOHIDReportCallback callback, void* context);

void IOHIDDeviceScheduleWithRunLoop (IOHIDDeviceRef device, CFRunLoopRef runLoop, CFStringRef runLoopMode);
void IOHIDDeviceUnscheduleFromRunLoop (IOHIDDeviceRef device, CFRunLoopRef runLoop, CFStringRef runLoopMode);

/** Sends one report of at most 64 bytes and returns once it went out whole; kIOReturnSuccess
    then. A device whose node the manager did not open gives kIOReturnNotOpen. A report that is
    not out within two seconds gives kIOReturnTimeout, and goes on alone. Safe to call from any
    thread, also while the device is being removed: the call then fails, and removal and closing
    never wait for a report under way. */
IOReturn IOHIDDeviceSetReport (IOHIDDeviceRef device, IOHIDReportType reportType, CFIndex reportID,
                               const UInt8* report, CFIndex reportLength);

/** Sends one report as IOHIDDeviceSetReport does, but returns once the device's writer has it,
    without waiting for the write: for a request whose answer the caller waits for, which tells
    more than the write's end. kIOReturnSuccess then, whatever the write comes to. A write of an
    earlier report still under way is waited for, up to two seconds, as IOHIDDeviceSetReport
    waits. Linux's own: the HID manager this interface follows has no such call. */
IOReturn IOHIDDeviceHandOverReport (IOHIDDeviceRef device, IOHIDReportType reportType, CFIndex reportID,
                                    const UInt8* report, CFIndex reportLength);
