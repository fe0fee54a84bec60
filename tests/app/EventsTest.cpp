// What the buttons, the language list and the controller's events do.

#include "app/MainComponent.h"
#include "hid/HidCtrl.h"
#include "text/Loader.h"
#include "tools/MainComponentProbe.h"
#include "tools/simulator/SimulatedController.h"
#include "ui/AlineButton.h"

#include "tests/support/GuiTestEnvironment.h"
#include "tests/support/LocaleEnvironment.h"
#include "tests/support/UpdateFileBesideTests.h"
#include "tools/simulator/VirtualController.h"

namespace
{
    using Request = SimulatedController::Request;

    /** Stands in for the application: counts the quits that the handlers ask for. */
    class QuitRecorder : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "QuitRecorder"; }
        const juce::String getApplicationVersion() override { return "0"; }
        void initialise (const juce::String&) override {}
        void shutdown() override {}
        // Counting here instead of quitting keeps the test process alive, so a test can compare
        // quits with 0 or 1 after a press.
        void systemRequestedQuit() override { ++quits; }

        // Starts at 0 in every test, because gtest builds a fresh fixture, and so a fresh
        // recorder, for each test.
        int quits = 0;
    };

    class Events : public testing::Test
    {
    protected:
        // The device is plugged in before the component is constructed, so it is already present
        // when the MainComponent is made; build (false) leaves the fixture's device absent for the
        // no-controller tests.
        void build (bool plugIn)
        {
            if (plugIn)
                device.plugIn();

            component = std::make_unique<MainComponent>();
            component->setSize (404, 126);
        }

        // The component is reset here, before the fixture's members are destroyed, so its shutdown
        // runs while the virtual device, the update file and the recorder still exist.
        void TearDown() override { component.reset(); }

        // Calls the click handler directly instead of simulating a mouse click, so the handler
        // runs synchronously and its effects can be checked as soon as press returns.
        void press (AlineButton* b) { component->buttonClicked (b); }
        AlineButton* ok() { return &component->okButton(); }
        AlineButton* cancel() { return &component->cancelButton(); }

        // Pumps the message loop until the status matches, giving up after 30000 ms; a timeout
        // returns false, which is why callers wrap it in ASSERT_TRUE to stop the test there.
        bool waitForStatus (int status)
        {
            return GuiTestEnvironment::pumpUntil ([&] { return component->status() == status; }, 30000);
        }

        LocaleEnvironment english { { nullptr, nullptr, nullptr, "en_US.UTF-8" } };
        QuitRecorder app;
        UpdateFileBesideTests updateFile;
        VirtualController device;
        std::unique_ptr<MainComponent> component;
    };

    // Flag and value pairs for updateFile.make, giving version text 1.05 with its version word; a
    // test that needs another version passes its own pairs.
    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000" };

    //==============================================================================
    TEST_F (Events, ANewComponentIsIdleWithNoWorkerAndAnEmptyAnswer)
    {
        build (true);

        EXPECT_EQ (component->status(), STS_IDLE);
        EXPECT_FALSE (component->isThreadRunning());
        // The probe reads the component's receive buffer, which must hold only zeros before any
        // input arrives, and no answer signal may be pending.
        const auto answer = MainComponentProbe::receiveBuffer (*component);
        EXPECT_TRUE (std::all_of (answer.begin(), answer.end(), [] (auto b) { return b == 0; }));
        EXPECT_FALSE (MainComponentProbe::takeAnswerSignal (*component));
    }

    TEST_F (Events, OkWithoutAControllerShowsE21AndStartsNothing)
    {
        build (false);
        press (ok());

        // With no device plugged in, OK goes straight to the not-connected error: no worker
        // starts, OK hides and Cancel is relabelled Close.
        EXPECT_EQ (component->status(), ERR_NOT_CONNECTED);
        EXPECT_FALSE (component->isThreadRunning());
        EXPECT_FALSE (ok()->isVisible());
        EXPECT_EQ (cancel()->getButtonText(), "Close");
    }

    TEST_F (Events, OkWithAControllerStartsTheWorkerOnceAndStartConfirms)
    {
        updateFile.make (version105);
        build (true);

        press (ok());
        // Right after the press the worker runs but the status is still idle; the confirmation
        // status comes only later, so it is awaited by pumping.
        EXPECT_TRUE (component->isThreadRunning());
        EXPECT_EQ (component->status(), STS_IDLE);

        // A second press while the worker still checks starts no second one.
        press (ok());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        // Exactly one mode request reached the controller, which shows that the second press
        // started no second worker.
        EXPECT_EQ (device.controller().count (Request::mode), 1);
        EXPECT_FALSE (MainComponentProbe::engineFindings (*component).confirmed);

        // On the confirmation screen OK is the Start button: the press sets the confirmed finding,
        // moves the status to preparing or beyond, and asks for no quit.
        press (ok());
        EXPECT_TRUE (MainComponentProbe::engineFindings (*component).confirmed);
        EXPECT_GE (component->status(), STS_PREPARE);
        EXPECT_EQ (app.quits, 0);
    }

    TEST_F (Events, CancelOnTheLanguageScreenQuitsWithoutAReport)
    {
        build (true);
        press (cancel());
        // The short pump lets any queued work run; afterwards the controller must have received no
        // report at all.
        GuiTestEnvironment::pump (50);

        EXPECT_EQ (app.quits, 1);
        EXPECT_TRUE (device.controller().received().empty());
    }

    TEST_F (Events, CloseOnTheConfirmationSendsOneRebootReportThenQuits)
    {
        updateFile.make (version105);
        build (true);
        press (ok());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));

        // Timing the press shows that Close blocks: it returns only after at least 990 ms, with
        // the worker already stopped.
        const auto before = juce::Time::getMillisecondCounter();
        press (cancel());
        const auto waited = juce::Time::getMillisecondCounter() - before;

        EXPECT_EQ (app.quits, 1);
        EXPECT_FALSE (component->isThreadRunning());
        EXPECT_GE (waited, 990u);

        // waitFor gives the controller up to 2000 ms to record one reboot request.
        ASSERT_TRUE (device.controller().waitFor (Request::reboot, 1, 2000));
        const auto received = device.controller().received();
        ASSERT_EQ (device.controller().count (Request::reboot), 1);
        // The reboot report is checked byte by byte: the first two bytes are fixed values and
        // every byte after them must be zero.
        EXPECT_EQ (received.back().report[0], 0xF0);
        EXPECT_EQ (received.back().report[1], 0x09);
        EXPECT_TRUE (std::all_of (received.back().report.begin() + 2, received.back().report.end(), [] (auto b) { return b == 0; }));
    }

    TEST_F (Events, CloseRightAfterStartLetsNoRequestFollowTheReboot)
    {
        // Start, then Close before the worker's prepare request: the reboot and the prepare race
        // for the shared buffers. Whichever wins, the controller must see nothing after a reboot.
        updateFile.make (version105);
        // The race's outcome depends on timing, so it runs 12 times; round % 3 sets the sleep
        // before Close, for example round 4 sleeps 1 ms, round 5 sleeps 2 ms and round 6 not at
        // all.
        constexpr int rounds = 12;
        int rebootsSent = 0;

        for (int round = 0; round < rounds; ++round)
        {
            // Each round has its own device and component, so requests from one round are never
            // counted in the next; the fixture's device stays unplugged throughout.
            VirtualController racer;
            racer.plugIn();
            auto raced = std::make_unique<MainComponent>();

            raced->buttonClicked (&raced->okButton());
            ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return raced->status() == STS_CONFIRM; }, 30000)) << round;

            // This second OK is Start on the confirmation screen, which lets the worker go on
            // towards its prepare request.
            raced->buttonClicked (&raced->okButton());

            // Each round lets the worker a little further before the user's Close.
            if (round % 3 != 0)
                juce::Thread::sleep (round % 3);

            raced->buttonClicked (&raced->cancelButton());
            // Close must have stopped the worker before it returns.
            EXPECT_FALSE (raced->isThreadRunning()) << round;

            // The reboot went out, if at all, before Close returned; a request sent after it would
            // arrive within moments: give it the time.
            if (racer.controller().waitFor (Request::reboot, 1, 500))
            {
                ++rebootsSent;
                // Waits up to 200 ms for a prepare that would follow the reboot; the result is
                // ignored because the check below looks at whichever request came last.
                racer.controller().waitFor (Request::prepare, 1, 200);

                const auto received = racer.controller().received();
                // The last received request must still be the reboot; the failure message names
                // the request that followed it.
                EXPECT_EQ (received.back().request, Request::reboot) << "round " << round << ": "
                                                                     << SimulatedController::nameOf (received.back().request) << " followed the reboot";
            }

            // Each round's component is destroyed before the next round makes its own racer and
            // component.
            raced.reset();
        }

        // Each round's Close asks for one quit, and all of them are counted by the fixture's
        // single recorder.
        EXPECT_EQ (app.quits, rounds);
        // If no round's reboot reached the controller, the loop checked nothing, so at least one
        // round must have sent it.
        EXPECT_GT (rebootsSent, 0) << "no round sent the reboot: the race was never run";
    }

    TEST_F (Events, OkOnTheCompletionQuitsOnlyOnceTheWorkerHasFinished)
    {
        updateFile.make ({ "--version-text", "1.00", "--version-word", "0x01000000" });
        build (true);
        press (ok());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        press (ok());
        ASSERT_TRUE (waitForStatus (STS_COMPLETE));

        // On the completion screen OK quits only when the worker-finished flag is set: with the
        // flag cleared the press asks for no quit, and once it is set a single press gives one
        // quit.
        MainComponentProbe::setWorkerFinished (*component, false);
        press (ok());
        EXPECT_EQ (app.quits, 0);

        MainComponentProbe::setWorkerFinished (*component, true);
        press (ok());
        EXPECT_EQ (app.quits, 1);
    }

    TEST_F (Events, ARemovalOnTheLanguageScreenChangesNothing)
    {
        build (true);
        device.unplug();
        // The removal is awaited by pumping until the HID layer's connected flag reads 0, for up
        // to 5000 ms; the wait's result is not asserted, and the status and list are checked
        // either way.
        GuiTestEnvironment::pumpUntil ([&] { return MainComponentProbe::hidCtrl (*component)->m_connected == 0; }, 5000);

        EXPECT_EQ (component->status(), STS_IDLE);
        EXPECT_TRUE (component->languageList().isVisible());
    }

    TEST_F (Events, ARemovalWhileWritingStopsTheWorkerWithE37)
    {
        updateFile.make (version105);
        build (true);
        press (ok());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        press (ok());
        // Waits for at least ten data requests, so the unplug falls while data is being written.
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return device.controller().count (Request::data) >= 10; }, 20000));

        device.unplug();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return ! component->isThreadRunning(); }, 6000));
        // Once the worker has stopped, the extra pump lets the message thread draw the failure
        // screen, which widens the component to 800.
        GuiTestEnvironment::pump (50);

        EXPECT_EQ (component->status(), ERR_REMOVED);
        EXPECT_EQ (component->getWidth(), 800);
        EXPECT_TRUE (cancel()->isVisible());
    }

    TEST_F (Events, AShortInputReportReplacesOnlyItsOwnBytes)
    {
        build (true);
        // Filling the buffer with 0xAA first makes the bytes that a short report does not cover
        // show up.
        MainComponentProbe::fillReceiveBuffer (*component, 0xAA);

        auto& ctrl = *MainComponentProbe::hidCtrl (*component);
        // A ten-byte report holding 0xF0 to 0xF9 is placed in the HID input; after the callback,
        // bytes 0 to 9 of the answer hold those values, bytes 10 to 63 keep 0xAA, and the input
        // area is zeroed while its recorded length stays 10.
        for (int i = 0; i < 10; ++i)
            ctrl.m_input[i] = (unsigned char) (0xF0 + i);
        ctrl.m_inputLength = 10;

        component->inputCallBack (0);

        const auto answer = MainComponentProbe::receiveBuffer (*component);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (answer[i], 0xF0 + i);
        for (int i = 10; i < 64; ++i)
            EXPECT_EQ (answer[i], 0xAA) << i;
        for (auto b : ctrl.m_input)
            EXPECT_EQ (b, 0);
        EXPECT_EQ (ctrl.m_inputLength, 10u);

        // Nobody waits while the worker does not run: nothing is signalled.
        EXPECT_FALSE (MainComponentProbe::takeAnswerSignal (*component));
    }

    TEST_F (Events, PickingALanguageSwitchesTextsAndTitlePickingItAgainOnlyRedraws)
    {
        build (false);
        juce::Component window;
        // The component is put inside a parent so that the title set by a language change can be
        // read from the parent's name.
        window.addAndMakeVisible (component.get());

        // List ids are the language index plus one; synchronous notification runs the change
        // handler before setSelectedId returns.
        component->languageList().setSelectedId (LANG_JA + 1, juce::sendNotificationSync);

        EXPECT_EQ (TxtLoader::getInstance()->m_langId, LANG_JA);
        EXPECT_EQ (window.getName(), TxtLoader::getInstance()->getString (STRID_STR_0000));
        EXPECT_EQ (ok()->getButtonText(), "OK");
        EXPECT_EQ (cancel()->getButtonText(), juce::String (L"\u30ad\u30e3\u30f3\u30bb\u30eb"));

        // Running the change handler again with the same selection leaves the language as it is.
        component->comboBoxChanged (&component->languageList());
        EXPECT_EQ (TxtLoader::getInstance()->m_langId, LANG_JA);

        // The parent is a local, so the component is taken out of it before the parent goes out of
        // scope.
        window.removeAllChildren();
    }
}
