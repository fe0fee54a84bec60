#pragma once

#include <chrono>
#include <string>

/**
    Holds off sleep, shutdown and idle for as long as it lives: a "block" lock of logind
    (org.freedesktop.login1.Manager.Inhibit on the system bus), which lasts while the descriptor
    that logind hands out stays open.

    Where the system bus or logind does not answer in time (a container, a build machine), or
    refuses, no lock is held: one line on the standard error stream says what failed, and the
    caller goes on without it.
*/
class SleepInhibitor
{
public:
    /** Asks logind for the lock and waits no longer than timeout for its answer, connecting to
        the bus included. who names the program and why gives the reason, as the system shows
        them to a user who tries to suspend or shut down. */
    SleepInhibitor (const std::string& who, const std::string& why, std::chrono::milliseconds timeout);

    /** Lets go of the lock. */
    ~SleepInhibitor();

    /** Whether logind granted the lock. */
    bool isHeld() const noexcept { return m_lockFd >= 0; }

private:
    int m_lockFd = -1;

    SleepInhibitor (const SleepInhibitor&) = delete;
    SleepInhibitor& operator= (const SleepInhibitor&) = delete;
};
