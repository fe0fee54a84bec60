/*
 * Runs the update-file maker as a child process and checks the bytes it writes with the
 * UpdateFileFormat helpers. It covers the size, the CRC trailer, the version word and text, where
 * a firmware image is placed, scrambling, seeding, and each kind of deliberate damage. Every test
 * goes through makeFile, which returns the written bytes and fails the test on a non-zero exit.
 */
#include "app/UpdateFileFormat.h"

#include <gtest/gtest.h>

#include <optional>

using namespace UpdateFileFormat;

namespace
{
    /** Runs the update-file maker and returns the bytes it wrote. */
    juce::MemoryBlock makeFile (const juce::StringArray& options)
    {
        // Each call gets a fresh temporary path, and the file is deleted once read, so calls never
        // see each other's output.
        const auto out = juce::File::createTempFile (".bin");
        juce::StringArray command { MAKE_UPDATE_FILE, out.getFullPathName() };
        command.addArray (options);

        juce::ChildProcess maker;
        EXPECT_TRUE (maker.start (command));
        EXPECT_TRUE (maker.waitForProcessToFinish (30000));
        // On a non-zero exit, the tool's output is shown with the failure.
        EXPECT_EQ (maker.getExitCode(), 0u) << maker.readAllProcessOutput();

        juce::MemoryBlock bytes;
        out.loadFileAsData (bytes);
        out.deleteFile();
        return bytes;
    }

    const unsigned char* bytesOf (const juce::MemoryBlock& m) { return static_cast<const unsigned char*> (m.getData()); }

    /** The stored CRC; none in a file that ends before the trailer does. */
    std::optional<unsigned short> trailer (const juce::MemoryBlock& m)
    {
        if (m.getSize() < (size_t) crcOffset + 2)
            return std::nullopt;

        // Read little-endian: bytes 0x34 then 0x12 at crcOffset give 0x1234.
        return (unsigned short) (bytesOf (m)[crcOffset] | bytesOf (m)[crcOffset + 1] << 8);
    }

    TEST (UpdateFileMaker, WritesAPlainFileWithItsVersionAndCrc)
    {
        const auto file = makeFile ({ "--version-text", "1.05", "--version-word", "0x01050000" });

        ASSERT_EQ (file.getSize(), (size_t) fileSize);
        // The trailer is the CRC of every byte before crcOffset. Comparing against the optional
        // also fails when the file is too short to hold it.
        EXPECT_EQ (crc16 (bytesOf (file), crcOffset), trailer (file));
        EXPECT_EQ (versionWord (bytesOf (file) + versionWordOffset), 0x01050000u);
        EXPECT_EQ (versionText (bytesOf (file) + versionTextOffset), "1.05");
    }

    TEST (UpdateFileMaker, ScramblesTheSameContentsUnderTheSameTrailer)
    {
        const auto plain = makeFile ({ "--version-text", "2.10", "--version-word", "0x02100000", "--seed", "7" });
        auto scrambled = makeFile ({ "--version-text", "2.10", "--version-word", "0x02100000", "--seed", "7", "--scrambled" });

        ASSERT_EQ (scrambled.getSize(), plain.getSize());
        ASSERT_TRUE (trailer (scrambled).has_value());
        // The scrambled file carries the same trailer as the plain one built from the same seed.
        EXPECT_EQ (trailer (scrambled), trailer (plain));
        // Its scrambled bytes no longer match that trailer.
        EXPECT_NE (crc16 (bytesOf (scrambled), crcOffset), trailer (scrambled));

        juce::uint64 table[256];
        fillCrc32Table (table);
        // The mask comes from the trailer through a CRC-32 table. Applied over crcOffset / 2 units
        // of the scrambled bytes, it must give back the plain file exactly.
        applyScrambleMask (static_cast<unsigned char*> (scrambled.getData()), crcOffset / 2, scrambleMask (trailer (scrambled).value(), table));
        EXPECT_EQ (scrambled, plain);
    }

    TEST (UpdateFileMaker, SameSeedSameFileOtherSeedOtherFile)
    {
        const juce::StringArray base { "--version-text", "1.00", "--version-word", "0x01000000" };
        auto withSeed = [&] (const char* seed) { auto o = base; o.addArray ({ "--seed", seed }); return makeFile (o); };

        // The seed alone fixes the contents: the same seed gives identical bytes, and another seed
        // gives different ones.
        EXPECT_EQ (withSeed ("3"), withSeed ("3"));
        EXPECT_NE (withSeed ("3"), withSeed ("4"));
    }

    TEST (UpdateFileMaker, LaysAFirmwareImageFromTheStart)
    {
        const auto image = juce::File::createTempFile (".img");
        const char firmware[] = "FIRMWARE";
        image.replaceWithData (firmware, 8);

        const auto file = makeFile ({ "--version-text", "1.00", "--version-word", "0", "--firmware", image.getFullPathName() });
        image.deleteFile();

        ASSERT_EQ (file.getSize(), (size_t) fileSize);
        EXPECT_EQ (std::memcmp (file.getData(), firmware, 8), 0);
        // The image is copied from offset 0, and the byte right after it is 0xFF.
        EXPECT_EQ (bytesOf (file)[8], 0xFF);
    }

    struct DamageCase
    {
        const char* damage;
        size_t size;
        // What each damage must leave intact: whether the CRC still matches, and whether the
        // version word and text still pass their checks.
        bool crcMatches, wordInRange, textValid;
    };

    class DamagedUpdateFile : public testing::TestWithParam<DamageCase>
    {
    };

    TEST_P (DamagedUpdateFile, IsDamagedInTheOneWayAskedFor)
    {
        const auto& c = GetParam();
        const auto file = makeFile ({ "--version-text", "1.05", "--version-word", "0x01050000", "--damage", c.damage });

        ASSERT_EQ (file.getSize(), c.size);
        EXPECT_EQ (crc16 (bytesOf (file), crcOffset) == trailer (file), c.crcMatches);
        EXPECT_EQ (versionWordInRange (bytesOf (file) + versionWordOffset), c.wordInRange);
        EXPECT_EQ (isVersionText (versionText (bytesOf (file) + versionTextOffset)), c.textValid);
    }

    // "short" and "long" change only the size, by one byte each way, and only "short" breaks the
    // CRC match. Each other kind keeps the full size and breaks exactly one check.
    const DamageCase kinds[] {
        { "short", fileSize - 1, false, true, true },
        { "long", fileSize + 1, true, true, true },
        { "crc", fileSize, false, true, true },
        { "version-word", fileSize, true, false, true },
        { "version-text", fileSize, true, true, false },
    };

    INSTANTIATE_TEST_SUITE_P (Kinds, DamagedUpdateFile, testing::ValuesIn (kinds));

    TEST (UpdateFileMaker, RefusesAnUnknownDamage)
    {
        juce::ChildProcess maker;
        ASSERT_TRUE (maker.start (juce::StringArray { MAKE_UPDATE_FILE, "/tmp/never-written.bin", "--damage", "tears" }));
        maker.waitForProcessToFinish (30000);
        // An unknown damage ends with exit code 2, and no output file is created.
        EXPECT_EQ (maker.getExitCode(), 2u);
        EXPECT_FALSE (juce::File ("/tmp/never-written.bin").exists());
    }
}
