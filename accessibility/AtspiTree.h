#pragma once

#include "accessibility/AnnouncingHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace atspi
{
    /** One object as a screen reader sees it: the application, a JUCE accessibility handler,
        one item of a list that JUCE shows as a combo box, or the message a handler announced. */
    struct Node
    {
        juce::AccessibilityHandler* handler = nullptr; ///< null for the application
        int item = -1;                                 ///< an item of handler's list, else -1
        bool notification = false;                     ///< the message that handler announced

        bool isApplication() const noexcept { return handler == nullptr; }
        bool isListItem() const noexcept { return item >= 0; }
        bool isNotification() const noexcept { return notification; }

        /** A node that JUCE's handler answers for itself, neither a list item nor a message. */
        bool isHandlerItself() const noexcept { return handler != nullptr && item < 0 && ! notification; }

        bool operator== (const Node& o) const noexcept
        {
            return handler == o.handler && item == o.item && notification == o.notification;
        }
    };

    /** The objects of this program's windows, each at an object path of its own, and what each
        one is: role, states, name, parent and children. A handler keeps its path until its
        component goes (forget()) or it is given a new one (renew()). Message thread only. */
    class Tree
    {
    public:
        explicit Tree (std::string busName) : uniqueName (std::move (busName)) {}

        const std::string& busName() const noexcept { return uniqueName; }

        /** Where the program's objects live on the bus: the application at "root" under it, every
            other object at its number. */
        static constexpr const char* objectsPath = "/org/a11y/atspi/accessible";
        static inline const std::string pathPrefix = std::string (objectsPath) + "/";
        static inline const std::string applicationPath = pathPrefix + "root";
        static constexpr const char* nullPath = "/org/a11y/atspi/null";

        std::string pathOf (const Node& node);

        /** The object at a path, if it still exists: found by its number, not by a walk. */
        bool find (const char* path, Node& node) const;

        /** The handler's component has gone: its path is given to nobody again. */
        void forget (const juce::Component& component);

        /** The handler becomes a new object to a screen reader, at a new path. */
        void renew (const juce::AccessibilityHandler& handler);

        /** The handler's message, as a notification object under it, each message a new one;
            an empty message takes the notification away. */
        void setNotification (const AnnouncingHandler& handler, const juce::String& message, AnnouncingHandler::Urgency urgency);

        std::vector<Node> childrenOf (const Node& node) const;
        Node parentOf (const Node& node) const;
        int indexInParent (const Node& node) const;

        /** Every object, the application first, each before its children. */
        std::vector<Node> all() const;

        /** The window that holds a node; the node itself for a window, null for the application. */
        static Node windowOf (const Node& node);

        /** The list behind a combo box handler or one of its items; null for any other node. */
        static juce::ComboBox* listOf (const Node& node);

        std::uint32_t roleOf (const Node& node) const;
        std::uint64_t statesOf (const Node& node) const;
        juce::String nameOf (const Node& node) const;
        static juce::String descriptionOf (const Node& node);

        /** Whether a screen reader is to hear a message at once (a notification's urgency). */
        bool isAssertive (const Node& node) const;

        /** The progress bar's and slider's value; false for objects without a number to show. */
        static bool valueOf (const Node& node, double& value, double& minimum, double& maximum);

        static std::vector<const char*> interfacesOf (const Node& node);

        /** Where the object is on the screen, in physical pixels as the X server has them. */
        static juce::Rectangle<int> screenBoundsOf (const Node& node);

        /** A rectangle in JUCE's screen coordinates, of the node's component, in physical pixels. */
        static juce::Rectangle<int> physical (const Node& node, juce::Rectangle<int> logical);

    private:
        struct Known
        {
            juce::Component::SafePointer<juce::Component> component;
            juce::AccessibilityHandler* handler;
            juce::AccessibilityRole role;
        };

        struct Notification
        {
            juce::String message;
            AnnouncingHandler::Urgency urgency;
            int serial;
        };

        bool isLive (const Known& known) const;

        std::string uniqueName;
        std::map<const juce::AccessibilityHandler*, int> ids;
        std::map<int, Known> handlers;
        std::map<const juce::AccessibilityHandler*, Notification> notifications;
        int nextId = 1;
        int nextNotification = 1;
    };
}
