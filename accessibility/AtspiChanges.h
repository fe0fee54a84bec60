#pragma once

#include "accessibility/AtspiTree.h"

#include <systemd/sd-bus.h>

#include <map>

namespace atspi
{
    /**
        Tells the accessibility bus what has changed since the last look: children come and go
        with each screen, names and texts change with the status and the language, the focus
        moves, the progress rises. JUCE sends no accessibility notifications on Linux, so the
        tree is compared with what it was; the bridge looks whenever a change may have happened.
        Message thread only.
    */
    class Changes
    {
    public:
        explicit Changes (Tree& tree) : tree (tree) {}

        /** Compares and signals. The first look after start() announces the active window and
            the focus, as a screen reader that has just come needs them. */
        void signalChanges (sd_bus* bus);

        /** Forgets what was seen: the next look is a first one. */
        void start();

        /** The objects as the last look found them. */
        const std::vector<Node>& nodes() const noexcept { return lastNodes; }

        /** Whether something on the screen changes without telling anyone: a progress bar's
            value, the highlight in an open list, or a list that may open from the keyboard. */
        bool changesUnannounced() const noexcept { return unannounced; }

    private:
        struct Seen
        {
            juce::String name, text;
            std::uint64_t states = 0;
            double value = 0;
            std::vector<std::string> children;
        };

        Seen look (const Node& node);
        void renewRenamedFocus (const std::vector<Node>& nodes);

        Tree& tree;
        std::map<std::string, Seen> seen;
        std::vector<Node> lastNodes;
        bool first = true;
        bool unannounced = false;
    };
}
