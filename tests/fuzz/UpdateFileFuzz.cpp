// The checks of a loaded update file, on arbitrary contents and sizes with an expected size of
// their own: the bytes go straight to the checks, as ParseUpdFile hands them over once loaded.
//
// A file that passes the size check is about 2 MiB, far more than an input, so the input is laid
// into a zero-filled file at the places the checks read:
//
//   byte 0        bit 0 set: a small file, bytes 1-2 its size (little-endian);
//                 bit 0 clear: 0x200000 plus the signed 16-bit bytes 1-2
//   byte 3        the expected size: the file's size plus this signed byte, or any size at all
//                 (bytes 4-7, little-endian) when it is 0x80
//   then          4 bytes version text at 0x1C0000, 4 bytes version word at 0x1CFFFC, 2 bytes CRC
//                 trailer, and the rest from the start of the file; each cut at the file's end.

#include "app/UpdateFileFormat.h"

#include "tests/fuzz/FuzzJuce.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    using namespace UpdateFileFormat;

    constexpr size_t largestFile = 0x200000 + 0x7FFF;

    int signed16 (const std::uint8_t* p) { return (std::int16_t) (p[0] | p[1] << 8); }
    int unsigned16 (const std::uint8_t* p) { return p[0] | p[1] << 8; }

    /** One buffer for every input, as large as the largest file. A file lies at its end, so that
        a read past the file's end leaves the allocation; the part before the file is poisoned,
        so that a read before its start is reported too. */
    class FileBuffer
    {
    public:
        unsigned char* zeroed (size_t size)
        {
            ASAN_UNPOISON_MEMORY_REGION (storage.get(), largestFile);
            auto* file = storage.get() + largestFile - size;
            std::memset (file, 0, size);
            ASAN_POISON_MEMORY_REGION (storage.get(), largestFile - size);
            return file;
        }

    private:
        std::unique_ptr<unsigned char[]> storage { new unsigned char[largestFile] };
    };

    void place (unsigned char* file, size_t fileSize, size_t at, const std::uint8_t*& data, size_t& size, size_t count)
    {
        const auto n = std::min (count, size);

        if (at < fileSize)
            std::memcpy (file + at, data, std::min (n, fileSize - at));

        data += n;
        size -= n;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;

    static auto* buffer = new FileBuffer();
    static const auto* crc32Table = [] {
        static juce::uint64 table[256];
        fillCrc32Table (table);
        return table;
    }();

    const int fileSize = (data[0] & 1) != 0 ? unsigned16 (data + 1) : 0x200000 + signed16 (data + 1);
    const int expectedSize = data[3] == 0x80 ? (int) (data[4] | data[5] << 8 | data[6] << 16 | (std::uint32_t) data[7] << 24)
                                             : fileSize + (std::int8_t) data[3];
    data += 8;
    size -= 8;

    const auto length = (size_t) fileSize;
    auto* file = buffer->zeroed (length);
    place (file, length, versionTextOffset, data, size, 4);
    place (file, length, versionWordOffset, data, size, 4);
    place (file, length, (size_t) std::max (0, fileSize - 2), data, size, 2);
    place (file, length, 0, data, size, size);

    const auto check = checkContents (file, length, expectedSize, crc32Table);
    const bool sizeFits = expectedSize == fileSize && expectedSize >= versionWordOffset + 4;
    const auto n = (long) expectedSize - 2;

    FuzzJuce::require (check.result == 1 || check.result == ERR_FILE_SIZE || check.result == ERR_FILE_VERSION || check.result == ERR_FILE_CRC,
                       "the checks gave an identifier that loaded contents cannot have");
    FuzzJuce::require ((check.result == ERR_FILE_SIZE) == ! sizeFits, "the size check went wrong");
    FuzzJuce::require (check.storedCrc.has_value() == sizeFits, "the trailer was read at the wrong time");
    FuzzJuce::require (! check.storedCrc || *check.storedCrc == (file[n] | file[n + 1] << 8), "the trailer was not read as stored");
    FuzzJuce::require (check.versionWord.has_value() == (sizeFits && check.result != ERR_FILE_CRC), "the version word was read at the wrong time");
    FuzzJuce::require (check.versionText.has_value() == (check.versionWord && versionWordInRange (file + versionWordOffset)),
                       "the version text was read at the wrong time");
    FuzzJuce::require (check.result != 1 || (isVersionText (*check.versionText) && crc16 (file, n) == *check.storedCrc),
                       "the checks passed contents they should have refused");
    return 0;
}
