/*
 * Turns JUCE's focus, visibility, name, children and combo box callbacks into calls of one change
 * callback, and keeps the components it listens to in step with the nodes the bridge last found.
 * watch() registers with components newly among the nodes and unregisters from those no longer
 * there; a deleted component is forgotten by the tree first, then unwatched, then reported.
 */
#include "accessibility/AtspiHooks.h"

atspi::Hooks::Hooks (Tree& t, std::function<void()> onAnyChange)
    : tree (t), onChange (std::move (onAnyChange))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

atspi::Hooks::~Hooks()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // stopWatching erases the component from watched, so each pass takes the new first one until
    // the set is empty.
    while (! watched.empty())
        stopWatching (**watched.begin());
}

void atspi::Hooks::watch (const std::vector<Node>& nodes)
{
    std::set<juce::Component*> now;

    for (const auto& node : nodes)
        if (node.isHandlerItself())
            now.insert (&node.handler->getComponent());

    for (auto it = watched.begin(); it != watched.end();)
    {
        // The iterator moves on before stopWatching can erase the component it pointed at.
        auto* component = *it++;

        if (now.count (component) == 0)
            stopWatching (*component);
    }

    for (auto* component : now)
    {
        // A component already in watched is skipped, so no listener is ever added twice.
        if (! watched.insert (component).second)
            continue;

        component->addComponentListener (this);

        if (auto* list = dynamic_cast<juce::ComboBox*> (component))
            list->addListener (this);
    }
}

void atspi::Hooks::stopWatching (juce::Component& component)
{
    component.removeComponentListener (this);

    if (auto* list = dynamic_cast<juce::ComboBox*> (&component))
        list->removeListener (this);

    watched.erase (&component);
}

void atspi::Hooks::globalFocusChanged (juce::Component*) { onChange(); }
void atspi::Hooks::componentVisibilityChanged (juce::Component&) { onChange(); }
void atspi::Hooks::componentNameChanged (juce::Component&) { onChange(); }
void atspi::Hooks::componentChildrenChanged (juce::Component&) { onChange(); }
void atspi::Hooks::comboBoxChanged (juce::ComboBox*) { onChange(); }

void atspi::Hooks::componentBeingDeleted (juce::Component& component)
{
    // Its handler goes with it: a new handler at the same address is a new object.
    tree.forget (component);
    stopWatching (component);
    onChange();
}
