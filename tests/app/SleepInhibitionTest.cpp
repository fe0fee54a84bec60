// From Start until the worker ends, logind holds off sleep and shutdown, and not a moment before.

#include "tests/support/ComponentOnVirtualController.h"
#include "tests/support/MockLogind.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/UpdateToItsEnd.h"
#include "tools/MainComponentProbe.h"

#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace
{
    using Request = SimulatedController::Request;
    using Fault = SimulatedController::Fault;
    using FaultKind = SimulatedController::FaultKind;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "21" };
    constexpr int releaseTimeoutMs = 2000;

    // A wait at Start far longer than a test may take: an update that completes did not wait.
    constexpr int waitLongerThanATest = 1000000;

    // How long the user reads the versions beyond logind's answer: a lock granted on the
    // confirmation screen and held is listed then, and one let go no longer (the mock drops a
    // lock a moment after it sees its end closed).
    constexpr auto readingBeyondTheAnswer = 500ms;

    int linesIn (const std::string& said) { return (int) std::count (said.begin(), said.end(), '\n'); }

    /** An update file, and a controller whose firmware has the file's version: the shorter of
        the two updates. */
    class ShortUpdate : public ComponentOnVirtualController
    {
    protected:
        void SetUp() override
        {
            updateFile.make (version105);

            SimulatedController::Settings settings;
            settings.versionWord = 0x01050000;
            build (settings);
        }
    };

    //==============================================================================
    class SleepInhibition : public WithMockLogind<ShortUpdate>
    {
    protected:
        bool runToConfirmation()
        {
            press (component->okButton());
            return waitForStatus (STS_CONFIRM);
        }

        /** Confirms, and runs the message loop until the first block goes out. The loop then
            stands still, and the controller's answers with it: the worker waits in the middle of
            writing until the test runs the loop again. */
        bool startWriting()
        {
            if (! runToConfirmation())
                return false;

            press (component->okButton());
            return waitForStatus (STS_SEND_DATA);
        }

        void expectTheUpdatersLock()
        {
            const auto held = logind->inhibitors();
            ASSERT_EQ (held.size(), 1u);
            EXPECT_EQ (held[0].what, "sleep:shutdown:idle");
            EXPECT_EQ (held[0].who, KPX_PROGRAM_NAME);
            EXPECT_EQ (held[0].why, "Firmware is being written to the KPX-TLK4 controller");
            EXPECT_EQ (held[0].mode, "block");
        }
    };

    TEST_F (SleepInhibition, IsNeitherAskedForNorTakenOnTheLanguageScreenAndCloseOnTheConfirmationLeavesNothing)
    {
        const auto asked = logind->inhibitRequests();
        MessageLoop::run (100);
        EXPECT_EQ (logind->inhibitRequests(), asked);
        EXPECT_TRUE (logind->inhibitors().empty());

        ASSERT_TRUE (runToConfirmation());
        press (component->cancelButton());
        EXPECT_FALSE (component->isThreadRunning());
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    //==============================================================================
    struct LogindAnswer
    {
        const char* story;
        std::chrono::milliseconds delay;
        const char* refusal; ///< the D-Bus error logind answers with; empty for a grant
    };

    std::ostream& operator<< (std::ostream& os, const LogindAnswer& a) { return os << a.story; }

    class LockFromStartOn : public SleepInhibition, public testing::WithParamInterface<LogindAnswer>
    {
    protected:
        bool granted() const { return *GetParam().refusal == 0; }
    };

    TEST_P (LockFromStartOn, NoneOnTheConfirmationScreenOneBeforePrepareReachesTheControllerNoneAfterTheEnd)
    {
        logind->answerInhibit (GetParam().delay, GetParam().refusal);
        const auto asked = logind->inhibitRequests();
        ASSERT_TRUE (runToConfirmation());

        // Asked for as the versions show, so that polkit has started by Start; whatever logind
        // answers, nothing is held while the user reads.
        ASSERT_TRUE (pollUntil ([&] { return logind->inhibitRequests() > asked; }, releaseTimeoutMs));
        MessageLoop::run ((int) (GetParam().delay + readingBeyondTheAnswer).count());
        EXPECT_TRUE (logind->inhibitors().empty()) << "a lock is held on the confirmation screen";

        testing::internal::CaptureStderr();
        press (component->okButton());

        // The loop stands still once the controller has the request: the worker waits for the
        // answer, and a lock granted only after the request went out is not listed yet.
        const bool prepared = waitUntil ([&] { return controller().count (Request::prepare) > 0; });

        if (granted())
            expectTheUpdatersLock();
        else
            EXPECT_TRUE (logind->inhibitors().empty());

        const bool ended = prepared && waitForWorkerToEnd();
        const auto said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE (ended);
        EXPECT_EQ (component->status(), STS_COMPLETE);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
        EXPECT_EQ (linesIn (said), granted() ? 0 : 1) << said;
    }

    const LogindAnswer logindAnswers[] {
        { "a grant at once", 0ms, "" },
        { "a grant that takes seconds", 1500ms, "" },
        { "a refusal", 0ms, "org.freedesktop.DBus.Error.AccessDenied" },
    };

    INSTANTIATE_TEST_SUITE_P (Answers, LockFromStartOn, testing::ValuesIn (logindAnswers));

    TEST_F (SleepInhibition, AGrantStillOnItsWayAtStartIsHeldBeforeTheFirstRequestOfTheUpdateWithoutAskingAgain)
    {
        logind->answerInhibit (1500ms);
        const auto asked = logind->inhibitRequests();
        ASSERT_TRUE (runToConfirmation());
        press (component->okButton());

        ASSERT_TRUE (waitUntil ([&] { return controller().count (Request::prepare) > 0; }));
        expectTheUpdatersLock();
        EXPECT_EQ (logind->inhibitRequests(), asked + 1) << "polkit's start was waited for twice";

        ASSERT_TRUE (waitForWorkerToEnd());
        EXPECT_EQ (component->status(), STS_COMPLETE);
    }

    TEST_F (SleepInhibition, CloseOnTheConfirmationWhileLogindThinksWaitsForNothingAndLeavesNothingHeld)
    {
        // Close takes the reboot report's second, and must not take logind's four on top.
        constexpr auto grantAfter = 4000ms;
        constexpr auto rebootWait = 1000ms;
        logind->answerInhibit (grantAfter);
        ASSERT_TRUE (runToConfirmation());

        const auto pressed = std::chrono::steady_clock::now();
        press (component->cancelButton());
        const auto closedAfter = std::chrono::steady_clock::now() - pressed;

        EXPECT_FALSE (component->isThreadRunning());
        EXPECT_LT (closedAfter, rebootWait + 1500ms) << "Close waited for logind";

        // logind grants to a connection that is gone: its lock goes with the undelivered answer.
        std::this_thread::sleep_for (grantAfter);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    TEST_F (SleepInhibition, ARefusalLetsTheUpdateGoOnAtOnceAndSaysSoInOneLine)
    {
        logind->answerInhibit (0ms, "org.freedesktop.DBus.Error.AccessDenied");
        MainComponentProbe::setWorkerPauses (*component, { 1, 100, waitLongerThanATest });

        testing::internal::CaptureStderr();
        const bool ended = runUpdateToItsEnd (*component, runTimeoutMs);
        const auto said = testing::internal::GetCapturedStderr();

        ASSERT_TRUE (ended) << "the update waited for a lock that logind had refused";
        EXPECT_EQ (component->status(), STS_COMPLETE);
        EXPECT_EQ (linesIn (said), 1) << said;
        EXPECT_NE (said.find ("Access denied"), std::string::npos) << said;
        EXPECT_TRUE (logind->inhibitors().empty());
    }

    TEST_F (SleepInhibition, ALogindThatDoesNotAnswerInTimeHoldsTheUpdateUpNoLonger)
    {
        constexpr auto grantAfter = 1500ms;
        logind->answerInhibit (grantAfter);
        MainComponentProbe::setWorkerPauses (*component, { 1, 100, 300 });
        const auto started = std::chrono::steady_clock::now();

        testing::internal::CaptureStderr();
        const bool ended = runUpdateToItsEnd (*component, runTimeoutMs);
        const auto said = testing::internal::GetCapturedStderr();

        ASSERT_TRUE (ended);
        EXPECT_EQ (component->status(), STS_COMPLETE);
        EXPECT_NE (said.find ("no answer from logind yet"), std::string::npos) << said;

        // The late grant goes with the worker, and is not left to turn up in the next test.
        std::this_thread::sleep_until (started + grantAfter + 300ms);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    TEST_F (SleepInhibition, EndsWhenTheProgramQuitsWhileWriting)
    {
        ASSERT_TRUE (startWriting());
        expectTheUpdatersLock();

        component.reset();
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    //==============================================================================
    struct EndingCase
    {
        const char* story;
        std::optional<Fault> fault;
        bool unplug; ///< the controller is pulled out while the worker waits for an answer
        int expected;
    };

    std::ostream& operator<< (std::ostream& os, const EndingCase& c) { return os << c.story; }

    class UpdateEnding : public SleepInhibition, public testing::WithParamInterface<EndingCase>
    {
    };

    TEST_P (UpdateEnding, LetsGoOfTheLockHeldWhileWriting)
    {
        if (GetParam().fault)
            controller().addFault (*GetParam().fault);

        ASSERT_TRUE (startWriting());
        expectTheUpdatersLock();

        if (GetParam().unplug)
            device->unplug();

        ASSERT_TRUE (waitForWorkerToEnd());
        EXPECT_EQ (component->status(), GetParam().expected);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    const EndingCase endings[] {
        { "completion", std::nullopt, false, STS_COMPLETE },
        { "verify refused", Fault { Request::verify, 1, FaultKind::errorAnswer, 3 }, false, ERR_DEV_REASON_3 },
        { "no answer", Fault { Request::data, 100, FaultKind::noAnswer }, false, ERR_TIMEOUT },
        { "controller removed", std::nullopt, true, ERR_REMOVED },
    };

    INSTANTIATE_TEST_SUITE_P (Endings, UpdateEnding, testing::ValuesIn (endings));

    //==============================================================================
    class SleepInhibitionWithoutBus : public ShortUpdate
    {
    protected:
        juce::File nowhere { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kpx-no-bus", {}, false) };
        ScopedEnvironmentVariable address { "DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.getFullPathName()).toStdString() };
    };

    TEST_F (SleepInhibitionWithoutBus, TheUpdateCompletesAtOnceAndOneLineSaysSo)
    {
        MainComponentProbe::setWorkerPauses (*component, { 1, 100, waitLongerThanATest });

        testing::internal::CaptureStderr();
        const bool ended = runUpdateToItsEnd (*component, runTimeoutMs);
        const auto said = testing::internal::GetCapturedStderr();

        ASSERT_TRUE (ended);
        EXPECT_EQ (component->status(), STS_COMPLETE);
        EXPECT_EQ (linesIn (said), 1) << said;
        EXPECT_NE (said.find ("the update goes on"), std::string::npos) << said;
    }
}
