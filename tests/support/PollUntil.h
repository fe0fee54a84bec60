#pragma once

#include <chrono>
#include <functional>
#include <thread>

/** Asks done() every pollMs until it holds; false if it did not within timeoutMs. For what no
    event announces: a bus name's owner, a window's title, a thread's name. */
inline bool pollUntil (const std::function<bool()>& done, int timeoutMs, int pollMs = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
    }

    return true;
}
