#include "accessibility/AtspiChanges.h"
#include "accessibility/AtspiSignal.h"
#include "accessibility/AtspiStates.h"

#include <algorithm>

namespace
{
    /** The states a screen reader follows, the focus last: it speaks the screen before the
        button that takes the focus on it. */
    const std::pair<AtspiStateType, const char*> followedStates[] = {
        { ATSPI_STATE_ACTIVE, "active" },
        { ATSPI_STATE_VISIBLE, "visible" },
        { ATSPI_STATE_SHOWING, "showing" },
        { ATSPI_STATE_ENABLED, "enabled" },
        { ATSPI_STATE_SENSITIVE, "sensitive" },
        { ATSPI_STATE_SELECTED, "selected" },
        { ATSPI_STATE_CHECKED, "checked" },
        { ATSPI_STATE_EXPANDED, "expanded" },
        { ATSPI_STATE_COLLAPSED, "collapsed" },
        { ATSPI_STATE_FOCUSED, "focused" },
    };
}

void atspi::Changes::start()
{
    seen.clear();
    first = true;
}

atspi::Changes::Seen atspi::Changes::look (const Node& node)
{
    Seen s;
    s.name = tree.nameOf (node);
    s.states = tree.statesOf (node);

    double minimum, maximum;
    Tree::valueOf (node, s.value, minimum, maximum);

    if (auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr)
        s.text = text->getText ({ 0, text->getTotalNumCharacters() });

    for (const auto& child : tree.childrenOf (node))
        s.children.push_back (tree.pathOf (child));

    return s;
}

void atspi::Changes::renewRenamedFocus (const std::vector<Node>& nodes)
{
    // A button that keeps the focus while the screen gives it a new caption (OK becoming Start)
    // is a new control to the user: it gets a new path, so that a screen reader meets it as it
    // meets any newly focused control, by name and role. A changed name alone is spoken bare, or
    // not at all.
    for (const auto& node : nodes)
    {
        if (! node.isHandlerItself() || tree.roleOf (node) != ATSPI_ROLE_PUSH_BUTTON)
            continue;

        const auto before = seen.find (tree.pathOf (node));

        if (before != seen.end() && hasState (before->second.states, ATSPI_STATE_FOCUSED)
            && hasState (tree.statesOf (node), ATSPI_STATE_FOCUSED) && before->second.name != tree.nameOf (node))
            tree.renew (*node.handler);
    }
}

void atspi::Changes::signalChanges (sd_bus* bus)
{
    // A renewed handler keeps its node: only its path changes, so the nodes are found once.
    lastNodes = tree.all();

    if (! first)
        renewRenamedFocus (lastNodes);

    std::map<std::string, Seen> now;
    std::vector<std::pair<std::string, const char*>> focusAndActivation;
    unannounced = false;

    for (const auto& node : lastNodes)
    {
        const auto path = tree.pathOf (node);
        auto current = look (node);
        const auto before = seen.find (path);
        const auto role = tree.roleOf (node);

        unannounced = unannounced || role == ATSPI_ROLE_PROGRESS_BAR || role == ATSPI_ROLE_MENU
                   || (role == ATSPI_ROLE_COMBO_BOX && hasState (current.states, ATSPI_STATE_FOCUSED));

        if (before == seen.end())
        {
            // What is new is announced by its parent's children-changed; on the first look,
            // the window that is active and the object with the focus are announced as well.
            if (first && hasState (current.states, ATSPI_STATE_ACTIVE))
                focusAndActivation.emplace_back (path, "Activate");

            if (hasState (current.states, ATSPI_STATE_FOCUSED))
                focusAndActivation.emplace_back (path, "focused");

            now.emplace (path, std::move (current));
            continue;
        }

        const auto& old = before->second;

        for (size_t i = 0; i < old.children.size(); ++i)
            if (std::find (current.children.begin(), current.children.end(), old.children[i]) == current.children.end())
                signal (bus, path, "Object", "ChildrenChanged", "remove", (int) i, 0, objectData (tree.busName(), old.children[i]));

        for (size_t i = 0; i < current.children.size(); ++i)
            if (std::find (old.children.begin(), old.children.end(), current.children[i]) == old.children.end())
                signal (bus, path, "Object", "ChildrenChanged", "add", (int) i, 0, objectData (tree.busName(), current.children[i]));

        if (current.name != old.name)
        {
            signal (bus, path, "Object", "PropertyChange", "accessible-name", 0, 0, textData (current.name));

            // A closed list's new choice shows only as its name; screen readers speak the
            // chosen item on a selection change, as other toolkits send it.
            if (role == ATSPI_ROLE_COMBO_BOX)
                signal (bus, path, "Object", "SelectionChanged", "", 0, 0, noData());
        }

        if (current.text != old.text)
        {
            signal (bus, path, "Object", "TextChanged", "delete", 0, old.text.length(), textData (old.text));
            signal (bus, path, "Object", "TextChanged", "insert", 0, current.text.length(), textData (current.text));
        }

        if (current.value != old.value)
            signal (bus, path, "Object", "PropertyChange", "accessible-value", 0, 0, numberData (current.value));

        for (const auto& [state, stateName] : followedStates)
        {
            const bool on = hasState (current.states, state);

            if (on == hasState (old.states, state))
                continue;

            if (state == ATSPI_STATE_FOCUSED && on)
                focusAndActivation.emplace_back (path, "focused");
            else
                signal (bus, path, "Object", "StateChanged", stateName, on ? 1 : 0, 0, noData());

            if (state == ATSPI_STATE_ACTIVE)
                signal (bus, path, "Window", on ? "Activate" : "Deactivate", "", 0, 0, textData (current.name));
        }

        now.emplace (path, std::move (current));
    }

    for (const auto& [path, what] : focusAndActivation)
    {
        if (std::string (what) == "Activate")
            signal (bus, path, "Window", "Activate", "", 0, 0, textData (now[path].name));
        else
            signal (bus, path, "Object", "StateChanged", "focused", 1, 0, noData());
    }

    seen = std::move (now);
    first = false;
}
