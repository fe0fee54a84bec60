#include "platform/LoopWatch.h"

#include <juce_events/juce_events.h>

LoopWatch::LoopWatch (int fd, std::function<void()> onReady)
    : m_fd (fd),
      m_onReady (std::make_shared<std::function<void()>> (std::move (onReady)))
{
    std::weak_ptr<std::function<void()>> onReadyWhileWatched = m_onReady;

    juce::LinuxEventLoop::registerFdCallback (m_fd, [onReadyWhileWatched] (int) {
        if (const auto run = onReadyWhileWatched.lock())
            (*run)();
    });
}

LoopWatch::~LoopWatch()
{
    juce::LinuxEventLoop::unregisterFdCallback (m_fd);
}
