#include "tools/simulator/MessageLoop.h"

#include <juce_events/juce_events.h>

// JUCE's own header for the loop's descriptors, the same interface under the name each release
// gives it: JUCE 8 renamed its platform files.
#if JUCE_MAJOR_VERSION >= 8
#include <juce_events/native/juce_EventLoopInternal_linux.h>
#else
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <atomic>
#include <poll.h>
#include <vector>

namespace
{
    constexpr int sliceMs = 5;

    /** The loop's descriptors, kept between passes and fetched again only when JUCE says the
        set changed: fetching them every pass cost more than the rest of an exchange's dispatch.
        Each run of the loop has its own, so a loop run inside a callback leaves the outer one's
        list alone. */
    class LoopDescriptors final : private juce::LinuxEventLoopInternal::Listener
    {
    public:
        LoopDescriptors() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }
        ~LoopDescriptors() { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

        /** Waits up to timeoutMs for any of the loop's descriptors, then calls the ready ones. */
        void dispatchReady (int timeoutMs)
        {
            if (changed.exchange (false))
            {
                fds.clear();

                for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                    fds.push_back ({ fd, POLLIN, 0 });
            }

            if (::poll (fds.data(), fds.size(), timeoutMs) <= 0)
                return;

            // A callback may close a descriptor that comes later in the list; JUCE then finds
            // no callback for it and calls nothing.
            for (auto& p : fds)
                if (p.revents != 0)
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (p.fd);
        }

    private:
        void fdCallbacksChanged() override { changed = true; }

        std::vector<pollfd> fds;
        std::atomic<bool> changed { true };
    };
}

void MessageLoop::run (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    LoopDescriptors descriptors;

    do
        descriptors.dispatchReady (sliceMs);
    while (juce::Time::getMillisecondCounter() < end);
}

bool MessageLoop::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    LoopDescriptors descriptors;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        descriptors.dispatchReady (sliceMs);
    }

    return true;
}
