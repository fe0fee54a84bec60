#pragma once

#include "platform/LoopWatch.h"
#include "platform/NodeSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/**
    Hidraw nodes that arrived before the user was given access to them. udev announces a new
    node as soon as it exists, and the seat's access may be applied a moment later: an open
    refused with EACCES or EPERM then is tried again, every tenth of a second, for up to
    two seconds.

    The tries run from a timer descriptor on the message thread's event loop, so the loop goes
    on meanwhile. Message thread only.
*/
class NodesAwaitingAccess
{
public:
    /** Called with a node that opened, and its descriptor, which the callee then owns. */
    using Opened = std::function<void (const HidrawNode&, int fd)>;

    /** Called once with a node whose time ran out, and the error of its last open. */
    using GaveUp = std::function<void (const HidrawNode&, int error)>;

    /** Opens the nodes through source, which must outlive this. */
    NodesAwaitingAccess (NodeSource& source, Opened onOpened, GaveUp onGaveUp);
    ~NodesAwaitingAccess();

    /** Whether an open that failed with this error may succeed once the seat's access comes. */
    static bool mayBeGrantedSoon (int error) noexcept;

    /** Starts trying again a node whose open failed with error; a node already waiting keeps
        its time. */
    void add (const HidrawNode& node, int error);

    /** Stops trying a node that went away meanwhile. */
    void remove (const std::string& syspath);

    static constexpr std::chrono::milliseconds retryInterval { 100 };
    static constexpr std::chrono::milliseconds patience { 2000 };

private:
    struct Waiting
    {
        HidrawNode node;
        std::chrono::steady_clock::time_point giveUpAt;
    };

    void tryAgain();
    void setTimer (bool running);

    NodeSource& source;
    Opened opened;
    GaveUp gaveUp;
    std::vector<Waiting> waiting;
    int timerFd = -1;
    std::optional<LoopWatch> timerWatch;
    std::shared_ptr<bool> alive; ///< lets the tries, after a callback of theirs, see whether this has gone

    NodesAwaitingAccess (const NodesAwaitingAccess&) = delete;
    NodesAwaitingAccess& operator= (const NodesAwaitingAccess&) = delete;
};
