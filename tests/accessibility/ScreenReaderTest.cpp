// The real program read and driven by a real AT-SPI client (Debian's pyatspi), on a session bus
// and accessibility bus of the test's own, with a faked controller.

#include "tests/accessibility/ReaderScript.h"
#include "tests/e2e/UpdaterSteps.h"

#include <gtest/gtest.h>

namespace
{
    using namespace UpdaterSteps;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "11" };

    /** Runs the screen reader's side; true when it read and did everything as expected. */
    ::testing::AssertionResult screenReader (const juce::StringArray& arguments)
    {
        juce::StringArray command { "/usr/bin/python3", SCREEN_READER_SCRIPT };
        command.addArray (arguments);
        return runReaderScript (command);
    }

    /** A reader: the language the program speaks to it, and how it listens for a screen's
        message (an announcement event, or a notification that shows). */
    struct Reader
    {
        const char* locale; ///< as the program is started in it
        const char* code;   ///< as the text tables name it
        const char* listensFor;

        friend void PrintTo (const Reader& r, std::ostream* os) { *os << r.code << " " << r.listensFor; }
    };

    class AccessibilityBus : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (assertReaderSurroundings());
        }

        /** Switches accessibility on or off ("enable", "disable"), then starts the program. */
        void startWithAccessibility (const char* switchedTo)
        {
            ASSERT_TRUE (screenReader ({ switchedTo }));
            updater.placeUpdateFile (version105);
            ASSERT_TRUE (updater.start());
            ASSERT_TRUE (updater.waitForWindow ("Updater Program"));
        }

        /** The process of the program, as /proc names it. */
        juce::String programId() const { return updater.processesRunningTheProgram().getFirst().getFileName(); }

        ControllerTestbed testbed { [] { SimulatedController::Settings s; s.versionWord = 0x01000000; return s; }() };
        Updater updater;
    };

    TEST_F (AccessibilityBus, IsLeftAloneWhileAccessibilityIsOffAndJoinedOnceAReaderSwitchesItOn)
    {
        ASSERT_NO_FATAL_FAILURE (startWithAccessibility ("disable"));

        EXPECT_TRUE (screenReader ({ "absent", programId() }));
        EXPECT_TRUE (screenReader ({ "late" }));
        ASSERT_TRUE (updater.clickButton (Caption::cancel()));
        expectOrderlyExit (updater);
    }

    TEST_F (AccessibilityBus, AStillScreenSendsNothingToAListeningReader)
    {
        ASSERT_NO_FATAL_FAILURE (startWithAccessibility ("enable"));

        EXPECT_TRUE (screenReader ({ "still", programId() }));
        ASSERT_TRUE (updater.clickButton (Caption::cancel()));
        expectOrderlyExit (updater);
    }

    TEST_F (AccessibilityBus, JoinsTheRegistryAgainWhenItComesBack)
    {
        ASSERT_NO_FATAL_FAILURE (startWithAccessibility ("enable"));

        EXPECT_TRUE (screenReader ({ "registry-restarts" }));
        ASSERT_TRUE (updater.clickButton (Caption::cancel()));
        expectOrderlyExit (updater);
    }

    class ScreenReader : public testing::TestWithParam<Reader>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (assertReaderSurroundings());

            // As a screen reader does when it starts; the program looks at start.
            ASSERT_TRUE (screenReader ({ "enable" }));
        }

        void startIn (const Reader& reader)
        {
            updater.placeUpdateFile (version105);
            ASSERT_TRUE (updater.start (reader.locale));
        }

        juce::StringArray readerArguments (const char* mode) const
        {
            return { mode, GetParam().code, STRINGS_TABLE, GetParam().listensFor };
        }

        ControllerTestbed testbed { [] { SimulatedController::Settings s; s.versionWord = 0x01000000; return s; }() };
        Updater updater;
    };

    TEST_P (ScreenReader, ReadsEveryScreenOfAnUpdateDoneByItsActionsAlone)
    {
        testbed.plugIn();
        ASSERT_NO_FATAL_FAILURE (startIn (GetParam()));

        EXPECT_TRUE (screenReader (readerArguments ("update")));
        expectOrderlyExit (updater);

        EXPECT_EQ (testbed.controller().acceptedBlocks(), 15);
        EXPECT_TRUE (flashHoldsFile (testbed.controller(), updater.folder().getChildFile ("kpxtlk4__v105.bin"), true, 0x10000));
    }

    TEST_P (ScreenReader, ReadsTheErrorScreenWithItsIdentifier)
    {
        ASSERT_NO_FATAL_FAILURE (startIn (GetParam()));

        EXPECT_TRUE (screenReader (readerArguments ("error")));
        expectOrderlyExit (updater);
    }

    TEST_P (ScreenReader, HearsTheRecoveryStepsAtOnce)
    {
        SimulatedController::Settings unreadable;
        unreadable.versionText = { { 'x', '.', '0', '0' } };
        ControllerTestbed versionUnreadable { unreadable };
        versionUnreadable.plugIn();
        ASSERT_NO_FATAL_FAILURE (startIn (GetParam()));

        EXPECT_TRUE (screenReader (readerArguments ("recovery")));
        expectOrderlyExit (updater);
    }

    const Reader readers[] = {
        { "en_US.UTF-8", "en", "announcement" },
        { "en_US.UTF-8", "en", "notification" },
        { "ja_JP.UTF-8", "ja", "announcement" },
        { "ja_JP.UTF-8", "ja", "notification" },
    };

    INSTANTIATE_TEST_SUITE_P (InEnglishAndJapanese, ScreenReader, testing::ValuesIn (readers),
                              [] (const auto& info) { return std::string (info.param.code) + "_" + info.param.listensFor; });
}
