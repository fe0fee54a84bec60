#include "app/UpdateFileFormat.h"

#include "app/ByteFields.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace UpdateFileFormat
{
    namespace
    {
        /** CRC-16/XMODEM by table, eight bytes a step: entry [k][b] is the CRC of the byte b
            followed by k zero bytes. It takes the bytes that the folding below leaves, and all
            of them on a processor without carry-less multiplication. */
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
    }

    namespace
    {
        /** Continues a CRC over more bytes, by table. */
        unsigned int crc16ByTable (unsigned int crc, const unsigned char* data, long length) noexcept
        {
            const auto& t = crc16Tables.entry;
            long i = 0;

            for (; i + 8 <= length; i += 8)
            {
                const auto w = ByteFields::readLittleEndian<juce::uint64> (data + i);

                crc = t[7][(juce::uint8) (crc >> 8 ^ byteOf (w, 0))] ^ t[6][(juce::uint8) (crc ^ byteOf (w, 1))]
                    ^ t[5][byteOf (w, 2)] ^ t[4][byteOf (w, 3)] ^ t[3][byteOf (w, 4)]
                    ^ t[2][byteOf (w, 5)] ^ t[1][byteOf (w, 6)] ^ t[0][byteOf (w, 7)];
            }

            for (; i < length; ++i)
                crc = (crc << 8 ^ t[0][(juce::uint8) (crc >> 8 ^ data[i])]) & 0xFFFF;

            return crc;
        }

#if defined(__x86_64__)
        /** x^n modulo the CRC's polynomial x^16 + x^12 + x^5 + 1. */
        constexpr long long xPowerModPolynomial (int n)
        {
            unsigned int r = 1;

            for (int i = 0; i < n; ++i)
                r = (r & 0x8000) != 0 ? (r << 1 ^ 0x11021) & 0xFFFF : r << 1;

            return r;
        }

        /** 16 bytes as a polynomial of degree below 128, the first byte highest. */
        [[gnu::target ("pclmul,ssse3")]] __m128i loadPolynomial (const unsigned char* bytes) noexcept
        {
            const auto highFirst = _mm_set_epi8 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            return _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes)), highFirst);
        }

        /** A polynomial times x^n, congruent modulo the CRC's polynomial and below 128 bits,
            with k holding x^(n + 64) and x^n modulo that polynomial. */
        [[gnu::target ("pclmul,ssse3")]] __m128i foldAhead (__m128i p, __m128i k) noexcept
        {
            return _mm_xor_si128 (_mm_clmulepi64_si128 (p, k, 0x11), _mm_clmulepi64_si128 (p, k, 0x00));
        }

        /** The CRC of the first 64 * chunks bytes (chunks >= 1), by carry-less multiplication:
            four 16-byte lanes, each folded 64 bytes ahead a step, then folded into one lane,
            whose 16 bytes have the CRC of the whole. */
        [[gnu::target ("pclmul,ssse3")]] unsigned int crc16ByFolding (const unsigned char* data, long chunks) noexcept
        {
            const auto ahead64 = _mm_set_epi64x (xPowerModPolynomial (576), xPowerModPolynomial (512));
            const auto ahead16 = _mm_set_epi64x (xPowerModPolynomial (192), xPowerModPolynomial (128));

            __m128i lane[4];

            for (int j = 0; j < 4; ++j)
                lane[j] = loadPolynomial (data + 16 * j);

            for (long c = 1; c < chunks; ++c)
                for (int j = 0; j < 4; ++j)
                    lane[j] = _mm_xor_si128 (foldAhead (lane[j], ahead64), loadPolynomial (data + 64 * c + 16 * j));

            auto whole = lane[0];

            for (int j = 1; j < 4; ++j)
                whole = _mm_xor_si128 (foldAhead (whole, ahead16), lane[j]);

            unsigned char bytes[16];
            const auto highFirst = _mm_set_epi8 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes), _mm_shuffle_epi8 (whole, highFirst));
            return crc16ByTable (0, bytes, sizeof (bytes));
        }

        bool canFold() noexcept
        {
            static const bool can = __builtin_cpu_supports ("pclmul") && __builtin_cpu_supports ("ssse3");
            return can;
        }
#endif
    }

    unsigned short crc16 (const unsigned char* data, long length) noexcept
    {
        unsigned int crc = 0;
        long done = 0;

#if defined(__x86_64__)
        // The whole file is checked once or twice at every start, and by every fuzz input that
        // passes the size check: folding takes a tenth of a millisecond for it, the table one.
        if (length >= 64 && canFold())
        {
            done = length / 64 * 64;
            crc = crc16ByFolding (data, length / 64);
        }
#endif

        return (unsigned short) (length > done ? crc16ByTable (crc, data + done, length - done) : crc);
    }

    int blockSum (const unsigned char* data, size_t length) noexcept
    {
        int sum = 0;

        for (size_t i = 0; i < length; ++i)
            sum += data[i];

        return sum;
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
            ByteFields::writeLittleEndian (ByteFields::readLittleEndian<juce::uint64> (at) ^ mask4, at);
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

    unsigned int versionWord (const unsigned char* bigEndianWord) noexcept
    {
        return juce::ByteOrder::bigEndianInt (bigEndianWord);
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
        const auto storedCrc = juce::ByteOrder::littleEndianShort (bytes + n);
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

        check.versionWord = versionWord (bytes + versionWordOffset);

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
