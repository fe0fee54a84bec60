#pragma once

#include "platform/IOHIDManager.h"
#include "platform/LoopWatch.h"
#include "platform/NodeHandle.h"

#include <optional>
#include <string>

namespace cf
{
    /**
        One listed device: its properties, and its node when the manager opened it. Input
        reports are read from the node on the message thread; output reports go out through the
        node's writer.
    */
    class HidDevice final : public Object
    {
    public:
        /** Takes over fd (-1 for a node not opened) and the properties' reference. */
        HidDevice (HidManager& manager, const std::string& syspath, int fd, NodeSource::WriteReport writeReport,
                   CFMutableDictionaryRef properties);
        ~HidDevice() override;

        /** Reads the node's input reports from the message thread's event loop, once it is open. */
        void startWatching();
        void stopWatching();

        /** Lets go of the node: no report is read or written from now on. */
        void closeNode();

        HidManager* manager; ///< null once the manager let go of the device
        const std::string syspath;
        const CFMutableDictionaryRef properties;
        const std::shared_ptr<NodeHandle> io; ///< shared with a report being written
        const bool nodeOpened;                ///< false for a device listed without opening its node

        IOHIDCallback removalCallback = nullptr;
        void* removalContext = nullptr;
        UInt8* reportBuffer = nullptr;
        CFIndex reportBufferSize = 0;
        IOHIDReportCallback reportCallback = nullptr;
        void* reportContext = nullptr;
        bool scheduled = false;
        bool gone = false;

        /** The longest input or output report. */
        static constexpr CFIndex maximumReport = 64;

    private:
        void readReport (int fd);

        std::optional<LoopWatch> watch; ///< the node, while scheduled
    };
}
