/*
 * Checks SleepInhibitor against the mock logind that WithMockLogind starts, and, in a
 * parameterised suite, against system bus addresses where logind cannot answer. Each test builds
 * an inhibitor with a name, a reason and a callback that raises an AnswerFlag. It then calls
 * hold(), waits on the flag where an answer is due, and reads settle() through settleAndListen for
 * whether a lock is held and what went to standard error. Before a test the mock is told how long
 * Inhibit takes and whether it refuses; afterwards it is asked how many requests came and which
 * locks it lists.
 */
#include "platform/SleepInhibitor.h"

#include "tests/support/MockLogind.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{
    // Well above every delay the mock is told to take, the longest being 2000ms, so a slow machine
    // does not turn a late answer into a failure.
    constexpr auto answerTimeout = 10s;
    // An int count of milliseconds, as pollUntil and waitUntilNoneHeld take it.
    constexpr int releaseTimeoutMs = 2000;

    // Far longer than the mock takes to grant at once, and to drop a lock whose end was closed.
    constexpr auto grantedAndDroppedWithin = 500ms;
    // The D-Bus error the mock is told to refuse Inhibit with; the inhibitor is expected to report
    // it as "Access denied".
    constexpr const char* accessDenied = "org.freedesktop.DBus.Error.AccessDenied";

    /** The inhibitor's word that its answer is in, as a flag that a test can wait for. */
    class AnswerFlag
    {
    public:
        // The lambda captures this, so the flag must outlive every inhibitor given the callback;
        // the fixture member and the local in the parameterised test are both made before their
        // inhibitor and so destroyed after it.
        std::function<void()> callback()
        {
            return [this] {
                const std::lock_guard<std::mutex> guard (lock);
                // A count rather than a bool, so a test can check that the callback ran exactly
                // once, e.g. timesCalled() == 1 after the inhibitor is gone.
                ++calls;
                raised.notify_all();
            };
        }

        bool waitForAnswer (std::chrono::milliseconds limit)
        {
            std::unique_lock<std::mutex> guard (lock);
            // The predicate also catches a call made before the wait began; false only if the
            // limit passes with calls still 0.
            return raised.wait_for (guard, limit, [this] { return calls > 0; });
        }

        int timesCalled()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return calls;
        }

    private:
        std::mutex lock;
        std::condition_variable raised;
        int calls = 0;
    };

    /** Settles an inhibitor; what it said on the standard error stream. */
    std::string settleAndListen (SleepInhibitor& inhibitor, bool& held)
    {
        // googletest's internal capture of the standard error stream, so only what settle() writes
        // between these two calls lands in the string.
        testing::internal::CaptureStderr();
        held = inhibitor.settle();
        return testing::internal::GetCapturedStderr();
    }

    // Counts newline characters: one line ending in a newline gives 1, an empty string 0.
    int linesIn (const std::string& said) { return (int) std::count (said.begin(), said.end(), '\n'); }

    //==============================================================================
    class SleepInhibitorOnLogind : public WithMockLogind<testing::Test>
    {
    protected:
        void expectOneUpdaterLock()
        {
            // One snapshot of the listing, so the size check and the field checks read the same
            // locks.
            const auto held = logind->inhibitors();
            // A fatal assertion inside a helper only leaves the helper; the calling test goes on.
            ASSERT_EQ (held.size(), 1u);
            EXPECT_EQ (held[0].what, "sleep:shutdown:idle");
            EXPECT_EQ (held[0].who, "Updater");
            EXPECT_EQ (held[0].why, "Firmware is being written");
            EXPECT_EQ (held[0].mode, "block");
        }

        AnswerFlag answer;
    };

    TEST_F (SleepInhibitorOnLogind, HoldsOneBlockingLockAgainstSleepShutdownAndIdleWhileItLives)
    {
        {
            // The inner scope ends the inhibitor's life at the brace, and that is what should free
            // the lock checked below.
            SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
            inhibitor.hold();
            ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
            EXPECT_TRUE (inhibitor.hasAnswered());
            EXPECT_TRUE (inhibitor.isHeld());

            bool held = false;
            // After a grant, settle() is expected to write nothing at all.
            EXPECT_EQ (settleAndListen (inhibitor, held), "");
            EXPECT_TRUE (held);
            expectOneUpdaterLock();
        }

        // Neither settle() nor destruction raised the callback a second time.
        EXPECT_EQ (answer.timesCalled(), 1);
        // Polled, because the mock drops a lock only once it notices the pipe end closed.
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    TEST_F (SleepInhibitorOnLogind, AGrantBeforeHoldIsLetGoAndHoldAsksAgain)
    {
        // Read before construction, so differences count this inhibitor's requests only.
        const auto asked = logind->inhibitRequests();
        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        // Construction alone sends an Inhibit request; hold() has not been called yet.
        ASSERT_TRUE (pollUntil ([&] { return logind->inhibitRequests() > asked; }, releaseTimeoutMs));

        // Granted at once and let go as it comes: the mock drops the lock as soon as it sees its
        // end closed, a moment after its answer, and lists nothing from then on.
        std::this_thread::sleep_for (grantedAndDroppedWithin);
        EXPECT_TRUE (logind->inhibitors().empty());
        // A grant that came before hold() is not an answer: the callback never ran.
        EXPECT_FALSE (inhibitor.hasAnswered());
        EXPECT_EQ (answer.timesCalled(), 0);

        inhibitor.hold();
        ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
        EXPECT_TRUE (inhibitor.isHeld());
        expectOneUpdaterLock();
        // Two requests: one from construction, one from hold().
        EXPECT_EQ (logind->inhibitRequests(), asked + 2);
    }

    TEST_F (SleepInhibitorOnLogind, AGrantThatTakesSecondsComesInWhileTheCallerGoesOnAndIsHeldWithoutAskingAgain)
    {
        // 1.5s keeps the request pending across hold() and the checks after it.
        logind->answerInhibit (1500ms);
        const auto asked = logind->inhibitRequests();

        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        inhibitor.hold();
        // hold() returns before the grant, so nothing is answered or listed yet.
        EXPECT_FALSE (inhibitor.hasAnswered());
        EXPECT_TRUE (logind->inhibitors().empty());

        ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
        EXPECT_TRUE (inhibitor.isHeld());
        expectOneUpdaterLock();
        // One request only: the one sent at construction is granted, and hold() does not send
        // another.
        EXPECT_EQ (logind->inhibitRequests(), asked + 1);
    }

    TEST_F (SleepInhibitorOnLogind, AGrantAfterTheCallerWentOnIsHeldFromThenOnAndSaidNothingMore)
    {
        // 500ms, so the settle() below runs before the grant comes.
        logind->answerInhibit (500ms);
        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        inhibitor.hold();

        // Starts true so that the test sees settle() set it to false.
        bool held = true;
        const auto said = settleAndListen (inhibitor, held);
        EXPECT_FALSE (held);
        EXPECT_EQ (linesIn (said), 1) << said;
        EXPECT_NE (said.find ("no answer from logind yet"), std::string::npos) << said;

        ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
        // The late grant is held now, and this settle() writes no further line.
        EXPECT_EQ (settleAndListen (inhibitor, held), "");
        EXPECT_TRUE (held);
        expectOneUpdaterLock();
    }

    TEST_F (SleepInhibitorOnLogind, ARefusalBeforeHoldIsTheAnswerAndIsSaidOnceInOneLine)
    {
        logind->answerInhibit (0ms, accessDenied);
        const auto asked = logind->inhibitRequests();
        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        // A refusal, unlike a grant, counts as the answer before hold(): the callback runs.
        ASSERT_TRUE (answer.waitForAnswer (answerTimeout));

        // The same user would be refused again: logind is not asked a second time.
        inhibitor.hold();
        // The count rose only by the request sent at construction.
        EXPECT_EQ (logind->inhibitRequests(), asked + 1);

        bool held = true;
        const auto said = settleAndListen (inhibitor, held);
        EXPECT_FALSE (held);
        EXPECT_EQ (linesIn (said), 1) << said;
        EXPECT_NE (said.find ("Inhibit: Access denied"), std::string::npos) << said;
        EXPECT_NE (said.find ("the update goes on"), std::string::npos) << said;

        // A second settle() repeats nothing: the refusal was reported once.
        EXPECT_EQ (settleAndListen (inhibitor, held), "");
        EXPECT_TRUE (logind->inhibitors().empty());
    }

    TEST_F (SleepInhibitorOnLogind, GivingUpAPendingRequestWaitsForNothingAndLeavesNothingHeld)
    {
        constexpr auto grantAfter = 2000ms;
        logind->answerInhibit (grantAfter);

        const auto asked = std::chrono::steady_clock::now();
        // On the heap, so reset() ends the inhibitor's life at a point that can be timed.
        auto inhibitor = std::make_unique<SleepInhibitor> ("Updater", "Firmware is being written", answer.callback());
        inhibitor.reset();
        const auto givenUpAfter = std::chrono::steady_clock::now() - asked;

        // Destruction with the request pending must take under half the grant delay, 1000ms here.
        EXPECT_LT (givenUpAfter, grantAfter / 2) << "the request waited for logind";
        EXPECT_EQ (answer.timesCalled(), 0);

        // logind grants to a connection that is gone: its lock goes with the undelivered answer.
        std::this_thread::sleep_for (grantAfter - givenUpAfter + 200ms);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    /** The thread of this process that carries the name; 0 if none does. */
    pid_t threadNamed (const std::string& name)
    {
        // Each directory under /proc/self/task is named by the id of one thread of this process,
        // and its comm file holds that thread's name.
        for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            std::ifstream comm (entry.getChildFile ("comm").getFullPathName().toStdString());
            std::string threadName;

            // getline drops the trailing newline of comm; a thread that ended before its file was
            // read leaves the stream failed and is skipped.
            if (std::getline (comm, threadName) && threadName == name)
                return (pid_t) entry.getFileName().getIntValue();
        }

        return 0;
    }

    /** A handler for a signal, installed as the program installs its quit signals' (restarting
        what it interrupts where it can), and the one before put back afterwards. */
    class ScopedSignalHandler
    {
    public:
        explicit ScopedSignalHandler (int signalNumber)
            : number (signalNumber)
        {
            struct sigaction action = {};
            // A handler that does nothing, so the signal neither ends the process, as SIGUSR1's
            // default action would, nor changes any state.
            action.sa_handler = [] (int) {};
            // With SA_RESTART the kernel restarts a slow system call the signal interrupts, where
            // it can, instead of failing it with EINTR.
            action.sa_flags = SA_RESTART;
            sigemptyset (&action.sa_mask);
            // The handler in place before is kept in previous for the destructor to put back.
            sigaction (number, &action, &previous);
        }

        ~ScopedSignalHandler() { sigaction (number, &previous, nullptr); }

    private:
        const int number;
        struct sigaction previous = {};
    };

    TEST_F (SleepInhibitorOnLogind, SignalsWhileWaitingForLogindDoNotEndTheRequest)
    {
        // 600ms leaves room to find the thread and send five signals 50ms apart while the request
        // is still pending.
        logind->answerInhibit (600ms);
        const ScopedSignalHandler handler (SIGUSR1);

        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        inhibitor.hold();
        pid_t request = 0;
        // Polls until a thread of this process named "logind lock" exists and keeps its id.
        ASSERT_TRUE (pollUntil ([&] { return (request = threadNamed ("logind lock")) != 0; }, releaseTimeoutMs));

        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for (50ms);
            // tgkill signals that one thread rather than the process, so it is the call that
            // thread waits in that gets interrupted; the grant must still arrive and be held.
            syscall (SYS_tgkill, getpid(), request, SIGUSR1);
        }

        ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
        EXPECT_TRUE (inhibitor.isHeld());
    }

    //==============================================================================
    /** A socket that takes connections and never says a word: a bus that hangs. */
    class SilentSocket
    {
    public:
        // SOCK_CLOEXEC keeps the descriptor out of child processes.
        explicit SilentSocket (const juce::File& file)
            : fd (socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // copyToUTF8 writes at most sizeof (sun_path) bytes, terminator included.
            file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));

            // EXPECT, not ASSERT: a constructor cannot return out of the test, so a failure is
            // recorded and the test goes on.
            EXPECT_EQ (bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
            // The kernel completes connections into the backlog without accept(), so a client
            // connects and then waits for a greeting that never comes.
            EXPECT_EQ (listen (fd, 4), 0);
        }

        ~SilentSocket() { close (fd); }

    private:
        const int fd;
    };

    /** A folder of the test's own, for a bus socket that is or is not there. */
    class NoLogind : public testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        // getNonexistentChildFile picks an unused name in the temporary folder, so runs side by
        // side do not share a socket path.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kpx-no-logind", {}, false) };
        juce::File socket { folder.getChildFile ("bus") };
        // The same address form PrivateSystemBus sets, pointing at a socket that may never exist.
        std::string socketAddress { ("unix:path=" + socket.getFullPathName()).toStdString() };
    };

    enum class Peer
    {
        nothing,     ///< no socket at the bus's address: no D-Bus on this machine
        busAlone,    ///< a bus on which nobody owns logind's name: a container
        silentSocket ///< a bus that takes the connection and never answers
    };

    struct UnavailableCase
    {
        const char* story;
        Peer peer;
        bool answers;        ///< the failure is known before the caller goes on
        const char* failure; ///< what the line on the standard error stream names
    };

    // Lets googletest print a failing case by its story.
    std::ostream& operator<< (std::ostream& os, const UnavailableCase& c) { return os << c.story; }

    class SleepInhibitorWithoutLogind : public NoLogind, public testing::WithParamInterface<UnavailableCase>
    {
    };

    TEST_P (SleepInhibitorWithoutLogind, HoldsNothingAndSaysSoInOneLine)
    {
        // Each case builds only its own peer; at the end they go in reverse order, so the variable
        // is put back before the socket or bus goes.
        std::unique_ptr<PrivateSystemBus> bus;
        std::unique_ptr<SilentSocket> silent;
        std::unique_ptr<ScopedEnvironmentVariable> address;

        if (GetParam().peer == Peer::busAlone)
        {
            // A PrivateSystemBus sets DBUS_SYSTEM_BUS_ADDRESS to its own socket itself; no logind
            // name is owned on it.
            bus = std::make_unique<PrivateSystemBus>();
            ASSERT_TRUE (bus->isRunning());
        }
        else
        {
            if (GetParam().peer == Peer::silentSocket)
                silent = std::make_unique<SilentSocket> (socket);

            // For Peer::nothing no socket exists at that path, so connecting fails with "No such
            // file or directory".
            address = std::make_unique<ScopedEnvironmentVariable> ("DBUS_SYSTEM_BUS_ADDRESS", socketAddress);
        }

        AnswerFlag answer;
        SleepInhibitor inhibitor ("Updater", "Firmware is being written", answer.callback());
        inhibitor.hold();

        // For the silent socket no answer comes, and settle() runs with the request still pending.
        if (GetParam().answers)
        {
            ASSERT_TRUE (answer.waitForAnswer (answerTimeout));
        }

        bool held = true;
        const auto said = settleAndListen (inhibitor, held);

        EXPECT_FALSE (held);
        EXPECT_EQ (linesIn (said), 1) << said;
        // The line ends in a newline, so the one counted line is whole.
        EXPECT_EQ (said.back(), '\n');
        EXPECT_NE (said.find (GetParam().failure), std::string::npos) << said;
        EXPECT_NE (said.find ("the update goes on"), std::string::npos) << said;
    }

    const UnavailableCase peers[] {
        { "nothing at the bus address", Peer::nothing, true, "connect to the system bus: No such file or directory" },
        { "a bus without logind", Peer::busAlone, true, "Inhibit: " },
        { "a bus that never answers", Peer::silentSocket, false, "no answer from logind yet" },
    };

    // One instance of the test per row of peers.
    INSTANTIATE_TEST_SUITE_P (Peers, SleepInhibitorWithoutLogind, testing::ValuesIn (peers));
}
