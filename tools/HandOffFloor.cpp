#include "tools/HandOffFloor.h"

#include "platform/NodeHandle.h"
#include "tools/simulator/AnswerPace.h"
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr std::size_t reportSize = 64;
    constexpr int pollSliceMs = 5;
    constexpr int answerWaitMs = 10000;

    /** Both ends of the wire, closed on every way out; -1 if the wire could not be made. */
    struct Wire
    {
        Wire()
        {
            int ends[2];

            if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0)
            {
                host = ends[0];
                device = ends[1];
            }
        }

        ~Wire()
        {
            for (int fd : { host, device })
                if (fd >= 0)
                    ::close (fd);
        }

        int host = -1, device = -1;
    };

    ssize_t sendReport (int fd, const void* bytes, std::size_t length)
    {
        return ::send (fd, bytes, length, MSG_NOSIGNAL);
    }

    /** Answers each output report with its own first 64 bytes after the report ID, which echo
        the target id as the controller's answers do, until the host hangs up. */
    void answerReports (int fd, int answerDelayMs)
    {
        const AnswerPace pace (answerDelayMs);
        AnswerPace::sharpenTimerOfThisThread();
        std::uint8_t request[reportSize + 1];

        while (::recv (fd, request, sizeof (request), 0) == (ssize_t) sizeof (request))
        {
            pace.waitForAnswerTime (AnswerPace::Clock::now());

            if (::send (fd, request + 1, reportSize, MSG_NOSIGNAL) != (ssize_t) reportSize)
                return;
        }
    }
}

std::optional<double> HandOffFloor::microsecondsPerExchange (double seconds, int answerDelayMs, Writer writer)
{
    Wire wire;

    if (wire.host < 0)
        return std::nullopt;

    // The handle owns a descriptor of its own, which it closes; the wire keeps its own end.
    NodeHandle node (writer == Writer::nodeHandle ? ::fcntl (wire.host, F_DUPFD_CLOEXEC, 0) : -1, sendReport);

    // The program's worker does not wait for the write of a request that gets an answer.
    auto write = [&] (const std::uint8_t* request, std::size_t length) {
        if (writer == Writer::worker)
            return sendReport (wire.host, request, length) == (ssize_t) length;

        return node.write (request, length, std::chrono::milliseconds (answerWaitMs), NodeHandle::Wait::untilHandedOver)
            == NodeHandle::Outcome::handedOver;
    };

    juce::WaitableEvent answered;
    std::array<std::uint8_t, reportSize> answer {};
    std::atomic<bool> finished { false };
    long exchanges = 0;
    juce::int64 elapsed = 0;

    std::thread device (answerReports, wire.device, answerDelayMs);

    const auto start = juce::Time::getHighResolutionTicks();
    const auto end = start + juce::Time::secondsToHighResolutionTicks (seconds);

    std::thread worker ([&] {
        std::uint8_t request[reportSize + 1] { 0x00, 0xF1, 0x03 };

        while (juce::Time::getHighResolutionTicks() < end)
        {
            if (! write (request, sizeof (request)) || ! answered.wait (answerWaitMs) || answer[0] != request[1])
                break;

            ++exchanges;
        }

        elapsed = juce::Time::getHighResolutionTicks() - start;
        finished = true;
    });

    while (! finished)
    {
        pollfd p { wire.host, POLLIN, 0 };

        if (::poll (&p, 1, pollSliceMs) > 0 && ::read (wire.host, answer.data(), answer.size()) == (ssize_t) answer.size())
            answered.signal();
    }

    worker.join();
    node.close();
    ::shutdown (wire.host, SHUT_RDWR);
    device.join();

    if (exchanges == 0)
        return std::nullopt;

    return juce::Time::highResolutionTicksToSeconds (elapsed) * 1e6 / (double) exchanges;
}
