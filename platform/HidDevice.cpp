#include "platform/HidDevice.h"

#include "platform/HidManager.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace
{
    /** Some kernels do not tell a disconnect through a read that finds nothing; a poll does. */
    bool hungUp (int fd)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
}

cf::HidDevice::HidDevice (HidManager& m, const std::string& path, int fd, NodeSource::WriteReport writeReport,
                          CFMutableDictionaryRef props)
    : Object (hidDeviceTypeId), manager (&m), syspath (path), properties (props),
      io (std::make_shared<NodeHandle> (fd, writeReport)), nodeOpened (fd >= 0)
{
}

cf::HidDevice::~HidDevice()
{
    closeNode();
    CFRelease (properties);
}

void cf::HidDevice::startWatching()
{
    const int fd = io->descriptor();

    if (watch || fd < 0)
        return;

    // Any event on the node, hang-up and error included, comes here. The node stays open while
    // it is watched: closing stops the watch first.
    watch.emplace (fd, [this, fd] { readReport (fd); });
}

void cf::HidDevice::stopWatching()
{
    watch.reset();
}

void cf::HidDevice::closeNode()
{
    stopWatching();
    io->close();
}

void cf::HidDevice::readReport (int fd)
{
    // The loop has seen an event on the node, so the read does not wait even on a node opened
    // blocking. A node without numbered reports gives one whole report per read, from byte 0;
    // a second report waiting brings the loop back at once.
    UInt8 report[maximumReport];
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

    if (n < 0 && (errno == EAGAIN || errno == EINTR) && ! hungUp (fd))
        return;

    if (manager != nullptr)
        manager->deviceGone (this);
}
