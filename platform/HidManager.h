#pragma once

#include "platform/HidDevice.h"
#include "platform/LoopWatch.h"
#include "platform/NodesAwaitingAccess.h"
#include "platform/NodeSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cf
{
    /**
        The devices of a node source that meet the criteria, from the opening of the manager to
        its closing: the present ones, those that arrive, and the removal of each. Only the nodes
        of the vendor it is told to open are opened; another device is listed from what the
        source says of it, and its node is left alone. Message thread only.
    */
    class HidManager final : public Object
    {
    public:
        HidManager();
        ~HidManager() override;

        bool open();
        void close();
        void schedule();
        void unschedule();

        /** Lets go of a device that went: from a removal, or from its node's hang-up. */
        void deviceGone (HidDevice* device);

        bool hasCriteria = false;
        CFArrayRef criteria = nullptr;
        std::optional<std::int64_t> openedVendorId; ///< the vendor whose nodes are opened; none when unset
        std::string refusedAdvice;                  ///< said when such a node may not be opened for want of access
        bool isOpen = false;
        bool scheduled = false;
        std::vector<HidDevice*> devices; // each holds the manager's reference

        IOHIDDeviceCallback matchingCallback = nullptr;
        void* matchingContext = nullptr;

    private:
        void takeNode (const HidrawNode& node, bool announce);
        void take (const HidrawNode& node, int fd, CFMutableDictionaryRef props, bool announce);
        NodesAwaitingAccess& nodesAwaitingAccess();
        void handleChanges();
        void nodeRemoved (const std::string& syspath);

        std::unique_ptr<NodeSource> source;                  ///< while open
        std::optional<LoopWatch> changesWatch;               ///< the source's arrivals and removals, while scheduled
        std::unique_ptr<NodesAwaitingAccess> awaitingAccess; ///< while scheduled, made when first needed
    };
}
