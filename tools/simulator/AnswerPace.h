#pragma once

#include <chrono>

/**
    When a simulated device answers: at the request's arrival plus a fixed delay.

    The wait ends at an absolute time on the monotonic clock, on a thread whose timer slack is the
    kernel's finest. A relative sleep under the default slack of 50 µs wakes late by that much and
    more on every answer, and starts only after the device's own work on the request. This way
    1 ms means 1 ms, as on the USB bus that the delay stands for.
*/
class AnswerPace
{
public:
    using Clock = std::chrono::steady_clock;

    explicit AnswerPace (int delayMs);

    /** Gives the calling thread the finest timer slack, so that its waits end when they are due;
        call it on the answering thread, as the slack belongs to a thread. */
    static void sharpenTimerOfThisThread();

    /** Waits until the answer to a request that arrived at the given time is due. */
    void waitForAnswerTime (Clock::time_point arrival) const;

private:
    Clock::duration delay;
};
