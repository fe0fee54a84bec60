// The real program, started as a user starts it, with a faked controller and real input.

#include "tests/e2e/UpdaterSteps.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

namespace
{
    using Request = SimulatedController::Request;
    using FaultKind = SimulatedController::FaultKind;
    using namespace UpdaterSteps;

    constexpr int quitAtChunk = 100;

    // What the window shows is asked of the X server through xdotool: a tenth of a second apart.
    constexpr int windowTimeoutMs = 10000, windowPollMs = 100;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "11" };

    SimulatedController::Settings deviceAt100()
    {
        SimulatedController::Settings s;
        s.versionWord = 0x01000000;
        s.busyAnswersPerBlock = 1;
        return s;
    }

    class EndToEnd : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run on an X server";

            // The clicks find the buttons in the window's accessibility tree.
            ASSERT_TRUE (Updater::switchAccessibilityOn());
        }

        void startUpdater()
        {
            ASSERT_TRUE (updater.start());
            ASSERT_TRUE (updater.waitForWindow ("Updater Program"));
            juce::Thread::sleep (settleMs);
        }

        void reachConfirmation (ControllerTestbed& bed) { UpdaterSteps::reachConfirmation (updater, bed); }
        void expectOrderlyExit (int timeoutMs = 15000) { UpdaterSteps::expectOrderlyExit (updater, timeoutMs); }

        /** Starts an update on the controller plugged in, and once its firmware is going in asks
            the program to quit as the system does. */
        void quitWhileWriting()
        {
            updater.placeUpdateFile (version105);
            startUpdater();

            ASSERT_NO_FATAL_FAILURE (reachConfirmation (testbed));
            ASSERT_TRUE (updater.clickButton (Caption::start()));
            ASSERT_TRUE (testbed.controller().waitFor (Request::data, quitAtChunk, 60000));

            updater.sendQuitSignal();
        }

        bool windowShows() const
        {
            return Updater::run ({ "xdotool", "search", "--onlyvisible", "--name", "^Updater Program$" }).trim().isNotEmpty();
        }

        ::testing::AssertionResult flashHoldsFile (const juce::File& file, bool area0Written, int area2Size)
        {
            return UpdaterSteps::flashHoldsFile (testbed.controller(), file, area0Written, area2Size);
        }

        ControllerTestbed testbed { deviceAt100() };
        Updater updater;
    };

    //==============================================================================
    TEST_F (EndToEnd, DifferentVersionsAreUpdatedInFullAndOkQuits)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        EXPECT_EQ (updater.windowGeometry().getWidth(), 404);
        EXPECT_EQ (updater.windowGeometry().getHeight(), 126);
        updater.screenshot ("full-update-1-language");

        ASSERT_NO_FATAL_FAILURE (reachConfirmation (testbed));
        updater.screenshot ("full-update-2-confirm");

        ASSERT_TRUE (updater.clickButton (Caption::start()));
        ASSERT_TRUE (testbed.controller().waitFor (Request::data, 20000, 60000));
        updater.screenshot ("full-update-3-writing");

        ASSERT_NO_FATAL_FAILURE (waitForCompletion (testbed));
        updater.screenshot ("full-update-4-complete");

        ASSERT_TRUE (updater.clickButton (Caption::ok()));
        expectOrderlyExit();

        EXPECT_EQ (testbed.controller().acceptedBlocks(), 15);
        EXPECT_TRUE (flashHoldsFile (updater.folder().getChildFile ("kpxtlk4__v105.bin"), true, 0x10000));
    }

    TEST_F (EndToEnd, AWholeUpdateByTheKeyboardAlone)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        const juce::String english ("Updater Program");
        auto press = [this] (const char* key) { updater.pressKey (key); juce::Thread::sleep (settleMs); };

        // Each key is answered in its turn; on a loaded machine that may take a while.
        auto titleBecomes = [this] (const juce::String& title) {
            return pollUntil ([&] { return updater.windowTitle() == title; }, windowTimeoutMs, windowPollMs);
        };

        auto listShows = [] (bool open) {
            return pollUntil ([open] {
                return Updater::run ({ "xdotool", "search", "--onlyvisible", "--name", "^menu$" }).trim().isNotEmpty() == open;
            },
                              windowTimeoutMs, windowPollMs);
        };

        // A desktop's window manager gives a new window the keyboard; the test's bare X server
        // leaves it where the pointer happens to be. The first key after that is now and then
        // lost on the bare server: a lone Shift, which changes nothing, goes first.
        Updater::run ({ "xdotool", "windowfocus", "--sync", updater.window() });
        press ("shift");

        // OK has the focus at the start; Shift+Tab goes back over Cancel to the language list,
        // whose arrow keys change the language, the window's title with it.
        press ("shift+Tab");
        press ("shift+Tab");
        updater.pressKey ("Down");
        ASSERT_TRUE (pollUntil ([&] { return updater.windowTitle() != english; }, windowTimeoutMs, windowPollMs)) << "Down on the list did not change the language";
        const auto second = updater.windowTitle();
        updater.pressKey ("Up");
        ASSERT_TRUE (titleBecomes (english));

        // Space opens the list, where Down and Return pick the next language and close it.
        updater.pressKey ("space");
        ASSERT_TRUE (listShows (true)) << "Space did not open the list";
        press ("Down");
        updater.pressKey ("Return");
        ASSERT_TRUE (listShows (false));
        EXPECT_TRUE (titleBecomes (second)) << "the list's pick did not take";

        // Return opens it too, and Escape closes it unchanged.
        updater.pressKey ("Return");
        ASSERT_TRUE (listShows (true)) << "Return did not open the list";
        updater.pressKey ("Escape");
        ASSERT_TRUE (listShows (false)) << "Escape did not close the list";
        EXPECT_EQ (updater.windowTitle(), second);
        updater.pressKey ("Up");
        ASSERT_TRUE (titleBecomes (english));

        // Tab leads on to Cancel and to OK, which Space presses.
        press ("Tab");
        press ("Tab");
        updater.pressKey ("space");
        ASSERT_TRUE (testbed.controller().waitFor (Request::version, 1, 20000)) << "Space did not press OK";
        juce::Thread::sleep (settleMs);

        // Start has the focus on the confirmation, and OK on the completion.
        updater.pressKey ("Return");
        ASSERT_NO_FATAL_FAILURE (waitForCompletion (testbed));
        updater.pressKey ("space");
        expectOrderlyExit();

        EXPECT_EQ (testbed.controller().acceptedBlocks(), 15);
        EXPECT_TRUE (flashHoldsFile (updater.folder().getChildFile ("kpxtlk4__v105.bin"), true, 0x10000));
    }

    TEST_F (EndToEnd, EqualVersionsSkipArea0)
    {
        auto settings = deviceAt100();
        settings.versionWord = 0x01050000;
        ControllerTestbed sameVersion { settings };
        sameVersion.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_NO_FATAL_FAILURE (reachConfirmation (sameVersion));

        // Start has the keyboard focus on the confirmation: Return presses it.
        updater.pressKey ("Return");

        ASSERT_NO_FATAL_FAILURE (waitForCompletion (sameVersion));
        updater.screenshot ("equal-versions-complete");
        ASSERT_TRUE (updater.clickButton (Caption::ok()));
        expectOrderlyExit();

        EXPECT_EQ (sameVersion.controller().acceptedBlocks(), 8);
        const auto received = sameVersion.controller().received();
        const auto prepare = std::find_if (received.begin(), received.end(), [] (auto& r) { return r.request == Request::prepare; });
        ASSERT_NE (prepare, received.end());
        EXPECT_EQ (prepare->report[0], 0xF2);
    }

    // Which error screen shows, with its identifier, is read by the screen and screen-reader
    // suites; here the real program's path to it, and out.
    TEST_F (EndToEnd, WithoutAControllerOkLeadsToAnErrorScreenWhoseCloseQuits)
    {
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_TRUE (updater.clickButton (Caption::ok()));
        juce::Thread::sleep (settleMs);
        updater.screenshot ("no-controller-e21");

        ASSERT_TRUE (updater.clickButton (Caption::close()));
        expectOrderlyExit();
    }

    TEST_F (EndToEnd, RemovalWhileWritingShowsTheFailureScreen)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_NO_FATAL_FAILURE (reachConfirmation (testbed));
        ASSERT_TRUE (updater.clickButton (Caption::start()));
        ASSERT_TRUE (testbed.controller().waitFor (Request::data, 500, 60000));

        testbed.unplug();
        juce::Thread::sleep (1500);

        const auto enlarged = updater.windowGeometry();
        EXPECT_EQ (enlarged.getWidth(), 800);
        EXPECT_EQ (enlarged.getHeight(), 240);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 1024, 768).contains (enlarged)) << "the window runs off the screen";
        updater.screenshot ("removed-while-writing");

        ASSERT_TRUE (updater.clickButton (Caption::close()));
        expectOrderlyExit();
        EXPECT_EQ (testbed.controller().count (Request::finish), 0);
    }

    TEST_F (EndToEnd, WithoutTheUpdateFileNoVersionIsAskedAndCloseQuitsWithoutAReboot)
    {
        testbed.plugIn();
        startUpdater();

        ASSERT_TRUE (updater.clickButton (Caption::ok()));
        ASSERT_TRUE (testbed.controller().waitFor (Request::mode, 1, 20000));
        juce::Thread::sleep (settleMs);
        updater.screenshot ("missing-file-e01");
        EXPECT_EQ (testbed.controller().count (Request::version), 0);

        ASSERT_TRUE (updater.clickButton (Caption::close()));
        expectOrderlyExit();
        EXPECT_EQ (testbed.controller().count (Request::reboot), 0);
    }

    TEST_F (EndToEnd, CloseOnTheConfirmationRebootsTheControllerOnce)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_NO_FATAL_FAILURE (reachConfirmation (testbed));
        updater.screenshot ("close-on-confirm");

        ASSERT_TRUE (updater.clickButton (Caption::close()));
        expectOrderlyExit();

        const auto received = testbed.controller().received();
        ASSERT_EQ (testbed.controller().count (Request::reboot), 1);
        const auto& reboot = received.back();
        EXPECT_EQ (reboot.request, Request::reboot);

        for (size_t i = 2; i < reboot.report.size(); ++i)
            EXPECT_EQ (reboot.report[i], 0) << i;
    }

    TEST_F (EndToEnd, CancelOnTheLanguageScreenQuitsWithoutAReport)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_TRUE (updater.clickButton (Caption::cancel()));
        expectOrderlyExit();
        EXPECT_TRUE (testbed.controller().received().empty());
    }

    TEST_F (EndToEnd, ASecondStartLeavesOneWindowAndBringsTheFirstForward)
    {
        updater.placeUpdateFile (version105);
        startUpdater();
        const auto first = updater.window();

        // The user goes from the window to another (the root window stands for it), which keeps
        // the keyboard; where no window manager answers the request to come forward, the first
        // window takes the keyboard back itself.
        auto keyboardIsWith = [] { return Updater::run ({ "xdotool", "getwindowfocus", "-f" }).trim(); };
        const auto root = Updater::run ({ "xwininfo", "-root", "-int" }).fromFirstOccurrenceOf ("Window id:", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
        Updater::run ({ "xdotool", "windowfocus", "--sync", first });
        juce::Thread::sleep (settleMs);
        Updater::run ({ "xdotool", "windowfocus", "--sync", root });
        juce::Thread::sleep (2 * settleMs);
        ASSERT_EQ (keyboardIsWith(), root) << "the window took the keyboard back while another had it";

        Updater second;
        ASSERT_TRUE (second.start());
        ASSERT_TRUE (second.waitForExit (10000)) << "the second start did not end";
        EXPECT_TRUE (pollUntil ([&] { return keyboardIsWith() == first; }, windowTimeoutMs, windowPollMs)) << "the first window did not come forward";

        juce::Thread::sleep (settleMs);
        const auto windows = juce::StringArray::fromLines (Updater::run ({ "xdotool", "search", "--onlyvisible", "--name", "^Updater Program$" }).trim());
        EXPECT_EQ (windows.size(), 1);
        EXPECT_EQ (windows[0], first);
        EXPECT_EQ (second.exitCode(), 0);

        ASSERT_TRUE (updater.clickButton (Caption::cancel()));
        expectOrderlyExit();
    }

    TEST_F (EndToEnd, TheSystemsQuitRequestEndsTheProgramInOrder)
    {
        testbed.plugIn();
        updater.placeUpdateFile (version105);
        startUpdater();

        ASSERT_NO_FATAL_FAILURE (reachConfirmation (testbed));

        updater.sendQuitSignal();
        expectOrderlyExit();
    }

    TEST_F (EndToEnd, TheSystemsQuitRequestWhileWritingShowsTheCompletionBeforeItEnds)
    {
        testbed.plugIn();
        ASSERT_NO_FATAL_FAILURE (quitWhileWriting());

        // The rest of the firmware goes in, and the completion stays on the screen for a moment
        // before the program ends by itself.
        ASSERT_NO_FATAL_FAILURE (waitForCompletion (testbed));
        EXPECT_TRUE (windowShows()) << "the program ended without showing the completion";
        updater.screenshot ("quit-while-writing-complete");
        expectOrderlyExit();

        EXPECT_EQ (testbed.controller().count (Request::finish), 1);
        EXPECT_EQ (testbed.controller().acceptedBlocks(), 15);
    }

    TEST_F (EndToEnd, TheSystemsQuitRequestWhileWritingLeavesAFailureOnTheScreen)
    {
        testbed.plugIn();
        testbed.controller().addFault ({ Request::data, quitAtChunk, FaultKind::stopsReading });

        // The next report cannot be written. The quit waits while firmware is being written, the
        // exchange runs out after its 10 s, and the failure then stays up, the quit forgotten,
        // until the user has read it and pressed Close.
        ASSERT_NO_FATAL_FAILURE (quitWhileWriting());
        EXPECT_FALSE (updater.waitForExit (20000)) << "the program ended and hid the failure";

        const auto failure = updater.windowGeometry();
        EXPECT_EQ (failure.getWidth(), 800);
        EXPECT_EQ (failure.getHeight(), 240);
        updater.screenshot ("quit-while-writing-failure");

        ASSERT_TRUE (updater.clickButton (Caption::close()));
        expectOrderlyExit();

        EXPECT_EQ (testbed.controller().count (Request::data), quitAtChunk);
        EXPECT_EQ (testbed.controller().count (Request::finish), 0);
        EXPECT_EQ (testbed.controller().acceptedBlocks(), 0);
    }
}
