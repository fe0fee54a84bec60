// The program from its Debian package, unpacked as dpkg installs it and started as a user starts
// it: by the menu entry's command through the link on the PATH, or by a relative path, from a
// working folder that holds an update file of its own. Only the file beside the program's real
// file may be read.

#include "tests/e2e/UpdaterSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using Request = SimulatedController::Request;
    using namespace UpdaterSteps;

    // Beside the program: 1.05, which the controller has already, so that area 0 is skipped and
    // the preparation names area 1. The decoys are 1.09 with other contents: read by mistake, it
    // would have area 0 written and the preparation name area 0.
    const juce::StringArray besideTheProgram { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "11" };
    const juce::StringArray decoy { "--version-text", "1.09", "--version-word", "0x01090000", "--seed", "29" };

    /** The unpacked package; or where KPX_INSTALLED_ROOT says the package is installed ("/" for
        the package as apt installed it on this system). */
    juce::File installedRoot()
    {
        const auto* root = std::getenv ("KPX_INSTALLED_ROOT");
        return juce::File (root != nullptr ? root : PACKAGE_ROOT);
    }

    SimulatedController::Settings deviceAt105()
    {
        SimulatedController::Settings s;
        s.versionWord = 0x01050000;
        return s;
    }

    class InstalledProgram : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
            // The clicks find the buttons in the window's accessibility tree.
            ASSERT_TRUE (Updater::switchAccessibilityOn());
            ASSERT_TRUE (updater.folder().getChildFile ("ZIRIDU4VozediZedozor").existsAsFile()) << "no package below " << installedRoot().getFullPathName();
            ASSERT_TRUE (workingFolder.createDirectory());
            testbed.plugIn();
            updater.placeUpdateFile (besideTheProgram);
        }

        void TearDown() override { workingFolder.deleteRecursively(); }

        /** Starts the program by the command, takes the update to its end, and checks that what
            went into the controller is the file beside the program. */
        void updateStartedAs (const juce::String& command, const juce::File& from, const juce::String& name)
        {
            Updater::placeUpdateFile (from, decoy, "kpxtlk4__v109.bin");

            ASSERT_TRUE (updater.startAs (command, from));
            ASSERT_TRUE (updater.waitForWindow ("Updater Program")) << command << " from " << from.getFullPathName();
            juce::Thread::sleep (settleMs);

            ASSERT_NO_FATAL_FAILURE (reachConfirmation (updater, testbed));
            updater.screenshot (name + "-confirm");

            // Start has the keyboard focus on the confirmation.
            updater.pressKey ("Return");
            ASSERT_NO_FATAL_FAILURE (waitForCompletion (testbed));
            ASSERT_TRUE (updater.clickButton (Caption::ok()));
            expectOrderlyExit (updater);

            const auto received = testbed.controller().received();
            const auto prepare = std::find_if (received.begin(), received.end(), [] (auto& r) { return r.request == Request::prepare; });
            ASSERT_NE (prepare, received.end());
            EXPECT_EQ (prepare->report[0], 0xF2) << "the versions compared were not those of the file beside the program";
            EXPECT_EQ (testbed.controller().acceptedBlocks(), 8);
            EXPECT_TRUE (flashHoldsFile (testbed.controller(), updater.folder().getChildFile ("kpxtlk4__v105.bin"), false, 0x1000));
        }

        ControllerTestbed testbed { deviceAt105() };
        Updater updater { installedRoot() };
        juce::File workingFolder = juce::File::createTempFile ("user-home");
    };

    //==============================================================================
    TEST_F (InstalledProgram, TheMenuEntryStartsItWithTheFileBesideTheProgram)
    {
        const auto entry = updater.root().getChildFile ("usr/share/applications/kpx-tlk4-updater.desktop");
        const auto exec = entry.loadFileAsString().fromFirstOccurrenceOf ("\nExec=", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        ASSERT_EQ (exec, "kpx-tlk4-updater") << "the menu starts the command on the PATH";

        updateStartedAs (exec, workingFolder, "installed-menu");
    }

    TEST_F (InstalledProgram, ARelativePathThroughTheLinkFindsTheFileBesideTheProgram)
    {
        // Taken at its word, "bin/kpx-tlk4-updater" from usr/ names usr/bin: a decoy waits there too.
        const auto usr = updater.root().getChildFile ("usr");
        Updater::placeUpdateFile (usr.getChildFile ("bin"), decoy, "kpxtlk4__v109.bin");

        updateStartedAs ("bin/kpx-tlk4-updater", usr, "installed-relative");
    }
}
