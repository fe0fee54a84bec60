/*
 * Strings keep their bytes exactly as given; the encoding is only checked. Constants are interned
 * by their text in a process-wide map, so the same text always yields the same pointer.
 */
#include "platform/CFString.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
    bool isAscii (const std::string& s)
    {
        for (unsigned char c : s)
            if (c > 0x7f)
                return false;

        return true;
    }

    bool fitsEncoding (const std::string& s, CFStringEncoding encoding)
    {
        // UTF-8 accepts any bytes without checking sequences, ASCII needs every byte below 0x80,
        // and any other encoding fails.
        return encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && isAscii (s));
    }
}

CFTypeID CFStringGetTypeID()
{
    return cf::stringTypeId;
}

CFStringRef CFStringCreateWithCString (CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (cStr == nullptr)
        return nullptr;

    std::string text (cStr);

    if (! fitsEncoding (text, encoding))
        return nullptr;

    return new cf::String (std::move (text));
}

Boolean CFStringGetCString (CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    auto* s = cf::objectOfType<cf::String> (theString, cf::stringTypeId);

    if (s == nullptr || buffer == nullptr || bufferSize <= 0)
        return false;

    // The terminating NUL needs a byte of its own, so "abc" needs a bufferSize of at least 4.
    if (! fitsEncoding (s->utf8, encoding) || static_cast<CFIndex> (s->utf8.size()) >= bufferSize)
        return false;

    // size() + 1 copies the terminator along with the text.
    std::memcpy (buffer, s->utf8.c_str(), s->utf8.size() + 1);
    return true;
}

CFStringRef CFStringMakeConstantString (const char* cStr)
{
    static std::mutex lock;
    // Never destroyed, so the constants stay reachable until the very end (leak checks included).
    static auto& constants = *new std::map<std::string, CFStringRef>();

    // The lock keeps callers on different threads from inserting into the map at the same time.
    std::lock_guard<std::mutex> guard (lock);
    // operator[] inserts a null entry for text not seen before, and that null is what triggers the
    // creation below.
    auto& entry = constants[cStr];

    if (entry == nullptr)
    {
        entry = new cf::String (cStr);
        // One reference that is never given back keeps the constant alive for good.
        CFRetain (entry);
    }

    return entry;
}
