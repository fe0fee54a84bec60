/*
 * Drives one controller over the shared HID device list. initialize registers the single instance
 * and lists every device. deviceMatching takes the first device whose vendor and product match and
 * starts listening for arrivals, and takeDevice hooks removal and input-report callbacks on the
 * current run loop. Input reports land directly in m_pReportBuf; the report callback records their
 * length and wakes the handler, and deviceInput copies them out. Output goes through sendOutput,
 * which holds m_deviceLock only while it takes its own reference on the device; finalize lets go
 * of the device, the list and the arrival callback.
 */
#include "hid/HidUtil.h"

#include "hid/ControllerIds.h"
#include "hid/ControllerReports.h"
#include "hid/HidDeviceList.h"

#include <cstdio>
#include <cstring>

// The registered instance; the report callback reaches its object only through this pointer
// because it is registered without a context.
HidUtil* HidUtil::m_pinstance = nullptr;
// Product IDs accepted together with vendor kpxVendorId; kpxMatching scans every entry.
const int HidUtil::HidDeviceType[6] = { 0, 0x4C, 0x52, 0x53, 0x54, 0 };

//==============================================================================
HidUtil::HidUtil()
    : m_pHandler (nullptr),
      m_kind (0),
      m_pDevice (nullptr),
      m_pReportBuf (new unsigned char[REPORT_SIZE]),
      m_reportLength (0),
      m_matchingRegistered (false),
      m_registered (false)
{
}

HidUtil::~HidUtil()
{
    // finalize runs first so the device callbacks are gone before the buffer they write into is
    // freed.
    finalize();
    delete[] m_pReportBuf;

    // The instance that was registered built the manager; unless another one has taken over
    // since, the manager's nodes and watches go with it, which leaves the nodes free.
    if (m_registered && m_pinstance == nullptr && gIOHIDManagerRef != nullptr)
    {
        IOHIDManagerClose (gIOHIDManagerRef, 0);
        CFRelease (gIOHIDManagerRef);
        gIOHIDManagerRef = nullptr;
    }
}

//==============================================================================
bool HidUtil::initialize (HidHandler* handler, int kind)
{
    // A second instance gets false and changes nothing; its m_registered stays false, so its
    // destructor never closes the manager.
    if (m_pinstance != nullptr)
        return false;

    m_pinstance = this;
    m_registered = true;
    m_pHandler = handler;
    m_kind = kind;
    // (0, 0) lists every HID device; the controller is picked out later by vendor and product.
    HIDBuildDeviceList (0, 0);
    return true;
}

bool HidUtil::deviceMatching()
{
    // A device already held counts as a match without rescanning the list.
    if (m_pDevice != nullptr)
        return true;

    bool result = false;

    // The loop stops at the first device kpxMatching takes; kpxMatching refuses every device once
    // one is held.
    for (auto device = HIDGetFirstDevice(); device != nullptr && ! result; device = HIDGetNextDevice (device))
        result = kpxMatching (device);

    if (! result && m_pDevice != nullptr)
        releaseDevice();

    // Without a manager there is nothing to listen to.
    if (! m_matchingRegistered && gIOHIDManagerRef != nullptr)
    {
        m_matchingRegistered = true;
        // Done once, on the first call, even if no device was found; the context is m_pinstance,
        // and arrivals are delivered on the calling thread's run loop.
        IOHIDManagerRegisterDeviceMatchingCallback (gIOHIDManagerRef, Handle_DeviceMatchingCallback, m_pinstance);
        IOHIDManagerScheduleWithRunLoop (gIOHIDManagerRef, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    }

    return result;
}

bool HidUtil::kpxMatching (IOHIDDeviceRef device)
{
    // Keeps the first device taken; later candidates, including those from the arrival callback,
    // are ignored.
    if (m_pDevice != nullptr)
        return false;

    const long vendor = IOHIDDevice_GetVendorID (device);
    const long product = IOHIDDevice_GetProductID (device);

    if (vendor != kpxVendorId)
        return false;

    for (int type : HidDeviceType)
    {
        if ((long) type == product)
        {
            takeDevice (device);
            return true;
        }
    }

    return false;
}

int HidUtil::deviceVersion()
{
    if (m_pDevice == nullptr)
        return 0;

    const long v = IOHIDDevice_GetVersionNumber (m_pDevice);
    // Reads the four hex digits as decimal digits: 0x1234 (4660) gives 1*1000 + 2*100 + 3*10 + 4 =
    // 1234.
    return (int) ((v / 4096) * 1000 + ((v % 4096) / 256) * 100 + ((v % 256) / 16) * 10 + (v % 16));
}

unsigned long HidUtil::deviceInput (unsigned char* pdata, unsigned long length, int)
{
    if (pdata == nullptr || length == 0)
    {
        std::fprintf (stderr, "deviceInput failed. pdata:%p length:%ld\r\n", (void*) pdata, (long) length);
        return 0;
    }

    if (m_pDevice == nullptr)
    {
        std::fprintf (stderr, "deviceInput failed. m_pDevice:%p\r\n", (void*) nullptr);
        return 0;
    }

    // At most the recorded report length is copied, and that length is 0 until the first report
    // after takeDevice.
    const auto n = std::min (length, (unsigned long) m_reportLength);
    std::memcpy (pdata, m_pReportBuf, n);
    return n;
}

bool HidUtil::deviceOutput (unsigned char* data, unsigned long length)
{
    return sendOutput (IOHIDDeviceSetReport, data, length);
}

bool HidUtil::deviceRequest (unsigned char* data, unsigned long length)
{
    return sendOutput (IOHIDDeviceHandOverReport, data, length);
}

bool HidUtil::sendOutput (ReportSender send, unsigned char* data, unsigned long length)
{
    IOHIDDeviceRef device = nullptr;

    {
        // A reference of our own keeps the device alive through the send, even if the message
        // thread lets go of it meanwhile; the send then simply fails.
        const std::lock_guard<std::mutex> guard (m_deviceLock);

        // The checks sit inside the lock so m_pDevice cannot be cleared between the test and the
        // retain.
        if (data == nullptr || length == 0 || m_pDevice == nullptr)
            return false;

        device = m_pDevice;
        CFRetain (device);
    }

    // The send runs outside the lock, so a slow send does not hold up takeDevice or releaseDevice;
    // every send uses the output type and report ID 0.
    const auto result = send (device, kIOHIDReportTypeOutput, 0, data, (CFIndex) length);
    CFRelease (device);
    return result == kIOReturnSuccess;
}

void HidUtil::finalize()
{
    if (m_pDevice != nullptr)
        releaseDevice();

    // Cleared before the singleton check, so even a refused instance stops notifying its handler.
    m_pHandler = nullptr;

    // An instance that was refused registration must leave the registered one's list, callback
    // and singleton alone.
    if (m_pinstance != this)
        return;

    HIDReleaseDeviceList();

    // The arrival callback's context points at this instance, so it is removed before the
    // singleton pointer is cleared.
    if (gIOHIDManagerRef != nullptr)
        IOHIDManagerRegisterDeviceMatchingCallback (gIOHIDManagerRef, nullptr, nullptr);

    m_pinstance = nullptr;
}

//==============================================================================
void HidUtil::takeDevice (IOHIDDeviceRef device)
{
    {
        const std::lock_guard<std::mutex> guard (m_deviceLock);
        // Only the pointer write is locked, since the worker reads it in sendOutput.
        m_pDevice = device;
    }

    // Cleared so deviceInput returns nothing left over from an earlier device.
    std::memset (m_pReportBuf, 0, REPORT_SIZE);
    m_reportLength = 0;

    IOHIDDeviceRegisterRemovalCallback (device, Handle_IOHIDDeviceRemovalCallback, this);
    // The system writes each input report straight into m_pReportBuf; the callback gets a null
    // context and finds the instance through m_pinstance.
    IOHIDDeviceRegisterInputReportCallback (device, m_pReportBuf, REPORT_SIZE, Handle_IOHIDDeviceIOHIDReportCallback, nullptr);
    IOHIDDeviceScheduleWithRunLoop (device, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
}

void HidUtil::releaseDevice()
{
    // Callbacks are removed and unscheduled before the pointer is cleared; m_pDevice must be
    // non-null here, and every caller checks that first.
    IOHIDDeviceRegisterRemovalCallback (m_pDevice, nullptr, nullptr);
    IOHIDDeviceRegisterInputReportCallback (m_pDevice, m_pReportBuf, REPORT_SIZE, nullptr, nullptr);
    IOHIDDeviceUnscheduleFromRunLoop (m_pDevice, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);

    {
        const std::lock_guard<std::mutex> guard (m_deviceLock);
        m_pDevice = nullptr;
    }

    std::memset (m_pReportBuf, 0, REPORT_SIZE);
    m_reportLength = 0;
}

//==============================================================================
void HidUtil::Handle_DeviceMatchingCallback (void* inContext, int, void*, IOHIDDeviceRef inIOHIDDeviceRef)
{
    auto* self = static_cast<HidUtil*> (inContext);

    // kpxMatching is true only when it takes the device, so the handler hears of an arrival only
    // while no device was held.
    if (self != nullptr && self->kpxMatching (inIOHIDDeviceRef) && self->m_pHandler != nullptr)
        self->m_pHandler->matchingCallBack();
}

void HidUtil::Handle_IOHIDDeviceRemovalCallback (void* inContext, int, void* inSender)
{
    auto* self = static_cast<HidUtil*> (inContext);

    // A removal that comes after the device was already let go does nothing.
    if (self == nullptr || inSender == nullptr || self->m_pDevice == nullptr)
        return;

    // Released first so that the handler, when notified, already sees no device held.
    self->releaseDevice();

    if (self->m_pHandler != nullptr)
        self->m_pHandler->removalCallBack();
}

void HidUtil::Handle_IOHIDDeviceIOHIDReportCallback (void*, int, void*, IOHIDReportType, unsigned int, unsigned char*, long inReportLength)
{
    auto* self = m_pinstance;

    if (self == nullptr)
        return;

    // The cap compares the low 32 bits of the length, taken as unsigned.
    self->m_reportLength = (int) std::min<unsigned int> ((unsigned int) inReportLength, REPORT_SIZE);

    // The length is recorded for every report, but only reports whose FLD_TARGET byte is at least
    // TGT_SYSTEM reach the handler.
    if (self->m_pReportBuf[FLD_TARGET] >= TGT_SYSTEM && self->m_pHandler != nullptr)
        self->m_pHandler->inputCallBack (0);
}
