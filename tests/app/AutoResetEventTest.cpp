#include "app/AutoResetEvent.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace
{
    constexpr int generousMs = 10000;

    TEST (AutoResetEvent, ASignalGivenBeforeTheWaitIsTakenByOneWaitOnly)
    {
        AutoResetEvent event;

        event.signal();
        event.signal();

        EXPECT_TRUE (event.wait (0));
        EXPECT_FALSE (event.wait (0)) << "two signals before a wait are one signal";
    }

    TEST (AutoResetEvent, ResetTakesBackASignalNoWaitHasTaken)
    {
        AutoResetEvent event;

        event.signal();
        event.reset();

        EXPECT_FALSE (event.wait (20));
    }

    TEST (AutoResetEvent, WakesAWaiterThatWaitsWithoutLimit)
    {
        // Shared with the waiter, which is left behind asleep if the wake-up never comes.
        auto event = std::make_shared<AutoResetEvent>();
        std::promise<bool> outcome;
        auto woken = outcome.get_future();

        std::thread ([event, outcome = std::move (outcome)]() mutable { outcome.set_value (event->wait (-1)); }).detach();

        // Most likely asleep by now; a signal that comes first must be taken all the same.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        event->signal();

        ASSERT_EQ (woken.wait_for (std::chrono::milliseconds (generousMs)), std::future_status::ready);
        EXPECT_TRUE (woken.get());
    }

    // Request and answer, as the worker and the message thread pass them: not one wake-up lost.
    TEST (AutoResetEvent, PassesEveryTurnOfAHandOffBetweenTwoThreads)
    {
        constexpr int turns = 20000;
        AutoResetEvent request, answer;

        std::thread device ([&] {
            for (int i = 0; i < turns && request.wait (generousMs); ++i)
                answer.signal();
        });

        int answered = 0;

        for (int i = 0; i < turns; ++i)
        {
            request.signal();

            if (! answer.wait (generousMs))
                break;

            ++answered;
        }

        device.join();
        EXPECT_EQ (answered, turns);
    }
}
