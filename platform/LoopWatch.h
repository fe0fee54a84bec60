#pragma once

#include <functional>
#include <memory>

/**
    A descriptor that the message thread's event loop (juce::LinuxEventLoop) watches for as long
    as this object lives.

    onReady runs on the message thread whenever the descriptor is readable, has hung up or has
    failed, on every pass of the loop while that lasts: the owner of a descriptor that failed
    stops the watch at once. It never runs once the watch has stopped, not even in the pass of
    the loop that had already picked the descriptor up, and it may stop or destroy the watch
    itself. Stop the watch before closing the descriptor, so that a new one with the same number
    is not taken for it. Message thread only; nothing is watched before JUCE's message manager
    exists.
*/
class LoopWatch
{
public:
    LoopWatch (int fd, std::function<void()> onReady);
    ~LoopWatch();

private:
    const int fd;

    // The loop's callback holds only a weak reference: once this goes, it finds nothing to run.
    // While it runs, it holds its own, so that a watch destroyed from within stays whole.
    std::shared_ptr<std::function<void()>> onReady;

    LoopWatch (const LoopWatch&) = delete;
    LoopWatch& operator= (const LoopWatch&) = delete;
};
