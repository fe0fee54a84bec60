/*
 * Registers the descriptor with JUCE's Linux event loop for as long as the object lives, and
 * unregisters it on destruction.
 */
#include "platform/LoopWatch.h"

#include <juce_events/juce_events.h>

LoopWatch::LoopWatch (int fd, std::function<void()> onReady)
    : fd (fd),
      onReady (std::make_shared<std::function<void()>> (std::move (onReady)))
{
    std::weak_ptr<std::function<void()>> onReadyWhileWatched = this->onReady;

    juce::LinuxEventLoop::registerFdCallback (fd, [onReadyWhileWatched] (int) {
        if (const auto run = onReadyWhileWatched.lock())
            (*run)();
    });
}

LoopWatch::~LoopWatch()
{
    juce::LinuxEventLoop::unregisterFdCallback (fd);
}
