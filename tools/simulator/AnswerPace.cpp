#include "tools/simulator/AnswerPace.h"

#include <cerrno>
#include <sys/prctl.h>
#include <time.h>

AnswerPace::AnswerPace (int delayMs)
    : delay (std::chrono::milliseconds (delayMs))
{
}

void AnswerPace::sharpenTimerOfThisThread()
{
    // 1 ns, the least the kernel takes; 0 would give the thread the process's default back.
    ::prctl (PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void AnswerPace::waitForAnswerTime (Clock::time_point arrival) const
{
    if (delay == Clock::duration::zero())
        return;

    // The steady clock is CLOCK_MONOTONIC, so its time points are that clock's absolute times.
    const auto due = std::chrono::duration_cast<std::chrono::nanoseconds> ((arrival + delay).time_since_epoch());
    timespec deadline {};
    deadline.tv_sec = (time_t) (due.count() / 1000000000);
    deadline.tv_nsec = (long) (due.count() % 1000000000);

    while (::clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {
    }
}
