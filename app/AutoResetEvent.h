#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

//==============================================================================
/** A signal that one thread waits for and another gives, taken by the wait that sees it.

    juce::WaitableEvent wakes its waiter while it still holds its lock, so a waiter that runs at
    once meets the lock held, sleeps again and must be woken a second time: a switch more for
    each answer that wakes the worker that fast. Here the waiter is woken after the lock is
    released.

    The waiter may return before the wake-up goes out: the event must outlive every signal().
*/
class AutoResetEvent
{
public:
    /** Waits until signalled, or for at most timeoutMs (none when negative); true when
        signalled, and the signal is then taken. */
    bool wait (int timeoutMs)
    {
        std::unique_lock<std::mutex> lk (lock);
        auto isSignalled = [this] { return signalled; };

        if (timeoutMs < 0)
            given.wait (lk, isSignalled);
        else if (! given.wait_for (lk, std::chrono::milliseconds (timeoutMs), isSignalled))
            return false;

        signalled = false;
        return true;
    }

    /** Wakes the waiter, or the next wait when none is waiting now. */
    void signal()
    {
        {
            const std::lock_guard<std::mutex> lk (lock);
            signalled = true;
        }

        given.notify_one();
    }

    /** Takes back a signal that no wait has taken. */
    void reset()
    {
        const std::lock_guard<std::mutex> lk (lock);
        signalled = false;
    }

private:
    std::mutex lock;
    std::condition_variable given;
    bool signalled = false;
};
