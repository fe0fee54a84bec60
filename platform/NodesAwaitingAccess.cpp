/*
 * Tries again to open nodes that were refused for want of access, on a periodic monotonic timerfd
 * watched by the message loop. add queues each syspath once, with its own time to give up. Each
 * tick tries every waiting node and keeps only those still refused for access before their
 * deadline. It then reports the rest through opened or gaveUp. A shared alive flag makes
 * descriptors opened after destruction be closed instead of handed on.
 */
#include "platform/NodesAwaitingAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

NodesAwaitingAccess::NodesAwaitingAccess (NodeSource& nodeSource, Opened onOpened, GaveUp onGaveUp)
    : source (nodeSource),
      opened (std::move (onOpened)),
      gaveUp (std::move (onGaveUp)),
      timerFd (::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      alive (std::make_shared<bool> (true))
{
    // When timerfd_create fails, no watch is made, and add gives each node up at once.
    if (timerFd >= 0)
        timerWatch.emplace (timerFd, [this] { tryAgain(); });
}

NodesAwaitingAccess::~NodesAwaitingAccess()
{
    *alive = false;
    // The watch is stopped before the descriptor closes, so the loop never watches a closed or
    // reused number.
    timerWatch.reset();

    if (timerFd >= 0)
        ::close (timerFd);
}

bool NodesAwaitingAccess::mayBeGrantedSoon (int error) noexcept
{
    return error == EACCES || error == EPERM;
}

void NodesAwaitingAccess::add (const HidrawNode& node, int error)
{
    // Without a timer there is no trying again: the node is given up at once.
    if (timerFd < 0)
    {
        gaveUp (node, error);
        return;
    }

    // A node that is already waiting keeps its first deadline.
    for (auto& w : waiting)
        if (w.node.syspath == node.syspath)
            return;

    waiting.push_back ({ node, std::chrono::steady_clock::now() + patience });
    setTimer (true);
}

void NodesAwaitingAccess::remove (const std::string& syspath)
{
    waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [&] (const Waiting& w) { return w.node.syspath == syspath; }),
                   waiting.end());
    setTimer (! waiting.empty());
}

void NodesAwaitingAccess::tryAgain()
{
    std::uint64_t expirations = 0;
    // Draining the expiration count makes the non-blocking descriptor unreadable again; otherwise
    // the loop would call this on every pass.
    const auto drained = ::read (timerFd, &expirations, sizeof (expirations));
    (void) drained;

    struct Outcome
    {
        HidrawNode node;
        int fd, error;
    };

    std::vector<Outcome> outcomes;
    const auto now = std::chrono::steady_clock::now();

    for (auto w = waiting.begin(); w != waiting.end();)
    {
        const int fd = source.open (w->node);
        const int error = fd < 0 ? errno : 0;

        // For example, EACCES before giveUpAt stays in the list, while a success, ENOENT, or
        // EACCES after the deadline moves to outcomes.
        if (fd < 0 && mayBeGrantedSoon (error) && now < w->giveUpAt)
        {
            ++w;
            continue;
        }

        outcomes.push_back ({ w->node, fd, error });
        w = waiting.erase (w);
    }

    setTimer (! waiting.empty());

    // The callbacks run once the list is settled: whatever they do, this may be gone after one.
    const auto stillHere = alive;

    for (auto& o : outcomes)
    {
        // Once the object is gone, the descriptors still opened are closed rather than handed to
        // callbacks that no longer exist.
        if (! *stillHere)
        {
            if (o.fd >= 0)
                ::close (o.fd);
        }
        else if (o.fd >= 0)
        {
            opened (o.node, o.fd);
        }
        else
        {
            gaveUp (o.node, o.error);
        }
    }
}

void NodesAwaitingAccess::setTimer (bool running)
{
    if (timerFd < 0)
        return;

    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds> (retryInterval).count();
    itimerspec timing {};

    if (running)
    {
        // Only tv_nsec is set, so retryInterval must stay below one second. An all-zero itimerspec
        // disarms the timer.
        timing.it_interval.tv_nsec = (long) interval;
        timing.it_value.tv_nsec = (long) interval;
    }

    ::timerfd_settime (timerFd, 0, &timing, nullptr);
}
