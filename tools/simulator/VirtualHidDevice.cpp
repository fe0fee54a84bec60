/*
 * Gives each virtual device its own hidraw-like node and a socket pair: one end is announced as
 * the node, and the device side reads and writes the other. All state sits in Impl under one
 * mutex. Announcements to VirtualNodeSource are made only after that mutex is released, so the
 * device's lock is never held while the registry's is taken. Detaching only shuts the node down;
 * both descriptors stay open until the next attach or the destructor.
 */
#include "tools/simulator/VirtualHidDevice.h"

#include "tools/simulator/VirtualNodeSource.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

//==============================================================================
struct VirtualHidDevice::Impl
{
    explicit Impl (Properties p)
    {
        // Shared by every device in the process, so names never repeat: the first device made is
        // hidraw-virtual1 and the second hidraw-virtual2, even when they are made on different
        // threads.
        static std::atomic<int> serial { 0 };
        const auto name = "hidraw-virtual" + std::to_string (++serial);
        node = { name, "/sys/devices/virtual/kpx-test/" + name, p.vendorId, p.productId, p.versionNumber, p.locationId };
    }

    HidrawNode node;

    mutable std::mutex lock;
    int nodeEnd = -1, deviceEnd = -1;
    bool attached = false;
};

VirtualHidDevice::VirtualHidDevice (Properties properties)
    : impl (std::make_shared<Impl> (properties))
{
}

VirtualHidDevice::~VirtualHidDevice()
{
    detach();

    const std::lock_guard<std::mutex> guard (impl->lock);

    for (int* fd : { &impl->nodeEnd, &impl->deviceEnd })
        if (*fd >= 0)
            ::close (*fd);
}

void VirtualHidDevice::attach()
{
    int nodeEnd = -1;

    {
        const std::lock_guard<std::mutex> guard (impl->lock);

        if (impl->attached)
            return;

        for (int* fd : { &impl->nodeEnd, &impl->deviceEnd })
            if (*fd >= 0)
                ::close (*fd);

        // SOCK_SEQPACKET keeps report boundaries, as a hidraw node does: one read, one report.
        int ends[2];

        if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;

        impl->nodeEnd = ends[0];
        impl->deviceEnd = ends[1];
        impl->attached = true;
        nodeEnd = impl->nodeEnd;
    }

    VirtualNodeSource::announceArrival (impl->node, nodeEnd);
}

void VirtualHidDevice::detach()
{
    {
        const std::lock_guard<std::mutex> guard (impl->lock);

        if (! impl->attached)
            return;

        impl->attached = false;

        // Every open duplicate of the node hangs up, as a node does when its device goes.
        ::shutdown (impl->nodeEnd, SHUT_RDWR);
    }

    VirtualNodeSource::announceRemoval (impl->node.syspath);
}

bool VirtualHidDevice::isAttached() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    return impl->attached;
}

int VirtualHidDevice::deviceFd() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    return impl->attached ? impl->deviceEnd : -1;
}

bool VirtualHidDevice::sendInputReport (const std::uint8_t* report, std::size_t length)
{
    const int fd = deviceFd();
    // MSG_DONTWAIT makes a full wire fail at once instead of blocking, and a short count is
    // treated as a failure too.
    return fd >= 0 && ::send (fd, report, length, MSG_NOSIGNAL | MSG_DONTWAIT) == (ssize_t) length;
}

void VirtualHidDevice::stopTakingOutputReports()
{
    const std::lock_guard<std::mutex> guard (impl->lock);

    if (! impl->attached)
        return;

    // Reports that nobody reads, sent on the node's own end until there is no room: the node is
    // one socket, so every duplicate of it then finds the wire full.
    const std::uint8_t unread[65] {};

    // Each send adds one 65-byte zeroed report to the node end's outgoing queue; the loop ends at
    // the first send that cannot go through without waiting.
    while (::send (impl->nodeEnd, unread, sizeof (unread), MSG_DONTWAIT | MSG_NOSIGNAL) == (ssize_t) sizeof (unread))
    {
    }
}

std::size_t VirtualHidDevice::receiveOutputReport (std::uint8_t* buffer, std::size_t size, int timeoutMs)
{
    const int fd = deviceFd();
    pollfd p { fd, POLLIN, 0 };

    // A negative fd means detached. A poll time-out, or an event without POLLIN such as a bare
    // hang-up, also yields 0.
    if (fd < 0 || ::poll (&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0)
        return 0;

    const auto n = ::recv (fd, buffer, size, 0);
    return n > 0 ? (std::size_t) n : 0;
}
