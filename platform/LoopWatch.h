#pragma once

#include <memory>

namespace cf
{
    /** Lets a descriptor callback that the event loop has already picked up for this pass find
        out that its object has gone meanwhile. Message thread only. */
    struct Watch
    {
        void* owner = nullptr;
    };

    /** A watch on owner, for the callbacks it registers. */
    inline std::shared_ptr<Watch> watchOver (void* owner)
    {
        auto watch = std::make_shared<Watch>();
        watch->owner = owner;
        return watch;
    }
}
