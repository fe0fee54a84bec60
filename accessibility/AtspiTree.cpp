/*
 * Maps JUCE's accessibility handlers onto AT-SPI objects. It gives each handler a lasting number
 * and path, finds the node again from a path, and reads the tree's shape, roles, states, names,
 * values and interfaces from the live JUCE components. A handler is recorded twice, in ids
 * (handler to number) and in handlers (number to Known), and every erasing method removes both
 * entries together. Combo box items and announced messages are not handlers of their own; they are
 * Nodes on their owner's handler, with item or notification set, and their paths carry a suffix.
 * Only numbers and messages are kept; parents, children and states are asked of JUCE each time.
 */
#include "accessibility/AtspiTree.h"
#include "accessibility/AtspiStates.h"

#include <algorithm>

namespace
{
    std::vector<juce::AccessibilityHandler*> windows()
    {
        std::vector<juce::AccessibilityHandler*> result;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
                if (auto* handler = window->getAccessibilityHandler())
                    result.push_back (handler);

        return result;
    }

    bool isTopLevel (const juce::AccessibilityHandler& handler)
    {
        return handler.getComponent().isOnDesktop();
    }
}

//==============================================================================
std::string atspi::Tree::pathOf (const Node& node)
{
    if (node.isApplication())
        return applicationPath;

    // A handler at the address of one that has gone, or one that JUCE made anew for its component
    // in another role (a button become a toggle), is a new object to a screen reader.
    auto entry = ids.find (node.handler);

    if (entry != ids.end())
    {
        const auto& known = handlers.at (entry->second);

        if (known.component.getComponent() != &node.handler->getComponent() || known.role != node.handler->getRole())
        {
            handlers.erase (entry->second);
            ids.erase (entry);
            entry = ids.end();
        }
    }

    if (entry == ids.end())
    {
        // nextId only grows, so an erased number is never handed out again, and a path the reader
        // kept from before stops resolving. For example, a handler first seen gets 1 and
        // ".../accessible/1"; its third combo item is ".../1_2", and its message with serial 5 is
        // ".../1_n5".
        entry = ids.emplace (node.handler, nextId).first;
        handlers.emplace (nextId++, Known { &node.handler->getComponent(), node.handler, node.handler->getRole() });
    }

    auto path = pathPrefix + std::to_string (entry->second);

    if (node.isListItem())
        return path + "_" + std::to_string (node.item);

    if (node.isNotification())
    {
        const auto n = notifications.find (node.handler);
        // Serials start at 1, so a handler with no message gets serial 0, which matches no
        // message.
        return path + "_n" + std::to_string (n == notifications.end() ? 0 : n->second.serial);
    }

    return path;
}

bool atspi::Tree::find (const char* path, Node& node) const
{
    const std::string p (path);

    if (p == applicationPath)
    {
        node = {};
        return true;
    }

    // rfind at position 0 is a prefix test.
    if (p.rfind (pathPrefix, 0) != 0)
        return false;

    // <number>, <number>_<item> or <number>_n<message>
    const auto rest = p.substr (pathPrefix.size());
    const auto separator = rest.find ('_');
    // atoi of text that is not a number gives 0, and no handler has 0 because nextId starts at 1.
    // For example, "7_3" gives separator 1, number 7 and suffix "3"; item 3 is accepted only while
    // the list has more than 3 items.
    const auto known = handlers.find (std::atoi (rest.substr (0, separator).c_str()));

    if (known == handlers.end() || ! isLive (known->second))
        return false;

    node = { known->second.handler, -1, false };

    if (separator == std::string::npos)
        return true;

    const auto suffix = rest.substr (separator + 1);

    if (! suffix.empty() && suffix[0] == 'n')
    {
        const auto n = notifications.find (node.handler);
        node.notification = true;
        // Once a newer message replaces a message, the older message's path no longer resolves.
        return n != notifications.end() && std::to_string (n->second.serial) == suffix.substr (1);
    }

    node.item = std::atoi (suffix.c_str());
    auto* list = listOf (node);
    return list != nullptr && node.item < list->getNumItems();
}

bool atspi::Tree::isLive (const Known& known) const
{
    // A handler that its component has let go of, or that JUCE has made anew in another role, is
    // not answered for, nor one that has left the windows.
    if (known.component == nullptr || known.component->getAccessibilityHandler() != known.handler
        || known.handler->getRole() != known.role)
        return false;

    Node node { known.handler, -1, false };

    // Walks up to the application, checking at each level that the parent lists the node among its
    // children. A component in a hidden window, which windows() leaves out, or one detached from
    // its parent fails. The walk costs one childrenOf per level.
    while (! node.isApplication())
    {
        const auto parent = parentOf (node);
        const auto siblings = childrenOf (parent);

        if (std::find (siblings.begin(), siblings.end(), node) == siblings.end())
            return false;

        node = parent;
    }

    return true;
}

void atspi::Tree::forget (const juce::Component& component)
{
    for (auto known = handlers.begin(); known != handlers.end();)
    {
        // Also sweeps up the entries of any component that has since been deleted, whose
        // SafePointer has become null.
        if (known->second.component.getComponent() == &component || known->second.component == nullptr)
        {
            ids.erase (known->second.handler);
            notifications.erase (known->second.handler);
            known = handlers.erase (known);
        }
        else
        {
            ++known;
        }
    }
}

void atspi::Tree::renew (const juce::AccessibilityHandler& handler)
{
    // Only the number goes; any message stays, because it is keyed by the handler. The next pathOf
    // gives the handler a fresh number.
    if (const auto id = ids.find (&handler); id != ids.end())
    {
        handlers.erase (id->second);
        ids.erase (id);
    }
}

void atspi::Tree::setNotification (const AnnouncingHandler& handler, const juce::String& message, AnnouncingHandler::Urgency urgency)
{
    // Each message takes the next serial, so repeating the same text still gives a new object and
    // path.
    if (message.isEmpty())
        notifications.erase (&handler);
    else
        notifications[&handler] = { message, urgency, nextNotification++ };
}

std::vector<atspi::Node> atspi::Tree::childrenOf (const Node& node) const
{
    std::vector<Node> children;

    // Visible desktop components that have a handler, in desktop order. List items and messages
    // fall into the empty branch below and have no children.
    if (node.isApplication())
    {
        for (auto* window : windows())
            children.push_back ({ window, -1, false });
    }
    else if (! node.isHandlerItself())
    {
    }
    else if (auto* list = listOf (node))
    {
        // A closed list has no children of its own in JUCE: its items are read from the list.
        for (int i = 0; i < list->getNumItems(); ++i)
            children.push_back ({ node.handler, i, false });
    }
    else
    {
        for (auto* child : node.handler->getChildren())
            children.push_back ({ child, -1, false });

        // The message node comes after the handler's own children.
        if (notifications.count (node.handler) != 0)
            children.push_back ({ node.handler, -1, true });
    }

    return children;
}

atspi::Node atspi::Tree::parentOf (const Node& node) const
{
    if (node.isApplication())
        return {};

    // Items and messages hang from the handler they belong to.
    if (! node.isHandlerItself())
        return { node.handler, -1, false };

    // A window's parent is the application, whatever JUCE reports.
    if (isTopLevel (*node.handler))
        return {};

    return { node.handler->getParent(), -1, false };
}

int atspi::Tree::indexInParent (const Node& node) const
{
    if (node.isApplication())
        return -1;

    // Gives -1 when the parent does not list the node, such as a window that has been hidden.
    const auto siblings = childrenOf (parentOf (node));
    const auto it = std::find (siblings.begin(), siblings.end(), node);
    return it == siblings.end() ? -1 : (int) std::distance (siblings.begin(), it);
}

std::vector<atspi::Node> atspi::Tree::all() const
{
    std::vector<Node> nodes { Node {} };

    // Breadth-first. The loop indexes rather than iterating because push_back may reallocate while
    // nodes grows.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const auto& child : childrenOf (nodes[i]))
            nodes.push_back (child);

    return nodes;
}

atspi::Node atspi::Tree::windowOf (const Node& node)
{
    if (node.isApplication())
        return {};

    // For a window, getTopLevelComponent is the window itself, so the node maps to its own
    // handler.
    auto* top = node.handler->getComponent().getTopLevelComponent();
    return { top != nullptr ? top->getAccessibilityHandler() : nullptr, -1, false };
}

juce::ComboBox* atspi::Tree::listOf (const Node& node)
{
    // The role is checked before the cast. A message node is excluded even when its handler is a
    // combo box.
    if (node.handler == nullptr || node.isNotification() || node.handler->getRole() != juce::AccessibilityRole::comboBox)
        return nullptr;

    return dynamic_cast<juce::ComboBox*> (&node.handler->getComponent());
}

//==============================================================================
std::uint32_t atspi::Tree::roleOf (const Node& node) const
{
    if (node.isApplication())
        return ATSPI_ROLE_APPLICATION;

    if (node.isNotification())
        return ATSPI_ROLE_NOTIFICATION;

    if (node.isListItem())
        return ATSPI_ROLE_LIST_ITEM;

    using R = juce::AccessibilityRole;

    switch (node.handler->getRole())
    {
        case R::button: return ATSPI_ROLE_PUSH_BUTTON;
        case R::toggleButton: return ATSPI_ROLE_TOGGLE_BUTTON;
        case R::radioButton: return ATSPI_ROLE_RADIO_BUTTON;
        case R::comboBox: return ATSPI_ROLE_COMBO_BOX;
        case R::image: return ATSPI_ROLE_IMAGE;
        case R::slider: return ATSPI_ROLE_SLIDER;
        case R::label: return ATSPI_ROLE_LABEL;
        case R::staticText: return ATSPI_ROLE_STATIC;
        case R::editableText: return ATSPI_ROLE_TEXT;
        case R::menuItem: return ATSPI_ROLE_MENU_ITEM;
        case R::menuBar: return ATSPI_ROLE_MENU_BAR;
        case R::popupMenu: return ATSPI_ROLE_MENU;
        case R::table: return ATSPI_ROLE_TABLE;
        case R::tableHeader: return ATSPI_ROLE_TABLE_COLUMN_HEADER;
        // JUCE's column and tableHeader both map to a column header.
        case R::column: return ATSPI_ROLE_TABLE_COLUMN_HEADER;
        case R::row: return ATSPI_ROLE_TABLE_ROW;
        case R::cell: return ATSPI_ROLE_TABLE_CELL;
        case R::hyperlink: return ATSPI_ROLE_LINK;
        case R::list: return ATSPI_ROLE_LIST;
        case R::listItem: return ATSPI_ROLE_LIST_ITEM;
        case R::tree: return ATSPI_ROLE_TREE;
        case R::treeItem: return ATSPI_ROLE_TREE_ITEM;
        case R::progressBar: return ATSPI_ROLE_PROGRESS_BAR;
        case R::group: return ATSPI_ROLE_PANEL;
        case R::dialogWindow: return ATSPI_ROLE_DIALOG;
        case R::window: return ATSPI_ROLE_FRAME;
        case R::scrollBar: return ATSPI_ROLE_SCROLL_BAR;
        case R::tooltip: return ATSPI_ROLE_TOOL_TIP;
        case R::splashScreen: return ATSPI_ROLE_WINDOW;
        case R::ignored: return ATSPI_ROLE_REDUNDANT_OBJECT;
        case R::unspecified: return ATSPI_ROLE_UNKNOWN;
    }

    // Reached for any role that the switch does not list.
    return ATSPI_ROLE_UNKNOWN;
}

std::uint64_t atspi::Tree::statesOf (const Node& node) const
{
    if (node.isApplication())
        return 0;

    if (node.isNotification())
        return stateBit (ATSPI_STATE_ENABLED) | stateBit (ATSPI_STATE_VISIBLE) | stateBit (ATSPI_STATE_SHOWING);

    auto& component = node.handler->getComponent();
    const bool showing = component.isShowing();
    std::uint64_t states = 0;

    if (component.isEnabled())
        states |= stateBit (ATSPI_STATE_ENABLED) | stateBit (ATSPI_STATE_SENSITIVE);

    if (component.isVisible())
        states |= stateBit (ATSPI_STATE_VISIBLE);

    if (showing)
        states |= stateBit (ATSPI_STATE_SHOWING);

    // A list item returns early, with only the enabled, visible and showing states plus selectable
    // and selected, never focus or check states.
    if (auto* list = listOf (node))
    {
        if (node.isListItem())
        {
            states |= stateBit (ATSPI_STATE_SELECTABLE);

            if (list->getSelectedItemIndex() == node.item)
                states |= stateBit (ATSPI_STATE_SELECTED);

            return states;
        }

        // The combo box itself reads as expanded while its popup is open, and collapsed otherwise.
        states |= stateBit (ATSPI_STATE_EXPANDABLE) | (list->isPopupActive() ? stateBit (ATSPI_STATE_EXPANDED) : stateBit (ATSPI_STATE_COLLAPSED));
    }

    // A window gets ACTIVE when it is the active window, and no focus, check or text states.
    if (isTopLevel (*node.handler))
    {
        if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&component); window != nullptr && window->isActiveWindow())
            states |= stateBit (ATSPI_STATE_ACTIVE);

        return states;
    }

    // The keyboard focus, which is what a screen reader follows; in an open list, whose items
    // never take the keyboard, the item that JUCE's own accessibility focus is on.
    const bool inOpenList = node.handler->getRole() == juce::AccessibilityRole::menuItem;

    if (component.getWantsKeyboardFocus() || inOpenList)
        states |= stateBit (ATSPI_STATE_FOCUSABLE);

    if (inOpenList ? node.handler->hasFocus (false) : component.hasKeyboardFocus (false))
        states |= stateBit (ATSPI_STATE_FOCUSED);

    const auto juceState = node.handler->getCurrentState();

    if (juceState.isCheckable()) states |= stateBit (ATSPI_STATE_CHECKABLE);
    if (juceState.isChecked()) states |= stateBit (ATSPI_STATE_CHECKED);
    if (juceState.isSelectable()) states |= stateBit (ATSPI_STATE_SELECTABLE);
    if (juceState.isSelected()) states |= stateBit (ATSPI_STATE_SELECTED);

    // Every text interface is reported as multi-line.
    if (auto* text = node.handler->getTextInterface())
        states |= stateBit (ATSPI_STATE_MULTI_LINE) | (text->isReadOnly() ? stateBit (ATSPI_STATE_READ_ONLY) : stateBit (ATSPI_STATE_EDITABLE));

    return states;
}

juce::String atspi::Tree::nameOf (const Node& node) const
{
    if (node.isNotification())
    {
        const auto n = notifications.find (node.handler);
        return n == notifications.end() ? juce::String() : n->second.message;
    }

    if (node.isApplication())
    {
        const auto top = windows();
        // The application is named after the first visible window's title, or after the
        // application name when no window is shown.
        return top.empty() ? juce::JUCEApplicationBase::getInstance()->getApplicationName() : top.front()->getTitle();
    }

    if (auto* list = listOf (node))
        return node.isListItem() ? list->getItemText (node.item) : list->getText();

    // A window's title bar shows its name, which JUCE's accessibility title does not follow.
    if (isTopLevel (*node.handler) && node.handler->getComponent().getName().isNotEmpty())
        return node.handler->getComponent().getName();

    return node.handler->getTitle();
}

juce::String atspi::Tree::descriptionOf (const Node& node)
{
    return node.isHandlerItself() ? node.handler->getDescription() : juce::String();
}

bool atspi::Tree::isAssertive (const Node& node) const
{
    const auto n = notifications.find (node.handler);
    return node.isNotification() && n != notifications.end() && n->second.urgency == AnnouncingHandler::Urgency::assertive;
}

bool atspi::Tree::valueOf (const Node& node, double& value, double& minimum, double& maximum)
{
    if (! node.isHandlerItself())
        return false;

    auto* numeric = node.handler->getValueInterface();

    // A node without a valid range offers no Value interface at all, because interfacesOf relies
    // on this check.
    if (numeric == nullptr || ! numeric->getRange().isValid())
        return false;

    // A progress bar goes from 0 to 1 in JUCE; a screen reader reads it in percent.
    const double scale = node.handler->getRole() == juce::AccessibilityRole::progressBar ? 100.0 : 1.0;
    const auto range = numeric->getRange();
    // A progress bar at 0.42 in a 0 to 1 range reads as 42, from 0 to 100.
    value = numeric->getCurrentValue() * scale;
    minimum = range.getMinimumValue() * scale;
    maximum = range.getMaximumValue() * scale;
    return true;
}

std::vector<const char*> atspi::Tree::interfacesOf (const Node& node)
{
    if (node.isApplication())
        return { "org.a11y.atspi.Accessible", "org.a11y.atspi.Application" };

    if (node.isListItem())
        return { "org.a11y.atspi.Accessible", "org.a11y.atspi.Component", "org.a11y.atspi.Action" };

    if (node.isNotification())
        return { "org.a11y.atspi.Accessible" };

    std::vector<const char*> names { "org.a11y.atspi.Accessible", "org.a11y.atspi.Component" };
    double value, minimum, maximum;
    const auto& actions = node.handler->getActions();

    // Only pressing, toggling or opening a menu makes an object offer Action.
    if (actions.contains (juce::AccessibilityActionType::press) || actions.contains (juce::AccessibilityActionType::toggle)
        || actions.contains (juce::AccessibilityActionType::showMenu))
        names.push_back ("org.a11y.atspi.Action");

    // Only the true or false result matters here; the numbers are thrown away.
    if (valueOf (node, value, minimum, maximum))
        names.push_back ("org.a11y.atspi.Value");

    if (node.handler->getTextInterface() != nullptr)
        names.push_back ("org.a11y.atspi.Text");

    if (listOf (node) != nullptr)
        names.push_back ("org.a11y.atspi.Selection");

    return names;
}

juce::Rectangle<int> atspi::Tree::screenBoundsOf (const Node& node)
{
    // The application has no component, so it gets an empty rectangle.
    if (node.handler == nullptr)
        return {};

    return physical (node, node.handler->getComponent().getScreenBounds());
}

juce::Rectangle<int> atspi::Tree::physical (const Node& node, juce::Rectangle<int> logical)
{
    // Position and size are both scaled and rounded. For example, at scale 1.5, (10, 20, 100, 50)
    // becomes (15, 30, 150, 75).
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&node.handler->getComponent());
    return (logical.toFloat() * scale).toNearestInt();
}
