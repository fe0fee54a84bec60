#pragma once

#include "platform/NodeSource.h"

/**
    The virtual HID devices attached in this process, as a node source: a HID manager lists,
    opens and watches them exactly like hidraw nodes. Each node is one end of a socket pair that
    keeps report boundaries, written with send(), so that a device that hung up gives an error
    and no SIGPIPE.

    A program that links the virtual devices takes its nodes from them alone: the source is put
    in place of udev's before main, and no device of the machine reaches its managers.
*/
class VirtualNodeSource final : public NodeSource
{
public:
    VirtualNodeSource() = default;
    ~VirtualNodeSource() override;

    bool start() override;
    std::vector<HidrawNode> presentNodes() override;
    int changesDescriptor() const override;
    std::vector<Change> takeChanges() override;
    int open (const HidrawNode& node) override;
    WriteReport reportWriter() const override;

    //==============================================================================
    /** Tells every source that the node arrived; nodeFd is its end, which stays the device's and
        is duplicated for each open. Callable from any thread. */
    static void announceArrival (const HidrawNode& node, int nodeFd);

    /** Tells every source that the node went. Callable from any thread. */
    static void announceRemoval (const std::string& syspath);

private:
    int wakeFd = -1; ///< an eventfd, readable while changes wait

    VirtualNodeSource (const VirtualNodeSource&) = delete;
    VirtualNodeSource& operator= (const VirtualNodeSource&) = delete;
};
