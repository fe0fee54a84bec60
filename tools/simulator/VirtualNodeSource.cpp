/*
 * Keeps one process-wide registry of attached virtual nodes, and for every started source a queue
 * of arrivals and removals plus an eventfd that signals it. Devices announce changes from any
 * thread. Each source lists the registry, drains its eventfd and swaps out its queue, and opens a
 * node by duplicating the device's node descriptor. A static object installs this source as the
 * node source during static initialisation.
 */
#include "tools/simulator/VirtualNodeSource.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace
{
    struct Attached
    {
        HidrawNode node;
        int nodeFd;
    };

    /** The attached devices, and the changes queued for each started source. */
    struct Registry
    {
        std::mutex lock;
        std::map<std::string, Attached> attached;
        std::map<int, std::vector<NodeSource::Change>> queues; // by the source's wake descriptor
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    /** Queues the change for every started source; the registry is locked. */
    void queueForEverySource (Registry& r, const NodeSource::Change& change)
    {
        for (auto& [wakeFd, queue] : r.queues)
        {
            queue.push_back (change);
            const std::uint64_t one = 1;
            // Adding 1 to the eventfd's counter makes it readable; several changes before a read
            // just raise the count.
            const auto written = ::write (wakeFd, &one, sizeof (one));
            (void) written;
        }
    }

    ssize_t sendReport (int fd, const void* bytes, std::size_t length)
    {
        return ::send (fd, bytes, length, MSG_NOSIGNAL);
    }

    /** Puts the virtual devices in the place of udev's nodes before main runs. */
    struct UseVirtualNodes
    {
        UseVirtualNodes()
        {
            useNodeSource ([] { return std::make_unique<VirtualNodeSource>(); });
        }
    } useVirtualNodes;
}

//==============================================================================
VirtualNodeSource::~VirtualNodeSource()
{
    // A source whose start failed or never ran has no queue to unregister.
    if (wakeFd < 0)
        return;

    {
        auto& r = registry();
        const std::lock_guard<std::mutex> guard (r.lock);
        r.queues.erase (wakeFd);
    }

    ::close (wakeFd);
}

bool VirtualNodeSource::start()
{
    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (wakeFd < 0)
        return false;

    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    // Only sources registered here receive changes; anything attached earlier is found through
    // presentNodes.
    r.queues[wakeFd] = {};
    return true;
}

std::vector<HidrawNode> VirtualNodeSource::presentNodes()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    std::vector<HidrawNode> nodes;

    for (auto& [syspath, a] : r.attached)
        nodes.push_back (a.node);

    return nodes;
}

int VirtualNodeSource::changesDescriptor() const
{
    return wakeFd;
}

std::vector<NodeSource::Change> VirtualNodeSource::takeChanges()
{
    std::uint64_t count = 0;
    // In the eventfd's default mode one read resets its counter to zero, and with EFD_NONBLOCK a
    // read with nothing pending fails at once instead of blocking.
    const auto drained = ::read (wakeFd, &count, sizeof (count));
    (void) drained;

    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    // Draining comes before locking. A change queued in between is therefore taken now and leaves
    // a wake that later yields an empty list, never a queued change without a wake.
    return std::exchange (r.queues[wakeFd], {});
}

int VirtualNodeSource::open (const HidrawNode& node)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    const auto found = r.attached.find (node.syspath);

    if (found == r.attached.end())
    {
        errno = ENODEV;
        return -1;
    }

    // The duplicate shares the one socket with nodeFd, so the device's later shutdown hangs it up
    // too.
    return ::fcntl (found->second.nodeFd, F_DUPFD_CLOEXEC, 0);
}

NodeSource::WriteReport VirtualNodeSource::reportWriter() const
{
    return sendReport;
}

//==============================================================================
void VirtualNodeSource::announceArrival (const HidrawNode& node, int nodeFd)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.attached[node.syspath] = { node, nodeFd };
    queueForEverySource (r, { true, node });
}

void VirtualNodeSource::announceRemoval (const std::string& syspath)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> guard (r.lock);
    r.attached.erase (syspath);

    // A removal carries only the syspath; the node's other fields keep their defaults.
    HidrawNode gone;
    gone.syspath = syspath;
    queueForEverySource (r, { false, gone });
}
