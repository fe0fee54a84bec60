/*
 * A set is a ValueList filled without duplicates when it is created. Counting and applying read
 * that list, in insertion order.
 */
#include "platform/CFSet.h"

#include <algorithm>

CFSetRef CFSetCreate (CFAllocatorRef, const void** values, CFIndex numValues, const CFSetCallBacks* callBacks)
{
    auto* set = new cf::Set (callBacks);

    // Null values give an empty set whatever the count, and so does a count of zero or less.
    for (CFIndex i = 0; values != nullptr && i < numValues; ++i)
    {
        auto& held = set->items.values;

        // Duplicates are found by pointer identity, not by the callbacks. The linear search makes
        // creation quadratic in numValues.
        if (std::find (held.begin(), held.end(), values[i]) == held.end())
            set->items.append (values[i]);
    }

    return set;
}

CFIndex CFSetGetCount (CFSetRef theSet)
{
    auto* s = cf::objectOfType<cf::Set> (theSet, cf::setTypeId);
    return s != nullptr ? static_cast<CFIndex> (s->items.values.size()) : 0;
}

void CFSetApplyFunction (CFSetRef theSet, CFSetApplierFunction applier, void* context)
{
    auto* s = cf::objectOfType<cf::Set> (theSet, cf::setTypeId);

    if (s == nullptr || applier == nullptr)
        return;

    for (auto* v : s->items.values)
        applier (v, context);
}
