// The real program read and driven by a real AT-SPI client (Debian's pyatspi), on a session bus
// and accessibility bus of the test's own, with a faked controller.

#include "tests/e2e/UpdaterSteps.h"

#include <gtest/gtest.h>

namespace
{
    using namespace UpdaterSteps;

    constexpr int readerTimeoutMs = 240000;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "11" };

    /** Runs the screen reader's side; true when it read and did everything as expected. */
    ::testing::AssertionResult screenReader (const juce::StringArray& arguments)
    {
        juce::ChildProcess reader;
        juce::StringArray command { "/usr/bin/python3", SCREEN_READER_SCRIPT };
        command.addArray (arguments);

        if (! reader.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return ::testing::AssertionFailure() << "cannot start " << SCREEN_READER_SCRIPT;

        // Read until the reader has ended: a read cut short by a signal is no end of its output.
        juce::MemoryOutputStream output;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readerTimeoutMs;

        for (;;)
        {
            char buffer[512];
            const int n = reader.readProcessOutput (buffer, sizeof (buffer));

            if (n > 0)
                output.write (buffer, (size_t) n);
            else if (! reader.isRunning())
                break;
            else if (juce::Time::getMillisecondCounter() > deadline)
                reader.kill();
            else
                juce::Thread::sleep (20);
        }

        std::cout << output.toString();

        if (reader.getExitCode() != 0)
            return ::testing::AssertionFailure() << "the screen reader's side failed:\n"
                                                 << output.toString();

        return ::testing::AssertionSuccess();
    }

    struct Language
    {
        const char* locale; ///< as the program is started in it
        const char* code;   ///< as the text tables name it

        friend void PrintTo (const Language& l, std::ostream* os) { *os << l.code; }
    };

    class AccessibilityBus : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run on an X server";
            ASSERT_NE (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run on a session bus (dbus-run-session)";
        }

        ControllerTestbed testbed { [] { SimulatedController::Settings s; s.versionWord = 0x01000000; return s; }() };
        Updater updater;
    };

    TEST_F (AccessibilityBus, IsLeftAloneWhileAccessibilityIsOff)
    {
        ASSERT_TRUE (screenReader ({ "disable" }));
        updater.placeUpdateFile (version105);
        ASSERT_TRUE (updater.start());
        ASSERT_TRUE (updater.waitForWindow ("Updater Program"));

        EXPECT_TRUE (screenReader ({ "absent" }));
        updater.clickAt (leftButton);
        expectOrderlyExit (updater);
    }

    class ScreenReader : public testing::TestWithParam<Language>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
            ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run on an X server";
            ASSERT_NE (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run on a session bus (dbus-run-session)";

            // As a screen reader does when it starts; the program looks at start.
            ASSERT_TRUE (screenReader ({ "enable" }));
        }

        void startIn (const Language& language)
        {
            updater.placeUpdateFile (version105);
            ASSERT_TRUE (updater.start (language.locale));
        }

        juce::StringArray readerArguments (const char* mode) const
        {
            return { mode, GetParam().code, STRINGS_TABLE };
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

    INSTANTIATE_TEST_SUITE_P (InEnglishAndJapanese, ScreenReader,
                              testing::Values (Language { "en_US.UTF-8", "en" }, Language { "ja_JP.UTF-8", "ja" }),
                              [] (const auto& info) { return std::string (info.param.code); });
}
