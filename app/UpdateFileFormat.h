#pragma once

#include "app/ProtocolCodes.h"
#include "app/UpdateStatus.h"

#include <juce_core/juce_core.h>

#include <optional>

/**
    The layout of the update file and the arithmetic that protects it, on bytes alone: no I/O.

    The file is exactly 0x200000 bytes: area 0 (0x000000, 0xE0000 bytes), area 1 (0x0E0000,
    0xE0000 bytes), area 2 (0x1C0000, 0x10000 bytes, which begins with the four-character version
    text and ends with the big-endian version word), a part that is never sent, and a
    little-endian CRC-16/XMODEM trailer over everything before it. A scrambled file has every
    16-bit word before the trailer XORed with a mask derived from the trailer.
*/
namespace UpdateFileFormat
{
    constexpr int fileSize = 0x200000;
    constexpr int crcOffset = fileSize - 2;
    constexpr int versionTextOffset = 0x1C0000;
    constexpr int versionWordOffset = 0x1CFFFC;

    struct AreaLayout
    {
        juce::int64 size, offset, address;
        juce::uint8 id; ///< target id of the area's commands
    };

    constexpr AreaLayout areas[3] = {
        { 0x0E0000, 0x000000, 0x000000, TGT_AREA0 },
        { 0x0E0000, 0x0E0000, 0x0E0000, TGT_AREA1 },
        { 0x010000, 0x1C0000, 0x1C0000, TGT_AREA2 },
    };

    /** Area 2's size when the controller already has the file's version: only its first 4 KiB,
        which begin with the version text, are written again. */
    constexpr juce::int64 area2SizeForSameVersion = 0x1000;

    /** CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR; 0 for
        an empty or negative length. */
    unsigned short crc16 (const unsigned char* data, long length) noexcept;

    /** The block sum the controller checks a written block by: its bytes added as unsigned
        values (at most 0x20000 of them, so the sum fits). */
    int blockSum (const unsigned char* data, size_t length) noexcept;

    /** The MSB-first CRC-32 table of the polynomial 0x04C11DB7, one 64-bit entry per byte. */
    void fillCrc32Table (juce::uint64 (&table)[256]) noexcept;

    /** The 16-bit scrambling mask for a stored CRC value. */
    juce::uint16 scrambleMask (unsigned short storedCrc, const juce::uint64* crc32Table) noexcept;

    /** XORs words little-endian 16-bit words in place with the mask; its own inverse. */
    void applyScrambleMask (unsigned char* buf, long words, juce::uint16 mask) noexcept;

    /** The version word's upper bounds, byte by byte: 0x20, 0x50, 0x12, 0x31. */
    bool versionWordInRange (const unsigned char* bigEndianWord) noexcept;

    /** The version word, big-endian in the file and in the controller's answer alike. */
    unsigned int versionWord (const unsigned char* bigEndianWord) noexcept;

    /** The four version bytes as text, one character per byte; a zero byte adds none. */
    juce::String versionText (const unsigned char* bytes);

    /** True for digit, ".", digit, digit (characters after the fourth are not looked at). */
    bool isVersionText (const juce::String& text) noexcept;

    //==============================================================================
    /** What the checks of a loaded update file found, as far as they got: a field is empty when
        the check that reads it was not reached. */
    struct ContentsCheck
    {
        int result = ERR_FILE_SIZE;              ///< 1, or ERR_FILE_SIZE, ERR_FILE_CRC or ERR_FILE_VERSION
        std::optional<unsigned short> storedCrc; ///< the CRC trailer, as stored
        bool scrambled = false;
        std::optional<unsigned int> versionWord; ///< read once the CRC has matched, in bounds or not
        std::optional<juce::String> versionText; ///< read once the version word is in bounds
    };

    /** Checks the loaded contents of an update file in the order the program does: size
        against the expected size, CRC trailer (descrambling the bytes in place when the plain
        contents do not match it), version word bounds, version text. Stops at the first
        failure. crc32Table is the table of fillCrc32Table. */
    ContentsCheck checkContents (unsigned char* bytes, size_t size, int expectedSize, const juce::uint64* crc32Table);
}
