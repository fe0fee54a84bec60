#include "platform/HidDevice.h"

#include "platform/HidManager.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

cf::HidDevice::HidDevice (HidManager& m, const std::string& path, int fd, NodeSource::WriteReport writeReport,
                          CFMutableDictionaryRef props)
    : Object (hidDeviceTypeId), manager (&m), syspath (path), properties (props),
      io (std::make_shared<ReportWriter> (fd, writeReport)), nodeOpened (fd >= 0)
{
}

cf::HidDevice::~HidDevice()
{
    closeNode();
    CFRelease (properties);
}

void cf::HidDevice::startWatching()
{
    if (watch != nullptr || io->descriptor() < 0)
        return;

    watch = watchOver (this);
    auto token = watch;

    // The loop calls this for any event on the node, hang-up and error included.
    juce::LinuxEventLoop::registerFdCallback (io->descriptor(), [token] (int)
    {
        if (auto* device = static_cast<HidDevice*> (token->owner))
            device->readReport();
    });
}

void cf::HidDevice::stopWatching()
{
    if (watch == nullptr)
        return;

    watch->owner = nullptr;
    watch.reset();
    juce::LinuxEventLoop::unregisterFdCallback (io->descriptor());
}

void cf::HidDevice::closeNode()
{
    stopWatching();
    io->close();
}

void cf::HidDevice::readReport()
{
    // A node without numbered reports gives one whole report per read, from byte 0.
    UInt8 report[maximumReport];
    const int fd = io->descriptor();
    pollfd p { fd, POLLIN, 0 };
    ::poll (&p, 1, 0);

    bool failed = (p.revents & (POLLERR | POLLNVAL)) != 0;

    if ((p.revents & POLLIN) != 0)
    {
        const auto n = ::read (fd, report, sizeof (report));

        if (n > 0)
        {
            if (reportCallback != nullptr && reportBuffer != nullptr)
            {
                const auto length = std::min<CFIndex> (n, reportBufferSize);
                std::memcpy (reportBuffer, report, (size_t) length);
                CFRetain (this);
                reportCallback (reportContext, kIOReturnSuccess, this, kIOHIDReportTypeInput, 0, reportBuffer, length);
                CFRelease (this);
            }

            return;
        }

        failed = n == 0 || (errno != EAGAIN && errno != EINTR);
    }
    else if ((p.revents & POLLHUP) != 0)
    {
        failed = true;
    }

    if (failed && manager != nullptr)
        manager->deviceGone (this);
}
