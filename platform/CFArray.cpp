/*
 * Implements the array calls over cf::Array, whose ValueList holds the values; every call first
 * checks that the reference really is an array, and otherwise does nothing or answers 0 or null.
 */
#include "platform/CFArray.h"

#include <algorithm>

namespace
{
    const cf::Array* arrayOf (CFArrayRef ref)
    {
        return cf::objectOfType<cf::Array> (ref, cf::arrayTypeId);
    }
}

CFTypeID CFArrayGetTypeID()
{
    return cf::arrayTypeId;
}

CFMutableArrayRef CFArrayCreateMutable (CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    // Allocator and capacity are ignored; the callbacks alone decide whether the array retains its
    // values.
    return new cf::Array (callBacks);
}

CFIndex CFArrayGetCount (CFArrayRef theArray)
{
    auto* a = arrayOf (theArray);
    return a != nullptr ? static_cast<CFIndex> (a->items.values.size()) : 0;
}

const void* CFArrayGetValueAtIndex (CFArrayRef theArray, CFIndex idx)
{
    // Bounds are checked through CFArrayGetCount, which answers 0 for a non-array, so that case
    // also returns null.
    if (idx < 0 || idx >= CFArrayGetCount (theArray))
        return nullptr;

    return arrayOf (theArray)->items.values[static_cast<std::size_t> (idx)];
}

void CFArrayAppendValue (CFMutableArrayRef theArray, const void* value)
{
    if (auto* a = arrayOf (theArray))
        a->items.append (value);
}

void CFArraySortValues (CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context)
{
    auto* a = arrayOf (theArray);

    if (a == nullptr || comparator == nullptr || range.location < 0 || range.length < 0
        || range.location + range.length > CFArrayGetCount (theArray))
        return;

    auto first = a->items.values.begin() + range.location;
    // Only kCFCompareLessThan counts as "before", and the sort is stable, so values that compare
    // equal keep their order.
    std::stable_sort (first, first + range.length, [&] (const void* x, const void* y) { return comparator (x, y, context) == kCFCompareLessThan; });
}
