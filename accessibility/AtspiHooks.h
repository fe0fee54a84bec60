#pragma once

#include "accessibility/AtspiTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace atspi
{
    /**
        Where JUCE says that something a screen reader follows may have changed: the keyboard
        focus moving, a component shown, hidden, renamed or given new children, a list's choice.
        Each of them asks for a look, which the bridge makes once the change has settled; a
        component that goes is forgotten by the tree at once. Message thread only.
    */
    class Hooks : private juce::FocusChangeListener,
                  private juce::ComponentListener,
                  private juce::ComboBox::Listener
    {
    public:
        /** onChange asks for a look; it may be called many times for one change. */
        Hooks (Tree& tree, std::function<void()> onChange);
        ~Hooks() override;

        /** Listens to the components of these objects, and to no others any more. */
        void watch (const std::vector<Node>& nodes);

    private:
        void globalFocusChanged (juce::Component*) override;
        void componentVisibilityChanged (juce::Component&) override;
        void componentNameChanged (juce::Component&) override;
        void componentChildrenChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override;
        void comboBoxChanged (juce::ComboBox*) override;

        void stopWatching (juce::Component& component);

        Tree& tree;
        std::function<void()> onChange;
        std::set<juce::Component*> watched;
    };
}
