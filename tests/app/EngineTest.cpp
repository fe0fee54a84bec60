// The update engine against a simulated controller on a virtual HID device.

#include "hid/HidCtrl.h"
#include "tools/MainComponentProbe.h"

#include "tests/support/ComponentOnVirtualController.h"
#include "tests/support/FileModesObeyed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Request = SimulatedController::Request;
    using Fault = SimulatedController::Fault;
    using FaultKind = SimulatedController::FaultKind;

    // The seed differs from otherFirmware105's, so the two files share a version yet differ in
    // their bytes.
    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "21" };

    // Exactly four characters are copied and no terminator, so text must hold at least four; the
    // default "1.00" fills the field.
    SimulatedController::Settings deviceWith (juce::uint32 word, const char* text = "1.00")
    {
        SimulatedController::Settings s;
        s.versionWord = word;
        std::copy (text, text + 4, s.versionText.begin());
        return s;
    }

    // Reads four report bytes at offset at, low byte first, so at must be at most 60; for example
    // the bytes 00 00 1C 00 give 0x1C0000.
    std::uint32_t littleEndian (const std::array<std::uint8_t, 64>& r, int at)
    {
        return std::uint32_t (r[at]) | std::uint32_t (r[at + 1]) << 8 | std::uint32_t (r[at + 2]) << 16 | std::uint32_t (r[at + 3]) << 24;
    }

    //==============================================================================
    class Engine : public ComponentOnVirtualController
    {
    protected:
        /** OK, and Start once the versions show; returns the status the worker ended on. */
        int runUpdate()
        {
            // The first OK starts the worker. When the versions differ it stops at STS_CONFIRM and
            // a second OK acts as Start; an error status is returned without pressing again.
            press (component->okButton());
            EXPECT_TRUE (waitUntil ([&] { return component->status() != STS_IDLE; }));

            if (component->status() == STS_CONFIRM)
                press (component->okButton());

            EXPECT_TRUE (waitForWorkerToEnd());
            // Lets messages the worker posted on its way out reach the component before its status
            // is read.
            GuiTestEnvironment::pump (20);
            return component->status();
        }

        // Keeps the order in which the controller received the requests, so an index is the block
        // number.
        std::vector<SimulatedController::Received> requestsOf (Request kind)
        {
            std::vector<SimulatedController::Received> out;

            for (auto& r : controller().received())
                if (r.request == kind)
                    out.push_back (r);

            return out;
        }

        ::testing::AssertionResult flashEquals (const juce::MemoryBlock& plain, size_t from, size_t length)
        {
            const auto flash = controller().flash();

            // Both buffers are compared at the same offset, so from + length must lie within the
            // flash and within the plain file.
            if (std::memcmp (flash.data() + from, static_cast<const char*> (plain.getData()) + from, length) != 0)
                return ::testing::AssertionFailure() << "flash differs in 0x" << std::hex << from << "+0x" << length;

            return ::testing::AssertionSuccess();
        }
    };

    //==============================================================================
    TEST_F (Engine, DifferentVersionsWriteAllThreeAreasInTheirOrder)
    {
        const auto file = updateFile.make (version105);
        build();

        EXPECT_EQ (runUpdate(), STS_COMPLETE);
        EXPECT_TRUE (waitUntil ([&] { return MainComponentProbe::engineFindings (*component).finished; }));

        const auto plain = UpdateFileBesideTests::contentsOf (file);
        EXPECT_TRUE (flashEquals (plain, 0, 0x1D0000));
        // 15 blocks: seven of 0x20000 in area 0 from 0, seven of 0x20000 in area 1 from 0xE0000,
        // and one of 0x10000 in area 2 at 0x1C0000, ending at 0x1D0000.
        EXPECT_EQ (controller().acceptedBlocks(), 15);
        EXPECT_EQ (controller().sumMismatches(), 0);

        const auto received = controller().received();
        ASSERT_GE (received.size(), 3u);
        EXPECT_EQ (received[0].request, Request::mode);
        EXPECT_EQ (received[1].request, Request::version);
        EXPECT_EQ (received[2].request, Request::prepare);
        EXPECT_EQ (received[2].report[0], 0xF1);
        EXPECT_EQ (littleEndian (received[2].report, 2), 0x1C0000u);
        EXPECT_EQ (received[2].report[6], 0xFF);
        // The value at offset 7 is the length of area 2 written: 0x10000 here, and 0x1000 when
        // only its head goes, as in the next test.
        EXPECT_EQ (littleEndian (received[2].report, 7), 0x10000u);
        EXPECT_EQ (received.back().request, Request::finish);

        const auto addresses = requestsOf (Request::address);
        ASSERT_EQ (addresses.size(), 15u);

        for (int block = 0; block < 15; ++block)
        {
            const auto& a = addresses[(size_t) block].report;
            // For example block 9 is the third block of area 1: 0xE0000 + 0x20000 × 2 = 0x120000.
            // Block 14 is the only block of area 2.
            const std::uint32_t expected = block < 7 ? 0x20000u * block : (block < 14 ? 0xE0000u + 0x20000u * (block - 7) : 0x1C0000u);
            EXPECT_EQ (a[0], block < 7 ? 0xF1 : (block < 14 ? 0xF2 : 0xF7)) << block;
            EXPECT_EQ (littleEndian (a, 2), expected) << block;
            EXPECT_EQ (littleEndian (a, 7), block < 14 ? 0x20000u : 0x10000u) << block;
        }

        // 2115 chunks for a 0x20000 block and 1058 for 0x10000 fit 62 bytes a chunk. The last
        // chunk then holds 4 and 2 bytes (0x20000 − 2114 × 62 = 4, 0x10000 − 1057 × 62 = 2), which
        // is what report[2] of the first and last lastChunk requests is expected to be.
        EXPECT_EQ (requestsOf (Request::data).size(), 14u * 2115u + 1058u);
        EXPECT_EQ (requestsOf (Request::sum).size(), 15u);
        EXPECT_EQ (requestsOf (Request::finish).size(), 1u);

        const auto lasts = requestsOf (Request::lastChunk);
        ASSERT_EQ (lasts.size(), 15u);
        EXPECT_EQ (lasts[0].report[2], 4);
        EXPECT_EQ (lasts[14].report[2], 2);
    }

    TEST_F (Engine, EqualVersionsSkipArea0AndWriteTheHeadOfArea2)
    {
        const auto file = updateFile.make (version105);
        build (deviceWith (0x01050000));

        EXPECT_NE (MainComponentProbe::hidCtrl (*component), nullptr);
        EXPECT_EQ (runUpdate(), STS_COMPLETE);
        // 0x0E1000 is all of area 1 (0xE0000) plus the 0x1000 head of area 2.
        EXPECT_EQ (MainComponentProbe::engineFindings (*component).totalSize, 0x0E1000);

        const auto prepare = requestsOf (Request::prepare);
        ASSERT_EQ (prepare.size(), 1u);
        EXPECT_EQ (prepare[0].report[0], 0xF2);
        EXPECT_EQ (littleEndian (prepare[0].report, 7), 0x1000u);

        const auto addresses = requestsOf (Request::address);
        ASSERT_EQ (addresses.size(), 8u);
        // The eighth block is the head of area 2; its 0x1000 bytes end in a last chunk of 4 bytes,
        // because 0x1000 − 66 × 62 = 4.
        EXPECT_EQ (littleEndian (addresses[7].report, 7), 0x1000u);
        EXPECT_EQ (requestsOf (Request::lastChunk).back().report[2], 4);

        const auto plain = UpdateFileBesideTests::contentsOf (file);
        // The length 0xE0000 + 0x1000 runs from the start of area 1 to the end of the head of area
        // 2 at 0x1C1000; the bytes at 0 and at 0x1C1000, in and just past the parts written, must
        // keep 0xFF.
        EXPECT_TRUE (flashEquals (plain, 0xE0000, 0xE0000 + 0x1000));
        EXPECT_EQ (controller().flash()[0], 0xFF);
        EXPECT_EQ (controller().flash()[0x1C1000], 0xFF);
    }

    TEST_F (Engine, AScrambledFileSendsThePlainBytes)
    {
        auto scrambledOptions = version105;
        scrambledOptions.add ("--scrambled");
        updateFile.make (scrambledOptions);
        // Same options without --scrambled give the plain bytes to compare against. The copy is
        // deleted before build, so the engine finds only the scrambled file.
        const auto plainFile = updateFile.make (version105, "plain-copy.bin");
        const auto plain = UpdateFileBesideTests::contentsOf (plainFile);
        plainFile.deleteFile();

        build();
        EXPECT_EQ (runUpdate(), STS_COMPLETE);
        EXPECT_TRUE (MainComponentProbe::engineFindings (*component).scrambled);
        EXPECT_TRUE (flashEquals (plain, 0, 0x1D0000));
    }

    TEST_F (Engine, BusyPollsAreRepeatedUntilTheBlockIsAccepted)
    {
        updateFile.make (version105);
        auto settings = deviceWith (0x01050000);
        settings.busyAnswersPerBlock = 3;
        build (settings);

        EXPECT_EQ (runUpdate(), STS_COMPLETE);
        // Three busy answers and then an acceptance make four verify polls a block, and equal
        // versions write 8 blocks, so 32 in all.
        EXPECT_EQ (requestsOf (Request::verify).size(), 8u * 4u);
    }

    TEST_F (Engine, ShowsBothVersionsOnTheConfirmationAndWaits)
    {
        updateFile.make (version105);
        build (deviceWith (0x01000000, "1.00"));

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        const auto found = MainComponentProbe::engineFindings (*component);
        EXPECT_EQ (found.devVersion, "1.00");
        EXPECT_EQ (found.updVersion, "1.05");
        EXPECT_EQ (found.areaStatus[0], UPD_WRITE);

        // Nothing may go out while the confirmation waits: after 200 ms the controller has still
        // seen only the mode and version requests.
        GuiTestEnvironment::pump (200);
        EXPECT_EQ (component->status(), STS_CONFIRM);
        EXPECT_EQ (controller().received().size(), 2u);
    }

    TEST_F (Engine, ADeviceWithoutVersionTextCountsAsVersionZero)
    {
        updateFile.make (version105);
        auto settings = deviceWith (0x01000000);
        // A text field of four 0xFF bytes must be read as version 0.00 instead of being refused.
        settings.versionText = { { 0xFF, 0xFF, 0xFF, 0xFF } };
        build (settings);

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        EXPECT_EQ (MainComponentProbe::engineFindings (*component).devVersion, "0.00");
    }

    //==============================================================================
    struct FileCase
    {
        const char* story;
        // An empty string means an intact file made without --damage.
        const char* damage; ///< null: no file at all
        int expected;
    };

    std::ostream& operator<< (std::ostream& os, const FileCase& c) { return os << c.story; }

    class RefusedUpdateFile : public Engine, public testing::WithParamInterface<FileCase>
    {
    };

    TEST_P (RefusedUpdateFile, EndsTheFirstCycleWithItsIdentifier)
    {
        if (GetParam().damage != nullptr)
        {
            auto options = version105;

            if (*GetParam().damage != 0)
                options.addArray ({ "--damage", GetParam().damage });

            updateFile.make (options);
        }

        build();

        EXPECT_EQ (runUpdate(), GetParam().expected);
        // No version request: a refused file ends the cycle before the device's version is asked
        // for.
        EXPECT_EQ (controller().count (Request::version), 0);
        EXPECT_NE (MainComponentProbe::engineFindings (*component).updFileState, 8);
    }

    const FileCase refusedFiles[] {
        { "no file", nullptr, ERR_FILE_NOT_FOUND },
        { "one byte short", "short", ERR_FILE_SIZE },
        { "one byte long", "long", ERR_FILE_SIZE },
        { "broken CRC", "crc", ERR_FILE_CRC },
        { "version word out of range", "version-word", ERR_FILE_VERSION },
        { "version text with a comma", "version-text", ERR_FILE_VERSION },
    };

    INSTANTIATE_TEST_SUITE_P (Identifiers, RefusedUpdateFile, testing::ValuesIn (refusedFiles));

    TEST_F (Engine, OnlyNamesOfTheRightLengthAndPrefixAreTaken)
    {
        // One name is a character too long and the other has its prefix in capitals; with neither
        // taken, no file is found.
        updateFile.make (version105, "kpxtlk4__v1050.bin");
        updateFile.make (version105, "KPXTLK4__v105.bin");
        build();

        EXPECT_EQ (runUpdate(), ERR_FILE_NOT_FOUND);
    }

    TEST_F (Engine, TheSuffixMayBeInCapitals)
    {
        updateFile.make (version105, "kpxtlk4__V105.BIN");
        build();

        press (component->okButton());
        EXPECT_TRUE (waitForStatus (STS_CONFIRM));
    }

    TEST_F (Engine, AFileThatCannotBeLoadedIsE02)
    {
        build();
        // A directory with the right prefix stands where a file is expected, so it exists but
        // cannot be loaded.
        const auto folder = UpdateFileBesideTests::folder().getChildFile ("kpxtlk4__unreadable");
        folder.createDirectory();

        unsigned int word = 0;
        juce::String text;
        EXPECT_EQ (component->ParseUpdFile (folder, (int) folder.getSize(), &word, text), ERR_FILE_LOAD);
        EXPECT_EQ (component->ParseUpdFile (folder.getChildFile ("gone"), 0x200000, &word, text), ERR_FILE_NOT_FOUND);
        folder.deleteRecursively();
    }

    //==============================================================================
    // The update file changed once it has been checked: the bytes sent must be the checked ones.

    const juce::StringArray otherFirmware105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "22" };

    /** Puts other bytes into the checked file itself: the same inode, as cp over a file does. */
    void overwriteInPlace (const juce::File& checked, const juce::File& other)
    {
        const auto bytes = UpdateFileBesideTests::contentsOf (other);
        // O_TRUNC writes over the same inode, so the path and inode stay and only the size, time
        // and bytes may tell the change.
        const int fd = ::open (checked.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
        ::close (fd);
    }

    struct ChangeCase
    {
        const char* story;
        void (*change) (const juce::File& checked, const juce::File& other);
    };

    std::ostream& operator<< (std::ostream& os, const ChangeCase& c) { return os << c.story; }

    const ChangeCase fileChanges[] = {
        { "deleted", [] (const juce::File& checked, const juce::File&) { checked.deleteFile(); } },
        { "cut short", [] (const juce::File& checked, const juce::File&) { ::truncate (checked.getFullPathName().toRawUTF8(), 0x100000); } },
        { "overwritten in place", overwriteInPlace },
        { "overwritten in place, its time kept", [] (const juce::File& checked, const juce::File& other) {
             // As cp -p does: only the bytes tell this file from the one checked.
             struct stat before = {};
             ::stat (checked.getFullPathName().toRawUTF8(), &before);
             overwriteInPlace (checked, other);
             // The access and modification times from before the overwrite are put back, leaving
             // the same inode, size and time as the checked file.
             const timespec times[2] = { before.st_atim, before.st_mtim };
             ::utimensat (AT_FDCWD, checked.getFullPathName().toRawUTF8(), times, 0);
         } },
        { "replaced by rename", [] (const juce::File& checked, const juce::File& other) {
             ::rename (other.getFullPathName().toRawUTF8(), checked.getFullPathName().toRawUTF8());
         } },
        { "made unreadable", [] (const juce::File& checked, const juce::File&) { ::chmod (checked.getFullPathName().toRawUTF8(), 0); } },
    };

    // Each change happens between the checks and Start, and each one must end in ERR_FILE_OPEN
    // with no chunk or sum sent.
    class ChangedUpdateFile : public Engine, public testing::WithParamInterface<ChangeCase>
    {
    protected:
        // Root reads past a file's mode; the program's user does not.
        FileModesObeyed asAUser;
    };

    TEST_P (ChangedUpdateFile, AfterTheChecksIsE32BeforeAnyFirmwareGoesOut)
    {
        const auto checked = updateFile.make (version105);
        const auto other = updateFile.make (otherFirmware105, "kpxtlk4__v105.other");
        build();

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        // The file changes after the confirmation has shown, that is after it was checked, and
        // before Start.
        GetParam().change (checked, other);
        press (component->okButton());

        EXPECT_TRUE (waitForWorkerToEnd());
        EXPECT_EQ (component->status(), ERR_FILE_OPEN);
        EXPECT_EQ (controller().count (Request::data), 0);
        EXPECT_EQ (controller().count (Request::sum), 0);
    }

    INSTANTIATE_TEST_SUITE_P (Ways, ChangedUpdateFile, testing::ValuesIn (fileChanges));

    TEST_F (Engine, AFileCutShortWhileABlockGoesOutStopsBeforeTheNextBlocksFirstChunk)
    {
        const auto checked = updateFile.make (version105);

        // An answer a millisecond: the first block takes seconds, time enough to cut the file.
        auto settings = deviceWith (0x01050000);
        // Each answer waits a millisecond, so a block of more than 2115 exchanges takes seconds.
        settings.answerDelayMs = 1;
        build (settings);

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));
        press (component->okButton());
        ASSERT_TRUE (waitUntil ([&] { return controller().count (Request::data) > 0; }));
        ::truncate (checked.getFullPathName().toRawUTF8(), 0x100000);

        EXPECT_TRUE (waitForWorkerToEnd());
        EXPECT_EQ (component->status(), ERR_FILE_OPEN);
        // The first block is sent, summed and accepted, and the second block's address goes out,
        // but none of its chunks do.
        EXPECT_EQ (controller().acceptedBlocks(), 1);
        EXPECT_EQ (controller().count (Request::address), 2);
        EXPECT_EQ (controller().count (Request::data), 2115);
        EXPECT_EQ (controller().count (Request::sum), 1);
    }

    //==============================================================================
    struct DeviceCase
    {
        const char* story;
        SimulatedController::Settings settings;
        int expected;
    };

    std::ostream& operator<< (std::ostream& os, const DeviceCase& c) { return os << c.story; }

    class DeviceVersion : public Engine, public testing::WithParamInterface<DeviceCase>
    {
    };

    // A version that cannot be read ends the update before any prepare request is sent.
    TEST_P (DeviceVersion, ThatCannotBeReadEndsWithE11)
    {
        updateFile.make (version105);
        build (GetParam().settings);

        EXPECT_EQ (runUpdate(), GetParam().expected);
        EXPECT_EQ (controller().count (Request::prepare), 0);
    }

    const DeviceCase deviceVersionAnswers[] {
        { "word byte 5 above 0x31", deviceWith (0x00000032), ERR_DEVICE_VERSION },
        { "bad text, versions differ", deviceWith (0x01000000, "1.0a"), ERR_DEVICE_VERSION },
        { "bad text, versions equal", deviceWith (0x01050000, "10.5"), ERR_DEVICE_VERSION },
    };

    INSTANTIATE_TEST_SUITE_P (Answers, DeviceVersion, testing::ValuesIn (deviceVersionAnswers));

    //==============================================================================
    struct FaultCase
    {
        const char* story;
        Fault fault;
        int expected;
    };

    std::ostream& operator<< (std::ostream& os, const FaultCase& c) { return os << c.story; }

    class DeviceFault : public Engine, public testing::WithParamInterface<FaultCase>
    {
    };

    TEST_P (DeviceFault, EndsTheUpdateWithItsIdentifier)
    {
        updateFile.make (version105);
        build (deviceWith (0x01050000));
        // The second field is which occurrence of the request the fault hits, as the wait on count
        // in runUntilTheStall shows.
        controller().addFault (GetParam().fault);

        EXPECT_EQ (runUpdate(), GetParam().expected);

        // Whatever went wrong, the device never accepted a block whose sum it did not check.
        EXPECT_EQ (controller().sumMismatches(), 0);
    }

    // Only some reasons keep an identifier of their own: reasons 1 to 4 for mode, 2 for sum, and 3
    // and 4 for verify. Every other refusal and every wrong echo ends in ERR_GENERAL.
    const FaultCase faultAnswers[] {
        { "mode refused, reason 1", { Request::mode, 1, FaultKind::errorAnswer, 1 }, ERR_DEV_REASON_1 },
        { "mode refused, reason 2", { Request::mode, 1, FaultKind::errorAnswer, 2 }, ERR_DEV_REASON_2 },
        { "mode refused, reason 3", { Request::mode, 1, FaultKind::errorAnswer, 3 }, ERR_DEV_REASON_3 },
        { "mode refused, reason 4", { Request::mode, 1, FaultKind::errorAnswer, 4 }, ERR_DEV_REASON_4 },
        { "mode refused, reason 5", { Request::mode, 1, FaultKind::errorAnswer, 5 }, ERR_GENERAL },
        { "mode refused, unknown reason", { Request::mode, 1, FaultKind::errorAnswer, 9 }, ERR_GENERAL },
        { "version refused", { Request::version, 1, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "prepare refused", { Request::prepare, 1, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "address refused", { Request::address, 2, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "a chunk refused", { Request::data, 100, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "a last chunk refused", { Request::lastChunk, 1, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "a chunk refused with reason 5", { Request::data, 7, FaultKind::errorAnswer, 5 }, ERR_GENERAL },
        { "a chunk answered by another target", { Request::data, 3, FaultKind::wrongEcho }, ERR_GENERAL },
        { "prepare answered by another target", { Request::prepare, 1, FaultKind::wrongEcho }, ERR_GENERAL },
        { "address answered by another target", { Request::address, 2, FaultKind::wrongEcho }, ERR_GENERAL },
        { "sum answered by another target", { Request::sum, 1, FaultKind::wrongEcho }, ERR_GENERAL },
        { "verify answered by another target", { Request::verify, 3, FaultKind::wrongEcho }, ERR_GENERAL },
        { "sum refused, reason 2", { Request::sum, 1, FaultKind::errorAnswer, 2 }, ERR_DEV_REASON_2 },
        { "sum refused, reason 1", { Request::sum, 1, FaultKind::errorAnswer, 1 }, ERR_GENERAL },
        { "verify refused, reason 3", { Request::verify, 1, FaultKind::errorAnswer, 3 }, ERR_DEV_REASON_3 },
        { "verify refused, reason 4", { Request::verify, 2, FaultKind::errorAnswer, 4 }, ERR_DEV_REASON_4 },
        { "verify refused, reason 2", { Request::verify, 1, FaultKind::errorAnswer, 2 }, ERR_GENERAL },
    };

    INSTANTIATE_TEST_SUITE_P (Answers, DeviceFault, testing::ValuesIn (faultAnswers));

    TEST_F (Engine, ARefusedChunkStillSendsTheRestOfTheBlockButNoSum)
    {
        updateFile.make (version105);
        build (deviceWith (0x01050000));
        // The tenth chunk of the first block is refused.
        controller().addFault ({ Request::data, 10, FaultKind::errorAnswer, 1 });

        EXPECT_EQ (runUpdate(), ERR_GENERAL);
        // The block's remaining chunks still go out, so all 2115 are counted, but a block with a
        // refused chunk is never summed.
        EXPECT_EQ (controller().count (Request::data), 2115);
        EXPECT_EQ (controller().count (Request::sum), 0);
    }

    TEST_F (Engine, AWrongEchoToTheVersionQueryIsForgivenByTheConfirmation)
    {
        updateFile.make (version105);
        build();
        controller().addFault ({ Request::version, 1, FaultKind::wrongEcho });

        // A wrong echo to the version query must not end the update; the confirmation still shows.
        press (component->okButton());
        EXPECT_TRUE (waitForStatus (STS_CONFIRM));
    }

    TEST_F (Engine, NoAnswerToTheModeQueryTimesOutWithE36)
    {
        updateFile.make (version105);
        build();
        controller().addFault ({ Request::mode, 1, FaultKind::noAnswer });

        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_EQ (runUpdate(), ERR_TIMEOUT);
        // At least 9.9 s have passed, the 10 s the exchange waits for an answer less a margin for
        // the millisecond counter.
        EXPECT_GE (juce::Time::getMillisecondCounter() - started, 9900u);
    }

    //==============================================================================
    struct RemovalCase
    {
        int status;
        // mode stands for the confirmation: there no fault is set, and the test unplugs the device
        // itself.
        Request at; ///< the request during which the controller goes; mode means at the confirmation
    };

    std::ostream& operator<< (std::ostream& os, const RemovalCase& c) { return os << "status " << c.status; }

    class Removal : public Engine, public testing::WithParamInterface<RemovalCase>
    {
    };

    TEST_P (Removal, DuringTheUpdateEndsWithE37ThatNothingOverwrites)
    {
        updateFile.make (version105);
        build (deviceWith (0x01050000));

        if (GetParam().status != STS_CONFIRM)
            controller().addFault ({ GetParam().at, 1, FaultKind::removal });

        // The virtual device disconnects once a removal fault fires, so the removal happens in the
        // middle of the named request.
        device->unplugOnRemovalFault();

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));

        if (GetParam().status == STS_CONFIRM)
            device->unplug();
        else
            press (component->okButton());

        EXPECT_TRUE (waitForWorkerToEnd());
        GuiTestEnvironment::pump (50);
        // E37 must stay after the worker ends; nothing that follows may overwrite it.
        EXPECT_EQ (component->status(), ERR_REMOVED);
        EXPECT_EQ (MainComponentProbe::hidCtrl (*component)->m_connected, 0);
        EXPECT_EQ (component->getWidth(), 800);
    }

    const RemovalCase removalStatuses[] {
        { STS_CONFIRM, Request::mode },
        { STS_PREPARE, Request::prepare },
        { STS_SET_ADDR, Request::address },
        { STS_SEND_DATA, Request::data },
        { STS_SEND_SUM, Request::sum },
        { STS_VERIFY, Request::verify },
    };

    INSTANTIATE_TEST_SUITE_P (Statuses, Removal, testing::ValuesIn (removalStatuses));

    TEST_F (Engine, ARemovalBeforeOkChangesNothingAndOkThenShowsE21)
    {
        build();
        device->unplug();
        GuiTestEnvironment::pump (100);

        // A removal before OK leaves the idle screen as it is.
        EXPECT_EQ (component->status(), STS_IDLE);
        press (component->okButton());
        // The status is ERR_NOT_CONNECTED as soon as press returns, and no worker thread is
        // started.
        EXPECT_EQ (component->status(), ERR_NOT_CONNECTED);
        EXPECT_FALSE (component->isThreadRunning());
    }

    //==============================================================================
    // A controller that stops reading its output reports while firmware goes in: its next report
    // cannot be written, and every way out still ends in order, within the 5 s that stopping the
    // worker may take before the framework ends it by force.

    constexpr juce::uint32 stopLimitMs = 5000;

    struct StallCase
    {
        // The report for this status is the one that can no longer be written.
        int status;       ///< the status whose report cannot be written
        Request lastRead; ///< the last request the controller reads, and answers
        int occurrence;
    };

    std::ostream& operator<< (std::ostream& os, const StallCase& c) { return os << "status " << c.status; }

    class StalledController : public Engine, public testing::WithParamInterface<StallCase>
    {
    protected:
        /** Starts an update and runs it until the controller has read its last report. */
        void runUntilTheStall()
        {
            updateFile.make (version105);
            build (deviceWith (0x01050000));
            // The controller answers the given occurrence of lastRead and then reads nothing more.
            controller().addFault ({ GetParam().lastRead, GetParam().occurrence, FaultKind::stopsReading });

            press (component->okButton());
            ASSERT_TRUE (waitForStatus (STS_CONFIRM));
            press (component->okButton());
            // First wait until the controller has read its last report, then until the worker has
            // moved on to the status whose report will stall.
            ASSERT_TRUE (waitUntil ([&] { return controller().count (GetParam().lastRead) == GetParam().occurrence; }));
            ASSERT_TRUE (waitForStatus (GetParam().status));
        }
    };

    TEST_P (StalledController, ARemovalStopsTheWorkerWithE37WithinTheStopLimit)
    {
        ASSERT_NO_FATAL_FAILURE (runUntilTheStall());

        // The worker's report is still on its way to the full wire when the cable goes.
        GuiTestEnvironment::pump (200);
        const auto unplugged = juce::Time::getMillisecondCounter();
        device->unplug();

        // The worker must end within the stop limit even though its report can never be written.
        EXPECT_TRUE (waitUntil ([&] { return ! component->isThreadRunning(); }, (int) stopLimitMs));
        EXPECT_LT (juce::Time::getMillisecondCounter() - unplugged, stopLimitMs);
        GuiTestEnvironment::pump (50);
        EXPECT_EQ (component->status(), ERR_REMOVED);
        EXPECT_EQ (component->getWidth(), 800);
    }

    TEST_P (StalledController, TheExchangeRunsOutWithE36AndCloseOnTheFailureScreenStopsEverything)
    {
        ASSERT_NO_FATAL_FAILURE (runUntilTheStall());

        // The report is never written: the exchange waits its 10 s for an answer that cannot come.
        EXPECT_TRUE (waitForWorkerToEnd());
        GuiTestEnvironment::pump (50);
        // With nothing read, the exchange waits its full time and ends in ERR_TIMEOUT, and the
        // failure screen shows Cancel.
        EXPECT_EQ (component->status(), ERR_TIMEOUT);
        ASSERT_TRUE (component->cancelButton().isVisible());

        press (component->cancelButton());
        // Cancel on the failure screen has already stopped the worker by the time press returns.
        EXPECT_FALSE (component->isThreadRunning());

        // Letting go of the controller does not wait for the report that is still stuck.
        const auto closing = juce::Time::getMillisecondCounter();
        component.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - closing, stopLimitMs);
        // The update never reached its end, so no finish request was sent.
        EXPECT_EQ (controller().count (Request::finish), 0);
    }

    const StallCase stalledStatuses[] {
        { STS_SET_ADDR, Request::verify, 1 }, // block 1 accepted; block 2 is announced
        { STS_SEND_DATA, Request::address, 1 },
        { STS_SEND_SUM, Request::data, 2115 },
        { STS_VERIFY, Request::sum, 1 },
    };

    INSTANTIATE_TEST_SUITE_P (Statuses, StalledController, testing::ValuesIn (stalledStatuses));

    //==============================================================================
    // On the confirmation screen the worker sleeps until Start, the controller's removal or a
    // stop wakes it, and each of them moves it on without waiting for anything else.

    enum class WayOn
    {
        start,
        removal,
        stop
    };

    struct ConfirmationCase
    {
        const char* story;
        WayOn way;
    };

    std::ostream& operator<< (std::ostream& os, const ConfirmationCase& c) { return os << c.story; }

    class Confirmation : public Engine, public testing::WithParamInterface<ConfirmationCase>
    {
    };

    TEST_P (Confirmation, TheWorkerSleepsUntilWokenAndThenGoesOnAtOnce)
    {
        updateFile.make (version105);
        build (deviceWith (0x01000000));

        press (component->okButton());
        ASSERT_TRUE (waitForStatus (STS_CONFIRM));

        // The cycle that finds the confirmation may still be to come; no other follows.
        const int cyclesAtConfirmation = MainComponentProbe::cyclesRun (*component);
        // A worker that sleeps runs at most the one cycle still due; a worker that polled would
        // add cycles within these 300 ms.
        GuiTestEnvironment::pump (300);
        EXPECT_LE (MainComponentProbe::cyclesRun (*component) - cyclesAtConfirmation, 1);
        ASSERT_TRUE (component->isThreadRunning());

        const auto woken = juce::Time::getMillisecondCounter();

        switch (GetParam().way)
        {
            case WayOn::start:
                press (component->okButton());
                EXPECT_TRUE (waitUntil ([&] { return controller().count (Request::prepare) == 1; }, (int) stopLimitMs));
                break;

            case WayOn::removal:
                device->unplug();
                EXPECT_TRUE (waitUntil ([&] { return ! component->isThreadRunning(); }, (int) stopLimitMs));
                EXPECT_EQ (component->status(), ERR_REMOVED);
                break;

            case WayOn::stop:
                // Stopping returns only once the thread has stopped, and it leaves the
                // confirmation status as it was.
                component->shutDownEngine();
                EXPECT_FALSE (component->isThreadRunning());
                EXPECT_EQ (component->status(), STS_CONFIRM);
                break;
        }

        // Whichever way it is woken, the worker moves on within the stop limit; it does not wait
        // out a timeout.
        EXPECT_LT (juce::Time::getMillisecondCounter() - woken, stopLimitMs);
    }

    const ConfirmationCase waysOn[] {
        { "Start", WayOn::start },
        { "removal", WayOn::removal },
        { "stop", WayOn::stop },
    };

    INSTANTIATE_TEST_SUITE_P (WaysOn, Confirmation, testing::ValuesIn (waysOn));
}
