// Times a full update (all three areas, 0x1D0000 bytes) against the simulated controller on a
// virtual HID device, beside the least an exchange can take on this machine, and prints one
// figure a line:
//
//   bench-update [--answer-delay-ms N] [--rounds N]
//
//   wall_s                 from Start to the worker's last step
//   exchanges              requests that were answered (the finish report is not one)
//   exchanges_per_s        exchanges over the wall time
//   host_us_per_exchange   wall time per exchange without the 100 ms pauses between verify polls
//   cpu_s                  CPU time of the whole process over the same span
//   floor_us_per_exchange  the same hand-off without the program, over the same kind of wire,
//                          the worker writing its request itself as a lockstep client does
//   host_to_floor          host_us_per_exchange over floor_us_per_exchange
//   writer_floor_us_per_exchange
//                          the same, the worker handing its request to a node's writer thread,
//                          as the program must to keep a write held by the kernel from it
//   host_to_writer_floor   host_us_per_exchange over writer_floor_us_per_exchange
//
// and with --answer-delay-ms N, where the simulator answers each request N ms after it arrived:
//
//   pace_floor_s           what the simulator's answering alone takes: exchanges times N ms
//   wall_to_pace_floor     the wall time without the pauses between verify polls, over that
//
// The update and the reference run in turns, several rounds of each (default 5); every figure is
// the median of its rounds, and each ratio the median of the ratios within a round, so that the
// load of the moment weighs on both sides alike. With --answer-delay-ms 1 the simulator answers
// at the pace of a full-speed USB interrupt endpoint, one report per millisecond.

#include "tools/HandOffFloor.h"

#include "app/MainComponent.h"
#include "platform/ProgramFolder.h"
#include "tools/simulator/MessageLoop.h"
#include "tools/simulator/VirtualController.h"
#include "ui/AlineButton.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace
{
    constexpr double floorSecondsPerRound = 1.0;
    constexpr double verifyPauseSeconds = 0.1;

    struct Options
    {
        int answerDelayMs = 0;
        int rounds = 5;
    };

    /** What one update took. */
    struct Round
    {
        double wall = 0, cpu = 0, pauses = 0, exchanges = 0;
        double floorUsPerExchange = 0, writerFloorUsPerExchange = 0;

        double hostUsPerExchange() const { return (wall - pauses) * 1e6 / exchanges; }
    };

    std::optional<Options> parse (int argc, char* argv[])
    {
        Options options;

        for (int i = 1; i + 1 < argc; i += 2)
        {
            int* value = std::strcmp (argv[i], "--answer-delay-ms") == 0 ? &options.answerDelayMs
                       : std::strcmp (argv[i], "--rounds") == 0          ? &options.rounds
                                                                         : nullptr;
            if (value == nullptr)
                return std::nullopt;

            *value = std::atoi (argv[i + 1]);
        }

        if (argc % 2 == 0 || options.answerDelayMs < 0 || options.rounds < 1)
            return std::nullopt;

        return options;
    }

    double cpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    template <typename Figure>
    double medianOf (const std::vector<Round>& rounds, Figure figure)
    {
        std::vector<double> values;

        for (auto& r : rounds)
            values.push_back (figure (r));

        return median (values);
    }

    juce::File makeUpdateFile()
    {
        const auto file = ProgramFolder::get().getChildFile ("kpxtlk4__v105.bin");
        juce::ChildProcess maker;
        maker.start (juce::StringArray { MAKE_UPDATE_FILE, file.getFullPathName(), "--version-text", "1.05", "--version-word", "0x01050000" });
        maker.waitForProcessToFinish (30000);
        return file;
    }

    /** Runs one update to its end against a freshly plugged controller; false if it stopped. */
    bool runUpdate (int answerDelayMs, Round& round)
    {
        SimulatedController::Settings settings;
        settings.versionWord = 0x01000000;
        settings.answerDelayMs = answerDelayMs;

        VirtualController device (settings);
        device.plugIn();
        auto component = std::make_unique<MainComponent>();
        component->setSize (404, 126);

        component->buttonClicked (&component->okButton());

        if (! MessageLoop::runUntil ([&] { return component->status() == STS_CONFIRM; }, 60000))
        {
            std::fprintf (stderr, "bench-update: no confirmation screen (status 0x%X)\n", component->status());
            return false;
        }

        const auto before = device.controller().received().size();
        const double cpuBefore = cpuSeconds();
        const auto start = juce::Time::getHighResolutionTicks();

        component->buttonClicked (&component->okButton());

        // The worker ends once it has done its closing work, or on the error that stopped it.
        const bool ended = MessageLoop::runUntil ([&] { return ! component->isThreadRunning(); }, 15 * 60 * 1000);

        if (! ended || component->status() != STS_COMPLETE)
        {
            std::fprintf (stderr, "bench-update: the update did not complete (status 0x%X)\n", component->status());
            return false;
        }

        round.wall = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        round.cpu = cpuSeconds() - cpuBefore;

        const auto& sim = device.controller();
        round.exchanges = (double) (sim.received().size() - before - (size_t) sim.count (SimulatedController::Request::finish));
        round.pauses = verifyPauseSeconds * sim.count (SimulatedController::Request::verify);
        return true;
    }
}

int main (int argc, char* argv[])
{
    const auto options = parse (argc, argv);

    if (! options)
    {
        std::fprintf (stderr, "usage: bench-update [--answer-delay-ms N] [--rounds N]\n");
        return 2;
    }

    // Always headless, on a display that no server serves: with none named, JUCE would reach
    // for :0, where another user's or another run's server may be, and time its traffic too.
    setenv ("DISPLAY", ":9999", 1);

    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = makeUpdateFile();
    std::vector<Round> rounds ((size_t) options->rounds);

    for (auto& round : rounds)
    {
        const auto floor = HandOffFloor::microsecondsPerExchange (floorSecondsPerRound, options->answerDelayMs, HandOffFloor::Writer::worker);
        const auto writerFloor = HandOffFloor::microsecondsPerExchange (floorSecondsPerRound, options->answerDelayMs, HandOffFloor::Writer::nodeHandle);

        if (! floor || ! writerFloor)
        {
            std::fprintf (stderr, "bench-update: no exchange went through the hand-off without the program\n");
            return 1;
        }

        round.floorUsPerExchange = *floor;
        round.writerFloorUsPerExchange = *writerFloor;

        if (! runUpdate (options->answerDelayMs, round))
            return 1;
    }

    file.deleteFile();

    const double wall = medianOf (rounds, [] (const Round& r) { return r.wall; });
    const double exchanges = rounds.front().exchanges;

    std::printf ("wall_s: %.3f\n", wall);
    std::printf ("exchanges: %.0f\n", exchanges);
    std::printf ("exchanges_per_s: %.0f\n", medianOf (rounds, [] (const Round& r) { return r.exchanges / r.wall; }));
    std::printf ("host_us_per_exchange: %.1f\n", medianOf (rounds, [] (const Round& r) { return r.hostUsPerExchange(); }));
    std::printf ("cpu_s: %.3f\n", medianOf (rounds, [] (const Round& r) { return r.cpu; }));
    std::printf ("floor_us_per_exchange: %.1f\n", medianOf (rounds, [] (const Round& r) { return r.floorUsPerExchange; }));
    std::printf ("host_to_floor: %.2f\n", medianOf (rounds, [] (const Round& r) { return r.hostUsPerExchange() / r.floorUsPerExchange; }));
    std::printf ("writer_floor_us_per_exchange: %.1f\n", medianOf (rounds, [] (const Round& r) { return r.writerFloorUsPerExchange; }));
    std::printf ("host_to_writer_floor: %.2f\n", medianOf (rounds, [] (const Round& r) { return r.hostUsPerExchange() / r.writerFloorUsPerExchange; }));

    if (options->answerDelayMs > 0)
    {
        const auto paceFloor = [&] (const Round& r) { return r.exchanges * options->answerDelayMs / 1000.0; };
        std::printf ("pace_floor_s: %.3f\n", medianOf (rounds, paceFloor));
        std::printf ("wall_to_pace_floor: %.3f\n", medianOf (rounds, [&] (const Round& r) { return (r.wall - r.pauses) / paceFloor (r); }));
    }

    return 0;
}
