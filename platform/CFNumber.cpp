/*
 * Numbers are held as one signed 64-bit integer. Creating one reads the caller's bytes at the
 * width the type names and sign-extends them; reading one back cuts the value to the requested
 * width and reports whether it came through whole. Both directions go through widthOf, so a type
 * it does not list fails in each.
 */
#include "platform/CFNumber.h"

#include <cstring>

namespace
{
    /** The width in bytes of a number type, or 0 for a type this layer does not know. */
    std::size_t widthOf (CFNumberType type)
    {
        // Widths here are fixed: Int is read as 4 bytes, and Long and CFIndex as 8.
        switch (type)
        {
            case kCFNumberSInt8Type: return 1;
            case kCFNumberSInt16Type: return 2;
            case kCFNumberSInt32Type:
            case kCFNumberIntType: return 4;
            case kCFNumberSInt64Type:
            case kCFNumberLongType:
            case kCFNumberCFIndexType: return 8;
        }

        return 0;
    }

    SInt64 read (CFNumberType type, const void* p)
    {
        switch (widthOf (type))
        {
            case 1:
            {
                std::int8_t v;
                // memcpy reads the bytes without needing p to be aligned for the type, so valuePtr
                // may point anywhere.
                std::memcpy (&v, p, 1);
                return v;
            }
            case 2:
            {
                std::int16_t v;
                std::memcpy (&v, p, 2);
                return v;
            }
            case 4:
            {
                std::int32_t v;
                std::memcpy (&v, p, 4);
                return v;
            }
            // Only width 8 arrives here, because CFNumberCreate refuses width 0 before calling
            // read.
            default:
            {
                std::int64_t v;
                std::memcpy (&v, p, 8);
                return v;
            }
        }
    }

    template <typename T>
    bool writeAs (SInt64 value, void* p)
    {
        // The cut wraps: 300 as int8 is written as 44, and 44 differs from 300, so the result is
        // false. -1 as int8 stays -1 and gives true.
        const auto cut = static_cast<T> (value);
        std::memcpy (p, &cut, sizeof (T));
        return static_cast<SInt64> (cut) == value;
    }
}

CFTypeID CFNumberGetTypeID()
{
    return cf::numberTypeId;
}

CFNumberRef CFNumberCreate (CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    if (valuePtr == nullptr || widthOf (theType) == 0)
        return nullptr;

    return new cf::Number (read (theType, valuePtr));
}

Boolean CFNumberGetValue (CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    auto* n = cf::objectOfType<cf::Number> (number, cf::numberTypeId);

    if (n == nullptr || valuePtr == nullptr)
        return false;

    switch (widthOf (theType))
    {
        case 1: return writeAs<std::int8_t> (n->value, valuePtr);
        case 2: return writeAs<std::int16_t> (n->value, valuePtr);
        case 4: return writeAs<std::int32_t> (n->value, valuePtr);
        case 8: return writeAs<std::int64_t> (n->value, valuePtr);
        // An unlisted type writes nothing and fails.
        default: return false;
    }
}
