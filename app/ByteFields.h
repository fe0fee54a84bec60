#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>

/**
    Multi-byte integers in the controller's reports and in the update file. They are read with
    JUCE's juce::ByteOrder (littleEndianShort, littleEndianInt, littleEndianInt64, bigEndianInt)
    and written with these, which JUCE does not have.
*/
namespace ByteFields
{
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
