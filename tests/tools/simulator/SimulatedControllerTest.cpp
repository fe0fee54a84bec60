/*
 * Drives the simulated controller over a socket pair the way the updater program would, one report
 * out and one answer back. It checks that an injected fault strikes only the nth request of its
 * kind, and that answers keep the configured delay. The fixture owns both ends: start hands the
 * device end to the simulator, and TearDown stops it before closing them. Each request is followed
 * by a read of its answer, except where the fault withholds one.
 */
#include "tools/simulator/SimulatedController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    using Request = SimulatedController::Request;
    using Fault = SimulatedController::Fault;
    using FaultKind = SimulatedController::FaultKind;
    using Report = std::array<std::uint8_t, 64>;

    // How long receive waits for one answer before reporting none.
    constexpr int answerWaitMs = 5000;

    // Fills the first two bytes from the table. A kind that isn't listed, such as sum, comes back
    // all zero.
    Report requestOf (Request kind)
    {
        struct Bytes
        {
            Request kind;
            std::uint8_t target, command;
        };
        static constexpr Bytes table[] = {
            { Request::mode, 0xF0, 0x00 },
            { Request::version, 0xF0, 0x01 },
            { Request::prepare, 0xF1, 0x08 },
            { Request::address, 0xF1, 0x02 },
            { Request::data, 0xF1, 0x03 },
            { Request::lastChunk, 0xF1, 0x07 },
        };

        Report report {};

        for (auto& b : table)
            if (b.kind == kind)
                report = { b.target, b.command };

        return report;
    }

    /** The simulator on the device end of a wire that keeps report boundaries; the test holds
        the host end and talks as the program would. */
    class SimulatorOnWire : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            int ends[2];
            // SOCK_SEQPACKET keeps every send a separate message, so one recv returns exactly one
            // answer and never part of the next.
            ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
            host = ends[0];
            device = ends[1];
        }

        void TearDown() override
        {
            // Stopped before the ends are closed, so the simulator never works on a closed
            // descriptor.
            if (simulator != nullptr)
                simulator->stop();

            ::close (host);
            ::close (device);
        }

        SimulatedController& start (SimulatedController::Settings settings = {})
        {
            simulator = std::make_unique<SimulatedController> (device, settings);
            simulator->start();
            return *simulator;
        }

        void send (const Report& report)
        {
            // 65 bytes: a report-ID byte of 0, then the 64 report bytes.
            std::uint8_t written[65] = { 0 }; // report ID 0 first, as the kernel receives it
            std::copy (report.begin(), report.end(), written + 1);
            ASSERT_EQ (::send (host, written, sizeof (written), 0), (ssize_t) sizeof (written));
        }

        std::optional<Report> receive()
        {
            pollfd p { host, POLLIN, 0 };
            Report answer {};

            // nullopt when nothing arrives within answerWaitMs, or when the message isn't exactly
            // 64 bytes.
            if (::poll (&p, 1, answerWaitMs) <= 0 || ::recv (host, answer.data(), answer.size(), 0) != (ssize_t) answer.size())
                return std::nullopt;

            return answer;
        }

        int host = -1, device = -1;
        std::unique_ptr<SimulatedController> simulator;
    };

    //==============================================================================
    struct FaultCase
    {
        const char* name;
        Fault fault;
        // For example, the third data request falls at index 5, since data sits at 1, 3, 5, 7 and
        // 9.
        std::size_t strikesAt; // index into the run below
    };

    std::ostream& operator<< (std::ostream& os, const FaultCase& c) { return os << c.name; }

    // Kinds interleaved, so that a fault counted over all requests, or one off, shows.
    const Request run[] = { Request::mode, Request::data, Request::version, Request::data, Request::lastChunk,
                            Request::data, Request::prepare, Request::data, Request::lastChunk, Request::data };

    class FaultOccurrence : public SimulatorOnWire, public ::testing::WithParamInterface<FaultCase>
    {
    };

    TEST_P (FaultOccurrence, StrikesAtTheNthRequestOfItsKindAndNowhereElse)
    {
        // The fault is added before anything is sent, so its count starts with the first request.
        start().addFault (GetParam().fault);

        for (std::size_t i = 0; i < std::size (run); ++i)
        {
            const auto request = requestOf (run[i]);
            send (request);

            // A withheld answer is not waited for; otherwise receive would wait out answerWaitMs
            // and then find nothing.
            if (i == GetParam().strikesAt && GetParam().fault.kind == FaultKind::noAnswer)
                continue; // the next answer read must then be that of the next request

            const auto answer = receive();
            ASSERT_TRUE (answer.has_value()) << "request " << i;

            if (i != GetParam().strikesAt)
            {
                // Every other answer echoes the request's first byte and has no 0x81 in its
                // second.
                EXPECT_EQ ((*answer)[0], request[0]) << "request " << i;
                EXPECT_NE ((*answer)[1], 0x81) << "request " << i;
            }
            else if (GetParam().fault.kind == FaultKind::wrongEcho)
            {
                EXPECT_NE ((*answer)[0], request[0]);
            }
            else
            {
                EXPECT_EQ ((*answer)[0], request[0]);
                // An errorAnswer keeps the echo, puts 0x81 second and the fault's reason third.
                EXPECT_EQ ((*answer)[1], 0x81);
                EXPECT_EQ ((*answer)[2], GetParam().fault.reason);
            }
        }

        // The counts include the struck request, whether it was refused, misechoed or left
        // unanswered. sum never occurs in run, so its count is 0.
        EXPECT_EQ (simulator->count (Request::data), 5);
        EXPECT_EQ (simulator->count (Request::lastChunk), 2);
        EXPECT_EQ (simulator->count (Request::mode), 1);
        EXPECT_EQ (simulator->count (Request::sum), 0);
    }

    // Each fault holds the request kind, which occurrence of it, the fault kind and, for
    // errorAnswer, the reason byte. The last number is where that occurrence falls in run; the
    // second lastChunk, for instance, is at index 8.
    const FaultCase faults[] {
        { "ThirdDataRefused", { Request::data, 3, FaultKind::errorAnswer, 4 }, 5 },
        { "FirstDataUnanswered", { Request::data, 1, FaultKind::noAnswer }, 1 },
        { "LastDataWithWrongEcho", { Request::data, 5, FaultKind::wrongEcho }, 9 },
        { "SecondLastChunkMisechoed", { Request::lastChunk, 2, FaultKind::wrongEcho }, 8 },
        { "FirstModeRefused", { Request::mode, 1, FaultKind::errorAnswer, 1 }, 0 },
    };

    // Names each instance after its case.
    INSTANTIATE_TEST_SUITE_P (SimulatedController, FaultOccurrence, ::testing::ValuesIn (faults), [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    TEST_F (SimulatorOnWire, AnswersNoEarlierThanTheDelayAfterTheRequest)
    {
        SimulatedController::Settings settings;
        settings.answerDelayMs = 30;
        start (settings);

        for (int i = 0; i < 3; ++i)
        {
            const auto sent = std::chrono::steady_clock::now();
            send (requestOf (Request::mode));
            ASSERT_TRUE (receive().has_value());
            // Timed from just before send, so each of the three answers must take at least the 30
            // ms.
            EXPECT_GE (std::chrono::steady_clock::now() - sent, std::chrono::milliseconds (30));
        }
    }
}
