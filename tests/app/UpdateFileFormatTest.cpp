/*
 * Tests the update file helpers: the CRC-16 against a bit-by-bit reference, entries of the CRC-32
 * table, the block sum, the XOR scrambling, and the version word and text checks. The last tests
 * build whole files in memory with FileBytes and pass them through checkContents, which reads the
 * size, then the stored CRC, then the version word, then the version text. A refusal at one step
 * keeps what the earlier steps read and leaves later fields empty. Scrambled files are turned
 * plain in place, with the mask taken from the stored CRC.
 */
#include "app/UpdateFileFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UpdateFileFormat;

namespace
{
    TEST (UpdateFileCrc, IsCrc16XmodemWithItsPublishedCheckValue)
    {
        const unsigned char check[] = { '1', '2', '3', '4', '5', '6', '7', '8', '9' };
        // Zero and negative lengths both give 0, so the register starts at 0 and an empty run adds
        // nothing.
        EXPECT_EQ (crc16 (check, sizeof (check)), 0x31C3);
        EXPECT_EQ (crc16 (check, 0), 0);
        EXPECT_EQ (crc16 (check, -1), 0);
    }

    /** The CRC as defined, a bit at a time. */
    unsigned short crc16BitByBit (const unsigned char* data, long length)
    {
        // Starts at 0 with no final XOR, matching crc16's result of 0 for an empty run.
        unsigned int crc = 0;

        for (long i = 0; i < length; ++i)
        {
            // Each byte enters the top of the 16-bit register. Bits shifted past bit 15 never flow
            // back down, so cutting them off at the return leaves the exact 16-bit CRC.
            crc ^= (unsigned int) data[i] << 8;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
        }

        return (unsigned short) crc;
    }

    std::vector<unsigned char> pattern (size_t size)
    {
        std::vector<unsigned char> bytes (size);

        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (unsigned char) (i * 37 + 11 + (i >> 8));

        return bytes;
    }

    TEST (UpdateFileCrc, GivesTheBitByBitCrcAtEveryLengthAndStart)
    {
        // Past several 64-byte steps and every remainder, from every start within a word.
        const auto bytes = pattern (400);

        // Sixteen starts times every length up to the end makes about 6,000 comparisons; ASSERT
        // stops at the first mismatch and names its start and length.
        for (long start = 0; start < 16; ++start)
            for (long length = 0; start + length <= (long) bytes.size(); ++length)
                ASSERT_EQ (crc16 (bytes.data() + start, length), crc16BitByBit (bytes.data() + start, length))
                    << "start " << start << ", length " << length;
    }

    TEST (UpdateFileCrc, GivesTheBitByBitCrcOverAWholeFile)
    {
        const auto bytes = pattern (fileSize);
        // The CRC covers every byte before crcOffset, the same span that seal and checkContents
        // use.
        EXPECT_EQ (crc16 (bytes.data(), crcOffset), crc16BitByBit (bytes.data(), crcOffset));
    }

    TEST (UpdateFileCrc, Crc32TableIsTheMsbFirstTableOfItsPolynomial)
    {
        juce::uint64 table[256];
        fillCrc32Table (table);

        // Entries are 64-bit, so only the low 32 bits are compared. Entry 1 equals the polynomial
        // itself, which holds for the MSB-first table.
        EXPECT_EQ (table[0] & 0xFFFFFFFF, 0u);
        EXPECT_EQ (table[1] & 0xFFFFFFFF, 0x04C11DB7u);
        EXPECT_EQ (table[128] & 0xFFFFFFFF, 0x690CE0EEu);
        EXPECT_EQ (table[255] & 0xFFFFFFFF, 0xB1F740B4u);
    }

    TEST (BlockSum, AddsEveryByteAsUnsignedAndAWholeBlockOfOnesFits)
    {
        const std::vector<unsigned char> full (0x20000, 0xFF);
        const unsigned char mixed[] = { 0x01, 0x80, 0xFF, 0x00, 0x7F };

        EXPECT_EQ (blockSum (full.data(), 0), 0);
        // Read as unsigned, these bytes sum to 0x1FF (511). Read as signed, they would give 1 −
        // 128 − 1 + 127 = −1.
        EXPECT_EQ (blockSum (mixed, sizeof (mixed)), 0x01 + 0x80 + 0xFF + 0x7F);
        // 0x20000 × 0xFF is 0x1FE0000, so the sum must not wrap at 16 bits.
        EXPECT_EQ (blockSum (full.data(), full.size()), 0x20000 * 0xFF);
    }

    TEST (UpdateFileScrambling, UndoesItselfAndDependsOnlyOnTheStoredCrc)
    {
        juce::uint64 table[256];
        fillCrc32Table (table);

        unsigned char plain[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        unsigned char data[8];
        std::memcpy (data, plain, sizeof (data));

        const auto mask = scrambleMask (0x1234, table);
        // The count is in 16-bit words, so 4 covers all 8 bytes. The mask's low byte goes on even
        // bytes and its high byte on odd bytes.
        applyScrambleMask (data, 4, mask);

        EXPECT_EQ (data[0], (unsigned char) (plain[0] ^ (mask & 0xFF)));
        EXPECT_EQ (data[1], (unsigned char) (plain[1] ^ (mask >> 8)));
        EXPECT_EQ (data[7], (unsigned char) (plain[7] ^ (mask >> 8)));

        // XOR with the same mask undoes itself, so a second pass restores the plain bytes.
        applyScrambleMask (data, 4, mask);
        EXPECT_EQ (std::memcmp (data, plain, sizeof (data)), 0);

        EXPECT_NE (scrambleMask (0x1234, table), scrambleMask (0x1235, table));
    }

    TEST (UpdateFileScrambling, ReachesEveryWordOfAnOddCountAndNoByteBeyond)
    {
        unsigned char data[16] {};
        // Seven words are 14 bytes: 0x5A on even bytes, 0xA5 on odd ones, and bytes 14 and 15 stay
        // zero.
        applyScrambleMask (data, 7, 0xA55A);

        for (int i = 0; i < 14; ++i)
            EXPECT_EQ (data[i], i % 2 == 0 ? 0x5A : 0xA5) << "byte " << i;

        EXPECT_EQ (data[14], 0);
        EXPECT_EQ (data[15], 0);
    }

    struct WordCase
    {
        unsigned char bytes[4];
        bool inRange;
    };

    class VersionWord : public testing::TestWithParam<WordCase>
    {
    };

    TEST_P (VersionWord, HasAnUpperBoundPerByteAndNoLowerOne)
    {
        EXPECT_EQ (versionWordInRange (GetParam().bytes), GetParam().inRange);
    }

    // Each byte is bounded above by the first case's byte, inclusive, and all zeros still pass.
    const WordCase bounds[] {
        { { 0x20, 0x50, 0x12, 0x31 }, true },
        { { 0x00, 0x00, 0x00, 0x00 }, true },
        { { 0x21, 0x00, 0x00, 0x00 }, false },
        { { 0x00, 0x51, 0x00, 0x00 }, false },
        { { 0x00, 0x00, 0x13, 0x00 }, false },
        { { 0x00, 0x00, 0x00, 0x32 }, false },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, false },
    };

    INSTANTIATE_TEST_SUITE_P (Bounds, VersionWord, testing::ValuesIn (bounds));

    TEST (VersionWordValue, IsBigEndian)
    {
        const unsigned char bytes[] = { 0x20, 0x50, 0x12, 0x31 };
        // The first byte is the most significant.
        EXPECT_EQ (versionWord (bytes), 0x20501231u);
    }

    struct TextCase
    {
        unsigned char bytes[4];
        bool valid;
    };

    class VersionText : public testing::TestWithParam<TextCase>
    {
    };

    TEST_P (VersionText, IsDigitPointDigitDigit)
    {
        EXPECT_EQ (isVersionText (versionText (GetParam().bytes)), GetParam().valid);
    }

    // A zero byte anywhere fails the form, because versionText drops it and the text gets shorter.
    const TextCase forms[] {
        { { '1', '.', '0', '5' }, true },
        { { '0', '.', '0', '0' }, true },
        { { '1', ',', '0', '5' }, false },
        { { '1', '.', '0', 'a' }, false },
        { { '1', '0', '.', '5' }, false },
        { { '1', '.', 0, '5' }, false },
        { { 0, '1', '.', '0' }, false },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, false },
    };

    INSTANTIATE_TEST_SUITE_P (Forms, VersionText, testing::ValuesIn (forms));

    TEST (VersionTextValue, LeavesOutZeroBytesAndKeepsHighBytesAsCharacters)
    {
        const unsigned char withZero[] = { '1', 0, '0', '5' };
        const unsigned char high[] = { 0xE9, '.', '0', '5' };

        // Zero bytes are left out, so {'1', 0, '0', '5'} reads "105". Byte 0xE9 becomes the
        // character U+00E9.
        EXPECT_EQ (versionText (withZero), "105");
        EXPECT_EQ (versionText (high), juce::String (L"\u00e9.05"));
    }

    //==============================================================================
    /** A whole update file in memory, plain or scrambled, with the version 1.05. */
    struct FileBytes
    {
        explicit FileBytes (bool scrambled)
        {
            // The bytes member is sized at construction before this body runs. Only the table
            // needs filling here, before seal uses it.
            fillCrc32Table (table);

            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = (unsigned char) (i * 131 + (i >> 9));

            std::memcpy (bytes.data() + versionTextOffset, "1.05", 4);
            const unsigned char word[] = { 0x01, 0x05, 0x00, 0x00 };
            std::memcpy (bytes.data() + versionWordOffset, word, 4);
            seal (scrambled);
        }

        // The CRC is taken over the plain contents, and the mask is derived from it, so
        // checkContents can rebuild the mask from the stored CRC alone. Any edit to bytes needs a
        // new seal, or the CRC check fails first.
        void seal (bool scrambled)
        {
            const auto crc = crc16 (bytes.data(), crcOffset);

            if (scrambled)
                applyScrambleMask (bytes.data(), crcOffset / 2, scrambleMask (crc, table));

            bytes[crcOffset] = (unsigned char) (crc & 0xFF);
            // Stored low byte first.
            bytes[crcOffset + 1] = (unsigned char) (crc >> 8);
        }

        ContentsCheck check (int expectedSize = fileSize) { return checkContents (bytes.data(), bytes.size(), expectedSize, table); }

        std::vector<unsigned char> bytes = std::vector<unsigned char> (fileSize);
        juce::uint64 table[256];
    };

    TEST (UpdateFileContents, PlainAndScrambledFilesPassWithTheSameVersion)
    {
        for (const bool scrambled : { false, true })
        {
            FileBytes file (scrambled);
            const auto check = file.check();

            EXPECT_EQ (check.result, 1);
            EXPECT_EQ (check.scrambled, scrambled);
            ASSERT_TRUE (check.storedCrc && check.versionWord && check.versionText);
            // After the check, the buffer's CRC equals the stored one, so a scrambled buffer has
            // been unscrambled in place.
            EXPECT_EQ (*check.storedCrc, crc16 (file.bytes.data(), crcOffset)) << "the contents are plain afterwards";
            EXPECT_EQ (*check.versionWord, 0x01050000u);
            EXPECT_EQ (*check.versionText, "1.05");
        }
    }

    TEST (UpdateFileContents, SizeOtherThanExpectedOrTooSmallForTheVersionIsRefusedUnread)
    {
        FileBytes file (false);

        // Sizes one off, zero and negative are all refused before anything is read.
        for (const int expected : { fileSize - 1, fileSize + 1, 0, -1 })
        {
            const auto check = file.check (expected);
            EXPECT_EQ (check.result, ERR_FILE_SIZE) << expected;
            EXPECT_FALSE (check.storedCrc || check.versionWord || check.versionText) << expected;
        }

        // Even when the expected size matches, a buffer too short for the version word's four
        // bytes is refused.
        file.bytes.resize (versionWordOffset + 3);
        EXPECT_EQ (file.check (versionWordOffset + 3).result, ERR_FILE_SIZE);
    }

    TEST (UpdateFileContents, EachRefusalKeepsWhatWasReadBeforeIt)
    {
        FileBytes crcBroken (false);
        // One bit is flipped and the file is not resealed, so only the stored CRC gets read.
        crcBroken.bytes[0x1E0000] ^= 1;
        const auto crc = crcBroken.check();
        EXPECT_EQ (crc.result, ERR_FILE_CRC);
        EXPECT_TRUE (crc.storedCrc);
        EXPECT_FALSE (crc.scrambled || crc.versionWord || crc.versionText);

        FileBytes wordOut (false);
        // 0x21 is above the first byte's bound. Resealing lets the CRC pass, so the word check is
        // reached; the text stays unread because it comes after the word.
        wordOut.bytes[versionWordOffset] = 0x21;
        wordOut.seal (false);
        const auto word = wordOut.check();
        EXPECT_EQ (word.result, ERR_FILE_VERSION);
        EXPECT_EQ (word.versionWord, std::optional<unsigned int> (0x21050000u));
        EXPECT_FALSE (word.versionText);

        FileBytes textBad (false);
        // The word is valid, so the text is read and kept even though its form is refused.
        textBad.bytes[versionTextOffset + 1] = ',';
        textBad.seal (false);
        const auto text = textBad.check();
        EXPECT_EQ (text.result, ERR_FILE_VERSION);
        EXPECT_EQ (text.versionText, std::optional<juce::String> ("1,05"));
    }
}
