// The program's own folder is that of its real file, however it is reached.

#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // Lays out a tree under a temporary root: the real program in usr/lib/updater, an empty
    // usr/bin for links, and a fallback path that is never created.
    class ProgramFolderTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (programDir.createDirectory());
            ASSERT_TRUE (binDir.createDirectory());
            ASSERT_TRUE (program.create());
        }

        // The tree holds folders and links, so the whole root is deleted recursively.
        void TearDown() override { root.getFile().deleteRecursively(); }

        juce::TemporaryFile root { "program-folder" };
        juce::File programDir = root.getFile().getChildFile ("usr/lib/updater");
        juce::File binDir = root.getFile().getChildFile ("usr/bin");
        juce::File program = programDir.getChildFile ("updater");
        juce::File fallback = root.getFile().getChildFile ("elsewhere/updater");
    };

    TEST_F (ProgramFolderTest, LinksOnTheWayAreResolvedToTheRealFile)
    {
        // A relative link on the PATH, as the package installs it, and a link to that link.
        const auto command = binDir.getChildFile ("kpx-tlk4-updater");
        const auto alias = root.getFile().getChildFile ("alias");
        // The target is relative, so it resolves from usr/bin rather than from the working
        // directory.
        ASSERT_EQ (symlink ("../lib/updater/updater", command.getFullPathName().toRawUTF8()), 0);
        // The alias points at the command link, which makes two hops to the real file.
        ASSERT_EQ (symlink (command.getFullPathName().toRawUTF8(), alias.getFullPathName().toRawUTF8()), 0);

        for (const auto& start : { program, command, alias })
            EXPECT_EQ (ProgramFolder::fromExecutableLink (start.getFullPathName().toRawUTF8(), fallback), programDir)
                << start.getFullPathName();
    }

    TEST_F (ProgramFolderTest, AnUnreadableLinkFallsBackAndSaysSo)
    {
        const auto missing = root.getFile().getChildFile ("no-such-link");

        testing::internal::CaptureStderr();
        const auto folder = ProgramFolder::fromExecutableLink (missing.getFullPathName().toRawUTF8(), fallback);
        const auto said = juce::String (testing::internal::GetCapturedStderr());

        // The fallback file does not exist; only its folder is expected.
        EXPECT_EQ (folder, fallback.getParentDirectory());
        EXPECT_TRUE (said.contains (missing.getFullPathName())) << said;
        EXPECT_TRUE (said.contains ("No such file or directory")) << said;
        // A trailing newline is allowed, but the message must stay on one line.
        EXPECT_EQ (said.trimEnd().indexOfChar ('\n'), -1) << "one line: " << said;
    }
}
