#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/** What the system says of one hidraw node, known without opening the node. */
struct HidrawNode
{
    std::string devnode; ///< /dev/hidrawN
    std::string syspath; ///< the node's identity, by which its removal is told
    std::optional<std::int64_t> vendorId, productId, versionNumber, locationId;
};

/**
    Where the HID manager's nodes come from: the nodes present, their arrivals and removals, how
    one is opened and how a report is written to it. The program's nodes come from udev; a test
    may put nodes of its own in their place (useNodeSource).

    A source is made, started and asked on the message thread.
*/
class NodeSource
{
public:
    virtual ~NodeSource() = default;

    /** One arrival or removal; of a removed node only the syspath is known. */
    struct Change
    {
        bool arrived;
        HidrawNode node;
    };

    /** Writes one report to an open node in one call: the bytes written, or -1 with errno set.
        A plain function, as a write under way may outlast the source. */
    using WriteReport = ssize_t (*) (int fd, const void* bytes, std::size_t length);

    /** Starts watching for changes; false when the source cannot be used at all. */
    virtual bool start() = 0;

    /** The nodes present now. Called after start, so that no arrival in between is missed. */
    virtual std::vector<HidrawNode> presentNodes() = 0;

    /** A descriptor that becomes readable when a change waits, or -1 when changes cannot be
        watched. */
    virtual int changesDescriptor() const = 0;

    /** The changes that wait, in order; possibly none. */
    virtual std::vector<Change> takeChanges() = 0;

    /** Opens the node for reading and writing reports: the descriptor, or -1 with errno set. */
    virtual int open (const HidrawNode& node) = 0;

    /** How reports are written to the nodes this source opens. */
    virtual WriteReport reportWriter() const = 0;

    using Factory = std::function<std::unique_ptr<NodeSource>()>;
};

/** Managers opened from now on take their nodes from sources that factory makes. Until then,
    and after a null factory, they take them from udev. */
void useNodeSource (NodeSource::Factory factory);

/** A source for a manager being opened. */
std::unique_ptr<NodeSource> makeNodeSource();
