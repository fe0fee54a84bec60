// The real program as a blind user meets it: Debian's screen reader, Orca, runs on the test's own
// session bus and X server, with its speech written to its debug log; the program is used by the
// keyboard alone, and the test reads back what Orca said.

#include "tests/accessibility/ReaderScript.h"
#include "tests/e2e/UpdaterSteps.h"

#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

namespace
{
    using namespace UpdaterSteps;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "11" };

    constexpr int orcaStartMs = 60000;

    // Orca speaks what the events tell it when it has handled them: each key waits for that.
    constexpr int speechSettleMs = 2000;

    /** One text of the string tables, as translators gave it. */
    juce::String textOf (const char* name, const char* language)
    {
        juce::StringArray rows;
        rows.addLines (juce::File (STRINGS_TABLE).loadFileAsString());

        for (const auto& row : rows)
        {
            const auto cells = juce::StringArray::fromTokens (row, "\t", {});

            if (cells.size() == 3 && cells[0] == name && cells[1] == language)
                return cells[2];
        }

        return {};
    }

    struct Language
    {
        const char* locale;    ///< as the program is started in it
        const char* code;      ///< as the text tables name it
        const char* neighbour; ///< the code of the language next to it in the list
        const char* toNeighbour;
        const char* back;

        friend void PrintTo (const Language& l, std::ostream* os) { *os << l.code; }
    };

    class Orca : public testing::TestWithParam<Language>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (assertReaderSurroundings());

            // Settings of its own, so that a user's never play a part; its speech goes to the log,
            // each line as it is said (Orca buffers it otherwise, and loses the rest at a kill).
            ASSERT_TRUE (preferences.createDirectory());
            ASSERT_TRUE (preferences.getChildFile ("orca-customizations.py")
                             .replaceWithText ("import orca.debug\n"
                                               "if orca.debug.debugFile:\n"
                                               "    orca.debug.debugFile.reconfigure(line_buffering=True)\n"));
            ASSERT_TRUE (orca.start ({ "orca", "--replace", "--user-prefs", preferences.getFullPathName(), "--debug-file",
                                       log.getFullPathName() },
                                     0));
            // Orca 43 says the one when it starts listening, Orca 48 the other.
            auto listening = [this] {
                const auto said = log.loadFileAsString();
                return said.contains ("Starting ATSPI registry") || said.contains ("Starting Atspi main event loop");
            };
            ASSERT_TRUE (pollUntil (listening, orcaStartMs, 200)) << "Orca did not start";
            juce::Thread::sleep (speechSettleMs);
        }

        void TearDown() override
        {
            orca.kill();
            preferences.deleteRecursively();
        }

        void startIn (const Language& language)
        {
            updater.placeUpdateFile (version105);
            ASSERT_TRUE (updater.start (language.locale));
            ASSERT_TRUE (updater.waitForWindow (textOf ("STR_0000", language.code)));

            // As a desktop gives a new window the keyboard; a lone Shift first, which the bare
            // X server now and then loses.
            Updater::run ({ "xdotool", "windowfocus", "--sync", updater.window() });
            updater.pressKey ("shift");
            juce::Thread::sleep (speechSettleMs);
        }

        void press (const char* key)
        {
            updater.pressKey (key);
            juce::Thread::sleep (speechSettleMs);
        }

        ::testing::AssertionResult orcaSaid (const char* scenario)
        {
            orca.kill();
            return runReaderScript ({ "/usr/bin/python3", ORCA_SAID_SCRIPT, log.getFullPathName(), scenario, GetParam().code,
                                      STRINGS_TABLE, GetParam().neighbour });
        }

        juce::File preferences = juce::File::createTempFile ("orca-preferences");
        juce::TemporaryFile logFile { ".log" };
        juce::File log = logFile.getFile();
        juce::ChildProcess orca;
        ControllerTestbed testbed { [] { SimulatedController::Settings s; s.versionWord = 0x01000000; return s; }() };
        Updater updater;
    };

    TEST_P (Orca, SpeaksEveryScreenOfAKeyboardOnlyUpdate)
    {
        testbed.plugIn();
        ASSERT_NO_FATAL_FAILURE (startIn (GetParam()));

        // Shift+Tab goes back over Cancel to the language list, where a choice is heard, then the
        // same in the open list, which Escape closes unchanged; Tab leads back to OK.
        const auto& language = GetParam();
        press ("shift+Tab");
        press ("shift+Tab");
        press (language.toNeighbour);
        press (language.back);
        press ("space");
        press (language.toNeighbour);
        press ("Escape");
        press ("Tab");
        press ("Tab");

        // OK on the language screen, Start on the confirmation, OK on the completion.
        press ("Return");
        ASSERT_TRUE (testbed.controller().waitFor (SimulatedController::Request::version, 1, 20000));
        juce::Thread::sleep (speechSettleMs);
        press ("Return");
        ASSERT_NO_FATAL_FAILURE (waitForCompletion (testbed));
        juce::Thread::sleep (speechSettleMs);
        updater.pressKey ("Return");
        expectOrderlyExit (updater);

        EXPECT_EQ (testbed.controller().acceptedBlocks(), 15);
        EXPECT_TRUE (orcaSaid ("update"));
    }

    TEST_P (Orca, SpeaksTheErrorIdentifierWhenNoControllerIsConnected)
    {
        ASSERT_NO_FATAL_FAILURE (startIn (GetParam()));

        press ("Return");
        updater.pressKey ("Return");
        expectOrderlyExit (updater);

        EXPECT_TRUE (orcaSaid ("not-connected"));
    }

    const Language languages[] = {
        { "en_US.UTF-8", "en", "fr", "Down", "Up" },
        { "ja_JP.UTF-8", "ja", "ko", "Up", "Down" },
    };

    INSTANTIATE_TEST_SUITE_P (InEnglishAndJapanese, Orca, testing::ValuesIn (languages),
                              [] (const auto& info) { return std::string (info.param.code); });
}
