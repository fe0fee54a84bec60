#pragma once

#include "accessibility/AtspiObjects.h"

#include <map>

namespace atspi
{
    /**
        Tells the accessibility bus what has changed since the last look: children come and go
        with each screen, names and texts change with the status and the language, the focus
        moves, the progress rises. JUCE sends no accessibility notifications on Linux, so the
        tree is compared with what it was; the caller sets the pace. Message thread only.
    */
    class Changes
    {
    public:
        Changes (Tree& tree, Objects& objects) : tree (tree), objects (objects) {}

        /** Compares and signals. The first look announces the active window and the focus. */
        void announce (sd_bus* bus);

    private:
        struct Seen
        {
            juce::String name, text;
            std::uint64_t states = 0;
            double value = 0;
            std::vector<std::string> children;
        };

        Seen look (const Node& node);

        Tree& tree;
        Objects& objects;
        std::map<std::string, Seen> seen;
        bool first = true;
    };
}
