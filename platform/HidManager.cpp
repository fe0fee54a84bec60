#include "platform/HidManager.h"

#include "platform/DeviceProperties.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <unistd.h>

namespace
{
    /** Said once per node and process, so that a user can tell "not allowed" from "not connected". */
    void reportUnopenableNode (const HidrawNode& node, int error, const std::string& refusedAdvice)
    {
        static std::set<std::string> reported;

        if (! reported.insert (node.devnode).second)
            return;

        std::fprintf (stderr, "open %s: %s\n", node.devnode.c_str(), std::strerror (error));

        if ((error == EACCES || error == EPERM) && ! refusedAdvice.empty())
            std::fprintf (stderr, "%s\n", refusedAdvice.c_str());
    }
}

cf::HidManager::HidManager() : Object (hidManagerTypeId) {}

cf::HidManager::~HidManager()
{
    close();
    CFRelease (criteria);
}

//==============================================================================
bool cf::HidManager::open()
{
    if (isOpen)
        return true;

    // Watching starts before the listing, so that no arrival in between is missed.
    source = makeNodeSource();

    if (! source->start())
    {
        source.reset();
        return false;
    }

    isOpen = true;

    for (auto& node : source->presentNodes())
        takeNode (node, false);

    return true;
}

void cf::HidManager::close()
{
    unschedule();

    for (auto* d : devices)
    {
        d->manager = nullptr;
        d->closeNode();
        CFRelease (d);
    }

    devices.clear();
    source.reset();
    isOpen = false;
}

void cf::HidManager::schedule()
{
    if (scheduled || ! isOpen)
        return;

    scheduled = true;

    if (const int changes = source->changesDescriptor(); changes >= 0)
        changesWatch.emplace (changes, [this] { handleChanges(); });
}

void cf::HidManager::unschedule()
{
    if (! scheduled)
        return;

    scheduled = false;
    changesWatch.reset();
    awaitingAccess.reset();
}

//==============================================================================
void cf::HidManager::takeNode (const HidrawNode& node, bool announce)
{
    auto props = devicePropertiesOf (node);

    if (! hasCriteria || ! meetsCriteria (props, criteria))
    {
        CFRelease (props);
        return;
    }

    if (! openedVendorId || node.vendorId != *openedVendorId)
    {
        take (node, -1, props, announce);
        return;
    }

    const int fd = source->open (node);

    if (fd < 0)
    {
        const int error = errno;

        // A controller plugged in while we run may be handed to the user a moment after its
        // node appears: its open is tried again for a while before it counts as refused.
        if (announce && NodesAwaitingAccess::mayBeGrantedSoon (error))
            nodesAwaitingAccess().add (node, error);
        else
            reportUnopenableNode (node, error, refusedAdvice);

        CFRelease (props);
        return;
    }

    take (node, fd, props, announce);
}

void cf::HidManager::take (const HidrawNode& node, int fd, CFMutableDictionaryRef props, bool announce)
{
    for (auto* d : devices)
    {
        if (d->syspath == node.syspath)
        {
            if (fd >= 0)
                ::close (fd);

            CFRelease (props);
            return;
        }
    }

    auto* device = new HidDevice (*this, node.syspath, fd, source->reportWriter(), props);
    devices.push_back (device);

    if (announce && scheduled && matchingCallback != nullptr)
        matchingCallback (matchingContext, kIOReturnSuccess, this, device);
}

NodesAwaitingAccess& cf::HidManager::nodesAwaitingAccess()
{
    if (awaitingAccess == nullptr)
        awaitingAccess = std::make_unique<NodesAwaitingAccess> (
            *source,
            [this] (const HidrawNode& node, int fd) { take (node, fd, devicePropertiesOf (node), true); },
            [this] (const HidrawNode& node, int error) { reportUnopenableNode (node, error, refusedAdvice); });

    return *awaitingAccess;
}

void cf::HidManager::handleChanges()
{
    // A callback may close and release the manager: it stays alive until the loop ends, and
    // the changes left after a close are dropped with the source.
    CFRetain (this);

    for (auto& change : source->takeChanges())
    {
        if (! isOpen)
            break;

        if (change.arrived)
            takeNode (change.node, true);
        else
            nodeRemoved (change.node.syspath);
    }

    CFRelease (this);
}

void cf::HidManager::nodeRemoved (const std::string& syspath)
{
    if (awaitingAccess != nullptr)
        awaitingAccess->remove (syspath);

    for (auto* d : devices)
    {
        if (d->syspath == syspath)
        {
            deviceGone (d);
            return;
        }
    }
}

void cf::HidManager::deviceGone (HidDevice* device)
{
    // Reached from the removal and from the node's hang-up alike; the first one counts.
    if (device->gone)
        return;

    device->gone = true;
    device->closeNode();
    devices.erase (std::find (devices.begin(), devices.end(), device));
    device->manager = nullptr;

    if (device->scheduled && device->removalCallback != nullptr)
        device->removalCallback (device->removalContext, kIOReturnSuccess, device);

    CFRelease (device);
}
