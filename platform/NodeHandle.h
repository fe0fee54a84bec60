#pragma once

#include "platform/NodeSource.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

/**
    One open node: the owner of its descriptor, which the message thread reads and watches, and
    the writer of its output reports, from a thread of its own, so that whoever sends a report
    waits no longer than it chooses.

    A write to a hidraw node is synchronous in the kernel whatever O_NONBLOCK says: usbhid waits
    up to 5 s (USB_CTRL_SET_TIMEOUT) for a device that does not take the report, and only
    unplugging ends that wait early. A sender that must stay free to stop, such as the update
    worker, which the quit path stops within 5 s, hands the report over and gives up at its
    deadline; the write then finishes or fails alone, and the next report waits for it within
    its own deadline. A sender that learns from the device's answer whether its report went out
    need not wait for the write at all: it hands the report over and goes on. A node opened not blocking that has no room (a pseudo-terminal) is waited
    on for a while, then the write fails.

    A report is at most the report number and 64 bytes; it is handed over in a buffer of that
    size, not copied onto the heap. The descriptor is closed once the handle is closed and no
    write is under way. Its thread starts with the first report.
    Any thread may write; close and the destructor return at once, whatever a write under way
    does.
*/
class NodeHandle
{
public:
    /** Takes over the open descriptor, or -1 for a node that is not open; each report goes to
        the node in one call of writeReport. */
    NodeHandle (int fd, NodeSource::WriteReport writeReport);

    /** Closes the handle. */
    ~NodeHandle();

    enum class Outcome
    {
        written,    ///< the whole report went out in one write
        handedOver, ///< the writer has it and writes it alone; nobody waits for its end
        failed,     ///< the node refused it
        timedOut,   ///< not written within the time given; a write under way goes on alone
        closed      ///< the handle was closed
    };

    /** How long a sender waits: for its report's write to end, or only until the writer has it. */
    enum class Wait
    {
        untilWritten,
        untilHandedOver
    };

    /** The longest report: the report number, then 64 bytes. */
    static constexpr std::size_t maximumLength = 65;

    /** Writes the bytes as one report in one call, waiting up to timeout for it to be done, or
        with Wait::untilHandedOver only for the writer to be free to take it; a report longer than
        maximumLength fails. */
    Outcome write (const std::uint8_t* bytes, std::size_t length, std::chrono::milliseconds timeout,
                   Wait wait = Wait::untilWritten);

    /** How long a write waits for room on a node that has none. */
    static constexpr std::chrono::milliseconds roomTimeout { 300 };

    /** The descriptor for reading and watching, or -1 once the handle is closed. */
    int descriptor() const;

    /** No report is written from now on. The descriptor is closed once no write is under way:
        at once, or when the write under way ends. */
    void close();

private:
    struct Shared;

    static void serve (std::shared_ptr<Shared> shared);

    const std::shared_ptr<Shared> shared;
    std::thread thread; ///< guarded by the shared lock

    NodeHandle (const NodeHandle&) = delete;
    NodeHandle& operator= (const NodeHandle&) = delete;
};
