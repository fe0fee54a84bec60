#pragma once

#include "platform/LoopWatch.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

/**
    Lets a second start of the program reach the running one. The framework refuses a second
    instance through its inter-process lock, but on Linux it does not tell the running instance;
    this channel does.

    The running instance listens on a datagram socket in the abstract namespace, named after the
    program and the user; the event loop watches it, so the running instance costs nothing while
    nobody starts the program again. Only messages from the same user count.
*/
class InstanceChannel
{
public:
    InstanceChannel() = default;
    ~InstanceChannel();

    /** Starts listening, in the running instance; onAnotherStart is called on the message
        thread. Without a socket the program runs on, only without being brought forward. */
    void listen (const juce::String& appName, std::function<void()> onAnotherStart);

    /** Stops listening. */
    void close();

    /** In a refused second instance: tells the running one. */
    static void askRunningInstanceToComeForward (const juce::String& appName);

private:
    void receive();

    int socketFd = -1;
    std::optional<LoopWatch> socketWatch;
    std::function<void()> onAnotherStart;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
