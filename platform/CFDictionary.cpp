/*
 * Implements dictionaries as two parallel ValueLists, keys and values, searched linearly; position
 * i in one belongs to position i in the other.
 */
#include "platform/CFDictionary.h"

#include "platform/CFString.h"

namespace
{
    bool sameKey (const void* a, const void* b)
    {
        // Identical pointers match at once; otherwise both must be strings with the same UTF-8
        // text, so two separately made keys with equal text still match.
        if (a == b)
            return true;

        auto* sa = cf::objectOfType<cf::String> (a, cf::stringTypeId);
        auto* sb = cf::objectOfType<cf::String> (b, cf::stringTypeId);
        return sa != nullptr && sb != nullptr && sa->utf8 == sb->utf8;
    }

    const cf::Dictionary* dictionaryOf (CFDictionaryRef ref)
    {
        return cf::objectOfType<cf::Dictionary> (ref, cf::dictionaryTypeId);
    }
}

long cf::Dictionary::find (const void* key) const
{
    for (std::size_t i = 0; i < keys.values.size(); ++i)
        if (sameKey (keys.values[i], key))
            return static_cast<long> (i);

    return -1;
}

CFMutableDictionaryRef CFDictionaryCreateMutable (CFAllocatorRef, CFIndex,
                                                  const CFDictionaryKeyCallBacks* keyCallBacks,
                                                  const CFDictionaryValueCallBacks* valueCallBacks)
{
    return new cf::Dictionary (keyCallBacks, valueCallBacks);
}

void CFDictionarySetValue (CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    if (dictionaryOf (theDict) == nullptr)
        return;

    // An existing key keeps its stored key reference; only the value is replaced, and the old one
    // is released if the dictionary retains values.
    const auto at = theDict->find (key);

    if (at >= 0)
    {
        theDict->values.replace (static_cast<std::size_t> (at), value);
        return;
    }

    // Key and value are appended together so the two lists always stay the same length.
    theDict->keys.append (key);
    theDict->values.append (value);
}

const void* CFDictionaryGetValue (CFDictionaryRef theDict, const void* key)
{
    auto* d = dictionaryOf (theDict);

    if (d == nullptr)
        return nullptr;

    const auto at = d->find (key);
    // The value is lent, not retained.
    return at >= 0 ? d->values.values[static_cast<std::size_t> (at)] : nullptr;
}
