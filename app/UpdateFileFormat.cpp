#include "UpdateFileFormat.h"

namespace UpdateFileFormat
{
    namespace
    {
        /** CRC-16/XMODEM by table, eight bytes a step: entry [k][b] is the CRC of the byte b
            followed by k zero bytes. The whole file is checked once or twice before anything
            is written, so the check takes about a millisecond instead of twenty. */
        struct Crc16Tables
        {
            juce::uint16 entry[8][256] {};

            constexpr Crc16Tables()
            {
                for (unsigned int b = 0; b < 256; ++b)
                {
                    unsigned int crc = b << 8;

                    for (int bit = 0; bit < 8; ++bit)
                        crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;

                    entry[0][b] = (juce::uint16) crc;
                }

                for (int k = 1; k < 8; ++k)
                    for (unsigned int b = 0; b < 256; ++b)
                        entry[k][b] = (juce::uint16) (entry[k - 1][b] << 8 ^ entry[0][entry[k - 1][b] >> 8]);
            }
        };

        constexpr Crc16Tables crc16Tables;

        juce::uint8 byteOf (juce::uint64 word, int index) noexcept
        {
            return (juce::uint8) (word >> (8 * index));
        }

        juce::uint64 readLittleEndian64 (const unsigned char* bytes) noexcept
        {
            juce::uint64 word;
            std::memcpy (&word, bytes, sizeof (word));
            return juce::ByteOrder::swapIfBigEndian (word);
        }

        void writeLittleEndian64 (juce::uint64 word, unsigned char* bytes) noexcept
        {
            word = juce::ByteOrder::swapIfBigEndian (word);
            std::memcpy (bytes, &word, sizeof (word));
        }
    }

    unsigned short crc16 (const unsigned char* data, long length) noexcept
    {
        const auto& t = crc16Tables.entry;
        unsigned int crc = 0;
        long i = 0;

        for (; i + 8 <= length; i += 8)
        {
            const auto w = readLittleEndian64 (data + i);

            crc = t[7][(juce::uint8) (crc >> 8 ^ byteOf (w, 0))] ^ t[6][(juce::uint8) (crc ^ byteOf (w, 1))]
                ^ t[5][byteOf (w, 2)] ^ t[4][byteOf (w, 3)] ^ t[3][byteOf (w, 4)]
                ^ t[2][byteOf (w, 5)] ^ t[1][byteOf (w, 6)] ^ t[0][byteOf (w, 7)];
        }

        for (; i < length; ++i)
            crc = (crc << 8 ^ t[0][(juce::uint8) (crc >> 8 ^ data[i])]) & 0xFFFF;

        return (unsigned short) crc;
    }

    void fillCrc32Table (juce::uint64 (&table)[256]) noexcept
    {
        for (juce::uint64 i = 0; i < 256; ++i)
        {
            juce::uint64 reg = i << 24;

            for (int bit = 0; bit < 8; ++bit)
                reg = (reg & 0x80000000u) != 0 ? (reg << 1) ^ 0x04C11DB7u : reg << 1;

            table[i] = reg;
        }
    }

    juce::uint16 scrambleMask (unsigned short storedCrc, const juce::uint64* crc32Table) noexcept
    {
        // Only the low 32 bits of an entry count.
        auto entry = [crc32Table] (juce::uint32 i) { return (juce::uint32) crc32Table[i & 0xFF]; };

        const juce::uint32 s = storedCrc;
        const juce::uint32 t = entry (s >> 8) ^ entry (s & 0xFF) ^ entry ((s >> 4) & 0xFF);
        return (juce::uint16) ((t ^ s ^ (t >> 16)) & 0xFFFF);
    }

    void applyScrambleMask (unsigned char* buf, long words, juce::uint16 mask) noexcept
    {
        // Four words at a time: the mask is the same for every word.
        const juce::uint64 mask4 = 0x0001000100010001ull * mask;
        long k = 0;

        for (; k + 4 <= words; k += 4)
        {
            auto* at = buf + 2 * k;
            writeLittleEndian64 (readLittleEndian64 (at) ^ mask4, at);
        }

        for (; k < words; ++k)
        {
            buf[2 * k] ^= (unsigned char) (mask & 0xFF);
            buf[2 * k + 1] ^= (unsigned char) (mask >> 8);
        }
    }

    bool versionWordInRange (const unsigned char* w) noexcept
    {
        return w[0] <= 0x20 && w[1] <= 0x50 && w[2] <= 0x12 && w[3] <= 0x31;
    }

    unsigned int readBigEndian32 (const unsigned char* b) noexcept
    {
        return (unsigned int) b[0] << 24 | (unsigned int) b[1] << 16 | (unsigned int) b[2] << 8 | b[3];
    }

    juce::String versionText (const unsigned char* bytes)
    {
        juce::String text;

        for (int i = 0; i < 4; ++i)
            if (bytes[i] != 0)
                text += juce::String::charToString ((juce::juce_wchar) bytes[i]);

        return text;
    }

    bool isVersionText (const juce::String& text) noexcept
    {
        auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };
        return text.length() >= 4 && isDigit (text[0]) && text[1] == '.' && isDigit (text[2]) && isDigit (text[3]);
    }

    ContentsCheck checkContents (unsigned char* bytes, size_t size, int expectedSize, const juce::uint64* crc32Table)
    {
        ContentsCheck check;

        // The version word must lie inside what is there, whatever size the caller expects.
        if ((juce::int64) size != expectedSize || expectedSize < versionWordOffset + 4)
            return check;

        const long n = expectedSize - 2;
        const auto storedCrc = (unsigned short) (bytes[n] | bytes[n + 1] << 8);
        check.storedCrc = storedCrc;

        if (crc16 (bytes, n) != storedCrc)
        {
            applyScrambleMask (bytes, n / 2, scrambleMask (storedCrc, crc32Table));

            if (crc16 (bytes, n) != storedCrc)
            {
                check.result = ERR_FILE_CRC;
                return check;
            }

            check.scrambled = true;
        }

        check.versionWord = readBigEndian32 (bytes + versionWordOffset);

        if (! versionWordInRange (bytes + versionWordOffset))
        {
            check.result = ERR_FILE_VERSION;
            return check;
        }

        check.versionText = versionText (bytes + versionTextOffset);
        check.result = isVersionText (*check.versionText) ? 1 : ERR_FILE_VERSION;
        return check;
    }
}
