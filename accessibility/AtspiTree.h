#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace atspi
{
    /** One object as a screen reader sees it: the application, a JUCE accessibility handler,
        or one item of a list that JUCE shows as a combo box. */
    struct Node
    {
        juce::AccessibilityHandler* handler = nullptr; ///< null for the application
        int item = -1;                                 ///< an item of handler's list, else -1

        bool isApplication() const noexcept { return handler == nullptr; }
        bool isListItem() const noexcept { return item >= 0; }
        bool operator== (const Node& o) const noexcept { return handler == o.handler && item == o.item; }
    };

    /** The objects of this program's windows, each at an object path of its own, and what each
        one is: role, states, name, parent and children. Message thread only. */
    class Tree
    {
    public:
        explicit Tree (std::string busName) : uniqueName (std::move (busName)) {}

        const std::string& busName() const noexcept { return uniqueName; }

        static constexpr const char* applicationPath = "/org/a11y/atspi/accessible/root";
        static constexpr const char* nullPath = "/org/a11y/atspi/null";

        std::string pathOf (const Node& node);

        /** The object at a path, if it still exists. */
        bool find (const char* path, Node& node);

        std::vector<Node> childrenOf (const Node& node) const;
        Node parentOf (const Node& node) const;
        int indexInParent (const Node& node) const;

        /** Every object, the application first, each before its children. */
        std::vector<Node> all() const;

        /** The list behind a combo box handler or one of its items; null for any other node. */
        static juce::ComboBox* listOf (const Node& node);

        static std::uint32_t roleOf (const Node& node);
        static std::uint64_t statesOf (const Node& node);
        static juce::String nameOf (const Node& node);
        static juce::String descriptionOf (const Node& node);

        /** The progress bar's and slider's value; false for objects without a number to show. */
        static bool valueOf (const Node& node, double& value, double& minimum, double& maximum);

        static std::vector<const char*> interfacesOf (const Node& node);

        /** Where the object is on the screen, in physical pixels as the X server has them. */
        static juce::Rectangle<int> screenBoundsOf (const Node& node);

    private:
        std::string uniqueName;
        std::map<const juce::AccessibilityHandler*, int> ids;
        std::map<int, juce::AccessibilityHandler*> handlers;
        int nextId = 1;
    };
}
