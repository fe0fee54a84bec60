#include "platform/NodeHandle.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** One write of the whole report, waiting for room for a while on a node opened not
        blocking. */
    NodeHandle::Outcome writeWhole (int fd, NodeSource::WriteReport writeReport, const std::uint8_t* bytes, std::size_t length)
    {
        const auto deadline = Clock::now() + NodeHandle::roomTimeout;

        for (;;)
        {
            const auto n = writeReport (fd, bytes, length);

            if (n == (ssize_t) length)
                return NodeHandle::Outcome::written;

            if (n < 0 && errno == EINTR)
                continue;

            if (n >= 0 || errno != EAGAIN)
                return NodeHandle::Outcome::failed;

            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            pollfd p { fd, POLLOUT, 0 };

            if (left <= 0 || ::poll (&p, 1, (int) left) <= 0)
                return NodeHandle::Outcome::timedOut;

            if ((p.revents & POLLOUT) == 0)
                return NodeHandle::Outcome::failed;
        }
    }
}

//==============================================================================
struct NodeHandle::Shared
{
    std::mutex lock;
    std::condition_variable reportHandedOver; ///< the thread waits here for a report or the close
    std::condition_variable writeEnded;       ///< senders wait here for a write to end or the close

    int fd = -1;
    NodeSource::WriteReport writeReport = nullptr;
    bool closed = false;
    bool writing = false; ///< the thread is inside a write

    std::array<std::uint8_t, maximumLength> report {}; ///< handed over, not yet taken up by the thread
    std::size_t reportLength = 0;
    bool reportWaiting = false;

    std::uint64_t writesEnded = 0;
    Outcome lastOutcome = Outcome::failed;
};

NodeHandle::NodeHandle (int fd, NodeSource::WriteReport writeReport)
    : shared (std::make_shared<Shared>())
{
    shared->fd = fd;
    shared->writeReport = writeReport;
}

NodeHandle::~NodeHandle()
{
    close();
}

int NodeHandle::descriptor() const
{
    const std::lock_guard<std::mutex> guard (shared->lock);
    return shared->closed ? -1 : shared->fd;
}

NodeHandle::Outcome NodeHandle::write (const std::uint8_t* bytes, std::size_t length, std::chrono::milliseconds timeout, Wait wait)
{
    const auto deadline = Clock::now() + timeout;
    std::unique_lock<std::mutex> lk (shared->lock);

    if (shared->closed)
        return Outcome::closed;

    if (length > maximumLength)
        return Outcome::failed;

    if (! thread.joinable())
        thread = std::thread (serve, shared);

    // A report that an earlier sender gave up on may still be going out.
    auto idle = [this] { return shared->closed || (! shared->writing && ! shared->reportWaiting); };

    if (! shared->writeEnded.wait_until (lk, deadline, idle))
        return Outcome::timedOut;

    if (shared->closed)
        return Outcome::closed;

    std::copy (bytes, bytes + length, shared->report.begin());
    shared->reportLength = length;
    shared->reportWaiting = true;
    const auto ticket = shared->writesEnded + 1;

    // Woken with the lock free, the thread does not meet it held and sleep again at once.
    lk.unlock();
    shared->reportHandedOver.notify_one();

    if (wait == Wait::untilHandedOver)
        return Outcome::handedOver;

    lk.lock();

    auto ended = [this, ticket] { return shared->closed || shared->writesEnded >= ticket; };

    if (shared->writeEnded.wait_until (lk, deadline, ended) && shared->writesEnded >= ticket)
        return shared->lastOutcome;

    // Not yet taken up: withdrawn. Under way: it goes on alone, and nobody waits for it.
    shared->reportWaiting = false;
    return shared->closed ? Outcome::closed : Outcome::timedOut;
}

void NodeHandle::close()
{
    std::thread ending;
    bool writing = false;

    {
        const std::lock_guard<std::mutex> guard (shared->lock);

        if (shared->closed)
            return;

        shared->closed = true;
        writing = shared->writing;
        ending = std::move (thread);
        shared->reportHandedOver.notify_all();
        shared->writeEnded.notify_all();

        // Without a thread the descriptor is closed here; else the thread closes it as it ends.
        if (! ending.joinable() && shared->fd >= 0)
        {
            ::close (shared->fd);
            shared->fd = -1;
        }
    }

    // A thread between writes ends at once; one inside a write ends when the write does, which
    // nobody waits for.
    if (writing)
        ending.detach();
    else if (ending.joinable())
        ending.join();
}

void NodeHandle::serve (std::shared_ptr<Shared> s)
{
    // Named for what it does: it would otherwise carry the name of the thread that started it.
    ::pthread_setname_np (::pthread_self(), "HID writer");

    std::unique_lock<std::mutex> lk (s->lock);

    for (;;)
    {
        s->reportHandedOver.wait (lk, [&] { return s->closed || s->reportWaiting; });

        if (s->closed)
            break;

        // The buffer stays as it is while the thread writes: no report is handed over until
        // the write under way has ended.
        const int fd = s->fd;
        const auto length = s->reportLength;
        s->reportWaiting = false;
        s->writing = true;

        lk.unlock();
        const auto outcome = writeWhole (fd, s->writeReport, s->report.data(), length);
        lk.lock();

        s->writing = false;
        s->lastOutcome = outcome;
        ++s->writesEnded;

        // The sender is woken with the lock free, as above.
        lk.unlock();
        s->writeEnded.notify_all();
        lk.lock();
    }

    ::close (s->fd);
    s->fd = -1;
}
