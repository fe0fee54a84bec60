#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>

/**
    Multi-byte integers in the controller's reports and in the update file. Single fields are
    read with JUCE's juce::ByteOrder (littleEndianShort, littleEndianInt, bigEndianInt) and
    written with these, which JUCE does not have. The update file's loops read a word a step
    with readLittleEndian: one load, where JUCE assembles it byte by byte, which a sanitizer
    build checks and calls for every byte of a 2 MiB file.
*/
namespace ByteFields
{
    template <typename Word>
    Word readLittleEndian (const unsigned char* from) noexcept
    {
        static_assert (std::is_unsigned_v<Word>, "the width is the type's: give an unsigned one");
        Word value;
        std::memcpy (&value, from, sizeof (value));
        return juce::ByteOrder::swapIfBigEndian (value);
    }

    template <typename Word>
    void writeLittleEndian (Word value, unsigned char* to) noexcept
    {
        static_assert (std::is_unsigned_v<Word>, "the width is the type's: give an unsigned one");
        value = juce::ByteOrder::swapIfBigEndian (value);
        std::memcpy (to, &value, sizeof (value));
    }

    template <typename Word>
    void writeBigEndian (Word value, unsigned char* to) noexcept
    {
        static_assert (std::is_unsigned_v<Word>, "the width is the type's: give an unsigned one");
        value = juce::ByteOrder::swapIfLittleEndian (value);
        std::memcpy (to, &value, sizeof (value));
    }
}
