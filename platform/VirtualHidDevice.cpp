/*
 * Simulates hidraw devices inside the process. An attached device holds a SOCK_SEQPACKET socket
 * pair: its node end stands for the hidraw node, and the test drives the device end. A
 * process-wide registry keeps the attached nodes by syspath and an event queue for each listener,
 * woken through that listener's eventfd. Each listener gets its own duplicate of the node's
 * descriptor with an arrival, and the taker must close it; removals carry -1. Detach shuts the
 * node end down, so every holder of a duplicate sees a hang-up.
 */
#include "VirtualHidDevice.h"

#include "VirtualHidRegistry.h"

#include <atomic>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

//==============================================================================
namespace
{
    // Events wait here from announce until takeEvents or removeListener takes them.
    struct Listener
    {
        std::vector<VirtualHidRegistry::Event> queue;
    };

    struct Registry
    {
        std::mutex lock;
        std::map<std::string, VirtualHidDevice::Node> attached;
        std::map<int, Listener> listeners;     // by wake descriptor (an eventfd)
    };

    // A function-local static is built on first use and shared by every device and listener; one
    // mutex guards both maps.
    Registry& registry()
    {
        static Registry r;
        return r;
    }

    // Gives the lowest free descriptor, close-on-exec, or -1, which is then stored in a node as it
    // is.
    int duplicate (int fd)
    {
        return ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    }

    // The result is ignored: the eventfd stays readable while its counter is non-zero.
    void wake (int fd)
    {
        const std::uint64_t one = 1;
        const auto written = ::write (fd, &one, sizeof (one));
        (void) written;
    }
}

// Each returned node holds a fresh duplicate that the caller must close; the stored descriptor
// stays with its device.
std::vector<VirtualHidDevice::Node> VirtualHidRegistry::attachedNodes()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    std::vector<VirtualHidDevice::Node> nodes;

    for (auto& [path, node] : r.attached)
    {
        nodes.push_back (node);
        nodes.back().nodeFd = duplicate (node.nodeFd);
    }

    return nodes;
}

// Non-blocking, so the read in takeEvents returns at once when no wake is pending. A listener is
// registered only when the eventfd was made; -1 is returned otherwise.
int VirtualHidRegistry::addListener()
{
    const int fd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (fd >= 0)
    {
        auto& r = registry();
        const std::lock_guard<std::mutex> guard (r.lock);
        r.listeners[fd] = {};
    }

    return fd;
}

void VirtualHidRegistry::removeListener (int wakeFd)
{
    auto& r = registry();
    std::vector<Event> dropped;

    {
        const std::lock_guard<std::mutex> guard (r.lock);
        // operator[] creates an entry for an unknown descriptor, and erase removes it again.
        // Duplicates of queued arrivals are closed after the lock is released.
        dropped = std::move (r.listeners[wakeFd].queue);
        r.listeners.erase (wakeFd);
    }

    for (auto& e : dropped)
        if (e.node.nodeFd >= 0)
            ::close (e.node.nodeFd);

    ::close (wakeFd);
}

std::vector<VirtualHidRegistry::Event> VirtualHidRegistry::takeEvents (int wakeFd)
{
    // The counter is reset before the queue is taken. A wake from an announce in between then
    // marks events that are still to come or already taken, and none are lost.
    std::uint64_t count = 0;
    const auto drained = ::read (wakeFd, &count, sizeof (count));
    (void) drained;

    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    auto found = r.listeners.find (wakeFd);
    return found != r.listeners.end() ? std::move (found->second.queue) : std::vector<Event>();
}

// The map is updated and every listener is queued and woken under one lock, so each queue keeps
// the order of the announcements.
void VirtualHidRegistry::announce (const VirtualHidDevice::Node& node, bool arrived)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);

    if (arrived)
        r.attached[node.syspath] = node;
    else
        r.attached.erase (node.syspath);

    for (auto& [fd, listener] : r.listeners)
    {
        Event e { arrived, node };
        e.node.nodeFd = arrived ? duplicate (node.nodeFd) : -1;
        listener.queue.push_back (e);
        wake (fd);
    }
}

//==============================================================================
struct VirtualHidDevice::Impl
{
    // The atomic counter gives devices built on different threads distinct syspaths, the first
    // ending in hidraw-virtual1.
    explicit Impl (Properties p) : properties (p)
    {
        static std::atomic<int> serial { 0 };
        syspath = "/sys/devices/virtual/kpx-test/hidraw-virtual" + std::to_string (++serial);
    }

    Properties properties;
    std::string syspath;

    mutable std::mutex lock;
    int nodeEnd = -1, deviceEnd = -1;
    bool attached = false;
};

VirtualHidDevice::VirtualHidDevice (Properties properties)
    : impl (std::make_shared<Impl> (properties))
{
}

// Detaching first lets listeners learn of the removal before the ends are closed.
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
    Node node;

    {
        const std::lock_guard<std::mutex> guard (impl->lock);

        if (impl->attached)
            return;

        // Ends kept after a detach, which are shut down but open, are closed only here or in the
        // destructor.
        for (int* fd : { &impl->nodeEnd, &impl->deviceEnd })
            if (*fd >= 0)
                ::close (*fd);

        // SOCK_SEQPACKET keeps report boundaries, as a hidraw node does: one read, one report.
        int ends[2];

        // On failure the device stays detached and nothing is announced.
        if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;

        impl->nodeEnd = ends[0];
        impl->deviceEnd = ends[1];
        impl->attached = true;
        node = { impl->syspath, impl->properties, impl->nodeEnd };
    }

    // Announced after the device lock is released, so the two locks are never held together.
    VirtualHidRegistry::announce (node, true);
}

void VirtualHidDevice::detach()
{
    Node node;

    {
        const std::lock_guard<std::mutex> guard (impl->lock);

        if (! impl->attached)
            return;

        impl->attached = false;

        // Every open duplicate of the node hangs up, as a node does when its device goes.
        ::shutdown (impl->nodeEnd, SHUT_RDWR);
        node = { impl->syspath, impl->properties, -1 };
    }

    VirtualHidRegistry::announce (node, false);
}

bool VirtualHidDevice::isAttached() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    return impl->attached;
}

int VirtualHidDevice::deviceFd() const
{
    const std::lock_guard<std::mutex> guard (impl->lock);
    // -1 when detached, so sending and receiving fail at once.
    return impl->attached ? impl->deviceEnd : -1;
}

bool VirtualHidDevice::sendInputReport (const std::uint8_t* report, std::size_t length)
{
    const int fd = deviceFd();
    // Non-blocking: a full socket, a detached device or a partial send gives false.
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

    // The loop ends at the first send that fails, which is when the socket has no room left.
    while (::send (impl->nodeEnd, unread, sizeof (unread), MSG_DONTWAIT | MSG_NOSIGNAL) == (ssize_t) sizeof (unread))
    {
    }
}

std::size_t VirtualHidDevice::receiveOutputReport (std::uint8_t* buffer, std::size_t size, int timeoutMs)
{
    const int fd = deviceFd();
    pollfd p { fd, POLLIN, 0 };

    // 0 on time-out, on a poll error, or on a hang-up without data.
    if (fd < 0 || ::poll (&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0)
        return 0;

    // A report longer than size is cut to size, and the rest of that report is dropped.
    const auto n = ::recv (fd, buffer, size, 0);
    return n > 0 ? (std::size_t) n : 0;
}
