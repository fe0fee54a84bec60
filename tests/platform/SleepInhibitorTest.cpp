#include "platform/SleepInhibitor.h"

#include "tests/support/MockLogind.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace
{
    constexpr auto answerTimeout = 300ms;
    constexpr int releaseTimeoutMs = 2000;

    //==============================================================================
    class SleepInhibitorOnLogind : public WithMockLogind<testing::Test> {};

    TEST_F (SleepInhibitorOnLogind, HoldsOneBlockingLockAgainstSleepShutdownAndIdleWhileItLives)
    {
        {
            const SleepInhibitor inhibitor ("Updater", "Firmware is being written", answerTimeout);
            EXPECT_TRUE (inhibitor.isHeld());

            const auto held = logind->inhibitors();
            ASSERT_EQ (held.size(), 1u);
            EXPECT_EQ (held[0].what, "sleep:shutdown:idle");
            EXPECT_EQ (held[0].who, "Updater");
            EXPECT_EQ (held[0].why, "Firmware is being written");
            EXPECT_EQ (held[0].mode, "block");
        }

        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    //==============================================================================
    /** A socket that takes connections and never says a word: a bus that hangs. */
    class SilentSocket
    {
    public:
        explicit SilentSocket (const juce::File& file)
            : fd (socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));

            EXPECT_EQ (bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
            EXPECT_EQ (listen (fd, 4), 0);
        }

        ~SilentSocket() { close (fd); }

    private:
        const int fd;
    };

    /** Runs an inhibitor with the test's own timeout; what it said on the standard error stream. */
    std::string inhibitAndListen (bool& held)
    {
        testing::internal::CaptureStderr();
        {
            const SleepInhibitor inhibitor ("Updater", "Firmware is being written", answerTimeout);
            held = inhibitor.isHeld();
        }
        return testing::internal::GetCapturedStderr();
    }

    /** A folder of the test's own, for a bus socket that is or is not there. */
    class NoLogind : public testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kpx-no-logind", {}, false) };
        juce::File socket { folder.getChildFile ("bus") };
        std::string socketAddress { ("unix:path=" + socket.getFullPathName()).toStdString() };
    };

    enum class Peer
    {
        nothing,        ///< no socket at the bus's address: no D-Bus on this machine
        busAlone,       ///< a bus on which nobody owns logind's name: a container
        silentSocket    ///< a bus that takes the connection and never answers
    };

    struct UnavailableCase
    {
        const char* story;
        Peer peer;
        const char* failure;    ///< what the line on the standard error stream names
    };

    std::ostream& operator<< (std::ostream& os, const UnavailableCase& c) { return os << c.story; }

    class SleepInhibitorWithoutLogind : public NoLogind, public testing::WithParamInterface<UnavailableCase> {};

    TEST_P (SleepInhibitorWithoutLogind, HoldsNothingAndSaysSoInOneLine)
    {
        std::unique_ptr<PrivateSystemBus> bus;
        std::unique_ptr<SilentSocket> silent;
        std::unique_ptr<ScopedEnvironmentVariable> address;

        if (GetParam().peer == Peer::busAlone)
        {
            bus = std::make_unique<PrivateSystemBus>();
            ASSERT_TRUE (bus->isRunning());
        }
        else
        {
            if (GetParam().peer == Peer::silentSocket)
                silent = std::make_unique<SilentSocket> (socket);

            address = std::make_unique<ScopedEnvironmentVariable> ("DBUS_SYSTEM_BUS_ADDRESS", socketAddress);
        }

        bool held = true;
        const auto said = inhibitAndListen (held);

        EXPECT_FALSE (held);
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ (said.back(), '\n');
        EXPECT_NE (said.find (GetParam().failure), std::string::npos) << said;
        EXPECT_NE (said.find ("the update goes on"), std::string::npos) << said;
    }

    INSTANTIATE_TEST_SUITE_P (Peers, SleepInhibitorWithoutLogind, testing::Values (
        UnavailableCase { "nothing at the bus address", Peer::nothing, "connect to the system bus: No such file or directory" },
        UnavailableCase { "a bus without logind", Peer::busAlone, "Inhibit: " },
        UnavailableCase { "a bus that never answers", Peer::silentSocket, "no answer from logind within 300 ms" }));

    //==============================================================================
    /** A handler for a signal, installed as the program installs its quit signals' (restarting
        what it interrupts where it can), and the one before put back afterwards. */
    class ScopedSignalHandler
    {
    public:
        explicit ScopedSignalHandler (int signalNumber)
            : number (signalNumber)
        {
            struct sigaction action {};
            action.sa_handler = [] (int) {};
            action.sa_flags = SA_RESTART;
            sigemptyset (&action.sa_mask);
            sigaction (number, &action, &previous);
        }

        ~ScopedSignalHandler() { sigaction (number, &previous, nullptr); }

    private:
        const int number;
        struct sigaction previous {};
    };

    TEST_F (NoLogind, ASignalWhileWaitingForLogindDoesNotCutTheWaitShort)
    {
        const SilentSocket silent (socket);
        const ScopedEnvironmentVariable address ("DBUS_SYSTEM_BUS_ADDRESS", socketAddress);
        const ScopedSignalHandler handler (SIGUSR1);

        const auto waiting = pthread_self();
        std::thread signaller ([waiting]
        {
            std::this_thread::sleep_for (answerTimeout / 3);
            pthread_kill (waiting, SIGUSR1);
        });

        bool held = true;
        const auto said = inhibitAndListen (held);
        signaller.join();

        EXPECT_FALSE (held);
        EXPECT_NE (said.find ("no answer from logind within 300 ms"), std::string::npos) << said;
    }
}
