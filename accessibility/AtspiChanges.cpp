#include "accessibility/AtspiChanges.h"

#include <atspi/atspi-constants.h>

namespace
{
    constexpr std::uint64_t bit (AtspiStateType state) noexcept { return std::uint64_t { 1 } << state; }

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

    /** One event: org.a11y.atspi.Event.<kind>.<member> (detail, detail1, detail2, any data, {}). */
    template <typename AppendData>
    void signal (sd_bus* bus, const std::string& path, const char* kind, const char* member,
                 const char* detail, int detail1, int detail2, AppendData&& appendData)
    {
        sd_bus_message* m = nullptr;
        const auto interface = std::string ("org.a11y.atspi.Event.") + kind;

        if (sd_bus_message_new_signal (bus, &m, path.c_str(), interface.c_str(), member) < 0)
            return;

        sd_bus_message_append (m, "sii", detail, detail1, detail2);
        appendData (m);
        sd_bus_message_append (m, "a{sv}", 0);
        sd_bus_send (bus, m, nullptr);
        sd_bus_message_unref (m);
    }

    auto noData()
    {
        return [] (sd_bus_message* m) { sd_bus_message_append (m, "v", "i", 0); };
    }
    auto textData (const juce::String& s)
    {
        return [s] (sd_bus_message* m) { sd_bus_message_append (m, "v", "s", s.toRawUTF8()); };
    }
    auto numberData (double v)
    {
        return [v] (sd_bus_message* m) { sd_bus_message_append (m, "v", "d", v); };
    }

    /** An object of the program's, as the bus names it: its owner's name and its path. */
    auto objectData (const std::string& busName, const std::string& path)
    {
        return [busName, path] (sd_bus_message* m) { sd_bus_message_append (m, "v", "(so)", busName.c_str(), path.c_str()); };
    }
}

atspi::Changes::Seen atspi::Changes::look (const Node& node)
{
    Seen s;
    s.name = Tree::nameOf (node);
    s.states = Tree::statesOf (node);

    double minimum, maximum;
    Tree::valueOf (node, s.value, minimum, maximum);

    if (auto* text = node.handler != nullptr && ! node.isListItem() ? node.handler->getTextInterface() : nullptr)
        s.text = text->getText ({ 0, text->getTotalNumCharacters() });

    for (const auto& child : tree.childrenOf (node))
        s.children.push_back (tree.pathOf (child));

    return s;
}

void atspi::Changes::announce (sd_bus* bus)
{
    std::map<std::string, Seen> now;
    std::vector<std::pair<std::string, const char*>> focusAndActivation;

    for (const auto& node : tree.all())
    {
        const auto path = tree.pathOf (node);
        auto current = look (node);
        const auto before = seen.find (path);

        if (before == seen.end())
        {
            // What is new is announced by its parent's children-changed; on the first look,
            // the window that is active and the object with the focus are announced as well.
            if (first)
            {
                if (current.states & bit (ATSPI_STATE_ACTIVE))
                    focusAndActivation.emplace_back (path, "Activate");
                if (current.states & bit (ATSPI_STATE_FOCUSED))
                    focusAndActivation.emplace_back (path, "focused");
            }
            else if (current.states & bit (ATSPI_STATE_FOCUSED))
            {
                focusAndActivation.emplace_back (path, "focused");
            }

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
            signal (bus, path, "Object", "PropertyChange", "accessible-name", 0, 0, textData (current.name));

        if (current.text != old.text)
        {
            signal (bus, path, "Object", "TextChanged", "delete", 0, old.text.length(), textData (old.text));
            signal (bus, path, "Object", "TextChanged", "insert", 0, current.text.length(), textData (current.text));
        }

        if (current.value != old.value)
            signal (bus, path, "Object", "PropertyChange", "accessible-value", 0, 0, numberData (current.value));

        for (const auto& [state, stateName] : followedStates)
        {
            const bool on = (current.states & bit (state)) != 0;

            if (on == ((old.states & bit (state)) != 0))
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
