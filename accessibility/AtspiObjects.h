#pragma once

#include "accessibility/AtspiTree.h"

#include <systemd/sd-bus.h>

#include <functional>

namespace atspi
{
    /**
        Answers a screen reader's questions about the objects of the tree, and carries out what
        it asks them to do: the interfaces Accessible, Application, Component, Action, Value, Text
        and Selection, and their properties. Message thread only.
    */
    class Objects
    {
    public:
        /** locale names the language of every text, as a screen reader chooses its voice by it. */
        Objects (Tree& tree, std::function<juce::String()> locale);

        /** Answers one method call made to an object path under the tree's prefix. Returns what
            an sd-bus message handler returns: 1 when answered, 0 for a call that is not ours. */
        int answer (sd_bus_message* call);

        /** Appends the object's reference, (so): the bus name and the object's path. */
        void appendReference (sd_bus_message* message, const Node& node);

        /** One call being answered; the tables of methods and properties take it. */
        struct Asked;

    private:
        int answerGet (const Asked& asked);
        int answerGetAll (const Asked& asked);
        int answerSet (const Asked& asked);

        Tree& tree;
        std::function<juce::String()> locale;
        int applicationId = 0;
    };
}
