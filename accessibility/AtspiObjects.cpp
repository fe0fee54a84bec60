#include "accessibility/AtspiObjects.h"

#include <atspi/atspi-constants.h>

#include <cstring>

namespace
{
    using atspi::Node;
    using atspi::Tree;

    bool is (const char* a, const char* b) { return std::strcmp (a, b) == 0; }

    /** Sends a reply built here and lets go of it; what a message handler returns. */
    int sendAndRelease (sd_bus_message* reply)
    {
        const int r = sd_bus_send (nullptr, reply, nullptr);
        sd_bus_message_unref (reply);
        return r < 0 ? r : 1;
    }

    int unknownMethod (sd_bus_message* call)
    {
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_UNKNOWN_METHOD, "No such method here");
    }

    //==============================================================================
    /** What an object can be asked to do, in the order a screen reader numbers its actions. */
    struct Action
    {
        const char* name;
        juce::AccessibilityActionType type;
    };

    std::vector<Action> actionsOf (const Node& node)
    {
        if (node.isListItem())
            return { { "click", juce::AccessibilityActionType::press } };

        std::vector<Action> result;

        if (! node.isHandlerItself())
            return result;

        const auto& actions = node.handler->getActions();

        for (const auto& a : { Action { "click", juce::AccessibilityActionType::press },
                               Action { "toggle", juce::AccessibilityActionType::toggle },
                               Action { "menu", juce::AccessibilityActionType::showMenu } })
            if (actions.contains (a.type))
                result.push_back (a);

        return result;
    }

    bool doAction (const Node& node, int index)
    {
        const auto actions = actionsOf (node);

        if (index < 0 || index >= (int) actions.size())
            return false;

        // Done once the call has been answered: a button's click may quit the program.
        juce::Component::SafePointer<juce::Component> component (&node.handler->getComponent());
        const auto type = actions[(size_t) index].type;
        const int item = node.item;

        juce::MessageManager::callAsync ([component, type, item] {
            if (component == nullptr)
                return;

            if (item >= 0)
            {
                if (auto* list = dynamic_cast<juce::ComboBox*> (component.getComponent()))
                    list->setSelectedItemIndex (item, juce::sendNotificationAsync);
            }
            else if (auto* handler = component->getAccessibilityHandler())
            {
                handler->getActions().invoke (type);
            }
        });

        return true;
    }

    //==============================================================================
    const char* roleName (std::uint32_t role)
    {
        switch (role)
        {
            case ATSPI_ROLE_APPLICATION: return "application";
            case ATSPI_ROLE_FRAME: return "frame";
            case ATSPI_ROLE_DIALOG: return "dialog";
            case ATSPI_ROLE_PANEL: return "panel";
            case ATSPI_ROLE_PUSH_BUTTON: return "push button";
            case ATSPI_ROLE_TOGGLE_BUTTON: return "toggle button";
            case ATSPI_ROLE_RADIO_BUTTON: return "radio button";
            case ATSPI_ROLE_COMBO_BOX: return "combo box";
            case ATSPI_ROLE_LIST_ITEM: return "list item";
            case ATSPI_ROLE_LIST: return "list";
            case ATSPI_ROLE_PROGRESS_BAR: return "progress bar";
            case ATSPI_ROLE_LABEL: return "label";
            case ATSPI_ROLE_STATIC: return "static";
            case ATSPI_ROLE_TEXT: return "text";
            case ATSPI_ROLE_MENU: return "menu";
            case ATSPI_ROLE_MENU_ITEM: return "menu item";
            case ATSPI_ROLE_IMAGE: return "image";
            case ATSPI_ROLE_SLIDER: return "slider";
            case ATSPI_ROLE_NOTIFICATION: return "notification";
            default: return "unknown";
        }
    }

    juce::Point<int> originFor (const Node& node, std::uint32_t coordinateType)
    {
        if (node.handler == nullptr || coordinateType == ATSPI_COORD_TYPE_SCREEN)
            return {};

        auto& component = node.handler->getComponent();
        auto* reference = coordinateType == ATSPI_COORD_TYPE_WINDOW ? component.getTopLevelComponent()
                                                                    : component.getParentComponent();
        return reference == nullptr ? juce::Point<int>() : Tree::screenBoundsOf ({ reference->getAccessibilityHandler(), -1, false }).getPosition();
    }

    juce::Rectangle<int> extentsOf (const Node& node, std::uint32_t coordinateType)
    {
        const auto bounds = Tree::screenBoundsOf (node);
        return bounds - originFor (node, coordinateType);
    }

    //==============================================================================
    // The read-only text of an object, and the pieces a screen reader reads it by.
    juce::String textOf (const Node& node)
    {
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;
        return text == nullptr ? juce::String() : text->getText ({ 0, text->getTotalNumCharacters() });
    }

    juce::Range<int> pieceAround (const juce::String& text, int offset, bool lines)
    {
        const int length = text.length();
        offset = juce::jlimit (0, length, offset);

        auto isBreak = [&] (int i) { const auto c = text[i]; return lines ? c == '\n' : juce::CharacterFunctions::isWhitespace (c); };

        int start = offset, end = offset;

        while (start > 0 && ! isBreak (start - 1))
            --start;

        while (end < length && ! isBreak (end))
            ++end;

        // The break belongs to the piece before it, as a line keeps its own line feed.
        if (end < length)
            ++end;

        return { start, end };
    }

    juce::Range<int> pieceAt (const juce::String& text, int offset, std::uint32_t granularity)
    {
        switch (granularity)
        {
            case ATSPI_TEXT_GRANULARITY_CHAR: return { offset, juce::jmin (offset + 1, text.length()) };
            case ATSPI_TEXT_GRANULARITY_WORD: return pieceAround (text, offset, false);
            case ATSPI_TEXT_GRANULARITY_LINE:
            case ATSPI_TEXT_GRANULARITY_PARAGRAPH: return pieceAround (text, offset, true);
            default: return { 0, text.length() };
        }
    }

    std::uint32_t granularityOfBoundary (std::uint32_t boundary)
    {
        switch (boundary)
        {
            case ATSPI_TEXT_BOUNDARY_CHAR: return ATSPI_TEXT_GRANULARITY_CHAR;
            case ATSPI_TEXT_BOUNDARY_WORD_START:
            case ATSPI_TEXT_BOUNDARY_WORD_END: return ATSPI_TEXT_GRANULARITY_WORD;
            case ATSPI_TEXT_BOUNDARY_LINE_START:
            case ATSPI_TEXT_BOUNDARY_LINE_END: return ATSPI_TEXT_GRANULARITY_LINE;
            default: return ATSPI_TEXT_GRANULARITY_SENTENCE;
        }
    }

    //==============================================================================
    // Where a text is drawn, as the screen lays it out: JUCE gives its lines in its own screen
    // coordinates; a screen reader asks in physical pixels, of the screen or the window.
    juce::RectangleList<int> linesOf (const Node& node, juce::Range<int> range)
    {
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;
        juce::RectangleList<int> lines;

        if (text != nullptr)
            for (const auto& line : text->getTextBounds (range))
                lines.addWithoutMerging (Tree::physical (node, line));

        return lines;
    }

    juce::Rectangle<int> textExtentsOf (const Node& node, juce::Range<int> range, std::uint32_t coordinateType)
    {
        const auto bounds = linesOf (node, range).getBounds();
        return bounds.isEmpty() ? bounds : bounds - originFor (node, coordinateType);
    }

    int offsetAt (const Node& node, juce::Point<int> point, std::uint32_t coordinateType)
    {
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;

        if (text == nullptr)
            return -1;

        const auto physical = point + originFor (node, coordinateType);
        const auto scale = juce::Component::getApproximateScaleFactorForComponent (&node.handler->getComponent());
        return text->getOffsetAtPoint ((physical.toFloat() / scale).roundToInt());
    }

    /** The lines of the text that lie within an area, each as a range: (offsets, text, (attributes)). */
    int replyWithLinesWithin (sd_bus_message* call, const Node& node, juce::Rectangle<int> area, std::uint32_t coordinateType)
    {
        const auto text = textOf (node);
        const auto within = area + originFor (node, coordinateType);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return (call, &reply);
        sd_bus_message_open_container (reply, 'a', "(iisv)");

        for (int start = 0; start < text.length();)
        {
            const auto line = pieceAround (text, start, true);

            if (linesOf (node, line).intersectsRectangle (within))
                sd_bus_message_append (reply, "(iisv)", line.getStart(), line.getEnd(),
                                       text.substring (line.getStart(), line.getEnd()).toRawUTF8(), "s", "");

            start = line.getEnd();
        }

        sd_bus_message_close_container (reply);
        return sendAndRelease (reply);
    }

    int replyWithPiece (sd_bus_message* call, const juce::String& text, juce::Range<int> piece)
    {
        const auto s = text.substring (piece.getStart(), piece.getEnd());
        return sd_bus_reply_method_return (call, "sii", s.toRawUTF8(), piece.getStart(), piece.getEnd());
    }
}

//==============================================================================
atspi::Objects::Objects (Tree& t, std::function<juce::String()> localeOfTexts)
    : tree (t), locale (std::move (localeOfTexts))
{
}

void atspi::Objects::appendReference (sd_bus_message* message, const Node& node)
{
    const auto path = tree.pathOf (node);
    sd_bus_message_append (message, "(so)", tree.busName().c_str(), path.c_str());
}

int atspi::Objects::answer (sd_bus_message* call)
{
    if (sd_bus_message_is_method_call (call, nullptr, nullptr) <= 0)
        return 0;

    const char* interface = sd_bus_message_get_interface (call);
    const char* member = sd_bus_message_get_member (call);
    Node node;

    if (interface == nullptr || member == nullptr)
        return 0;

    if (! tree.find (sd_bus_message_get_path (call), node))
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_UNKNOWN_OBJECT, "The object has gone");

    if (is (interface, "org.freedesktop.DBus.Properties")) return answerProperties (call, node, member);
    if (is (interface, "org.a11y.atspi.Accessible")) return answerAccessible (call, node, member);
    if (is (interface, "org.a11y.atspi.Application")) return answerApplication (call, member);
    if (is (interface, "org.a11y.atspi.Component")) return answerComponent (call, node, member);
    if (is (interface, "org.a11y.atspi.Action")) return answerAction (call, node, member);
    if (is (interface, "org.a11y.atspi.Text")) return answerText (call, node, member);
    if (is (interface, "org.a11y.atspi.Selection")) return answerSelection (call, node, member);

    return 0;
}

//==============================================================================
std::vector<const char*> atspi::Objects::propertiesOf (const std::string& interface)
{
    if (interface == "org.a11y.atspi.Accessible")
        return { "Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText" };

    if (interface == "org.a11y.atspi.Application")
        return { "ToolkitName", "Version", "AtspiVersion", "Id" };

    if (interface == "org.a11y.atspi.Action")
        return { "NActions" };

    if (interface == "org.a11y.atspi.Value")
        return { "MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text" };

    if (interface == "org.a11y.atspi.Text")
        return { "CharacterCount", "CaretOffset" };

    if (interface == "org.a11y.atspi.Selection")
        return { "NSelectedChildren" };

    return {};
}

bool atspi::Objects::appendProperty (sd_bus_message* reply, const std::string& interface, const std::string& property, const Node& node)
{
    auto text = [&] (const juce::String& s) { return sd_bus_message_append (reply, "v", "s", s.toRawUTF8()) >= 0; };
    auto integer = [&] (int i) { return sd_bus_message_append (reply, "v", "i", i) >= 0; };
    auto number = [&] (double d) { return sd_bus_message_append (reply, "v", "d", d) >= 0; };

    if (interface == "org.a11y.atspi.Accessible")
    {
        if (property == "Name") return text (tree.nameOf (node));
        if (property == "Description") return text (Tree::descriptionOf (node));
        if (property == "Locale") return text (locale());
        if (property == "AccessibleId") return text (node.isHandlerItself() ? node.handler->getComponent().getComponentID() : juce::String());
        if (property == "HelpText") return text ({});
        if (property == "ChildCount") return integer ((int) tree.childrenOf (node).size());

        if (property == "Parent")
        {
            const auto path = node.isApplication() ? std::string (Tree::nullPath) : tree.pathOf (tree.parentOf (node));
            return sd_bus_message_append (reply, "v", "(so)", node.isApplication() ? "" : tree.busName().c_str(), path.c_str()) >= 0;
        }
    }
    else if (interface == "org.a11y.atspi.Application")
    {
        if (property == "ToolkitName") return text ("JUCE");
        if (property == "Version") return text (juce::SystemStats::getJUCEVersion().fromLastOccurrenceOf (" v", false, false));
        if (property == "AtspiVersion") return text ("2.1");
        if (property == "Id") return integer (applicationId);
    }
    else if (interface == "org.a11y.atspi.Action")
    {
        if (property == "NActions") return integer ((int) actionsOf (node).size());
    }
    else if (interface == "org.a11y.atspi.Value")
    {
        double value = 0, minimum = 0, maximum = 0;
        Tree::valueOf (node, value, minimum, maximum);

        if (property == "MinimumValue") return number (minimum);
        if (property == "MaximumValue") return number (maximum);
        if (property == "MinimumIncrement") return number (0.0);
        if (property == "CurrentValue") return number (value);
        if (property == "Text") return text (node.handler != nullptr && node.handler->getValueInterface() != nullptr
                                                 ? node.handler->getValueInterface()->getCurrentValueAsString()
                                                 : juce::String());
    }
    else if (interface == "org.a11y.atspi.Text")
    {
        if (property == "CharacterCount") return integer (textOf (node).length());
        if (property == "CaretOffset") return integer (0);
    }
    else if (interface == "org.a11y.atspi.Selection")
    {
        auto* list = Tree::listOf (node);
        if (property == "NSelectedChildren") return integer (list != nullptr && list->getSelectedItemIndex() >= 0 ? 1 : 0);
    }

    return false;
}

int atspi::Objects::answerProperties (sd_bus_message* call, const Node& node, const char* member)
{
    const char* interface = nullptr;

    if (sd_bus_message_read (call, "s", &interface) < 0)
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_INVALID_ARGS, "Expected an interface name");

    sd_bus_message* reply = nullptr;

    if (is (member, "Get"))
    {
        const char* property = nullptr;

        if (sd_bus_message_read (call, "s", &property) < 0)
            return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_INVALID_ARGS, "Expected a property name");

        sd_bus_message_new_method_return (call, &reply);

        if (! appendProperty (reply, interface, property, node))
        {
            sd_bus_message_unref (reply);
            return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_UNKNOWN_PROPERTY, "No property %s.%s", interface, property);
        }
    }
    else if (is (member, "GetAll"))
    {
        sd_bus_message_new_method_return (call, &reply);
        sd_bus_message_open_container (reply, 'a', "{sv}");

        for (auto* property : propertiesOf (interface))
        {
            sd_bus_message_open_container (reply, 'e', "sv");
            sd_bus_message_append (reply, "s", property);
            appendProperty (reply, interface, property, node);
            sd_bus_message_close_container (reply);
        }

        sd_bus_message_close_container (reply);
    }
    else if (is (member, "Set"))
    {
        // The registry numbers the applications it knows; nothing else here may be written.
        const char* property = nullptr;

        if (is (interface, "org.a11y.atspi.Application") && sd_bus_message_read (call, "s", &property) >= 0 && is (property, "Id"))
            sd_bus_message_read (call, "v", "i", &applicationId);

        return sd_bus_reply_method_return (call, "");
    }
    else
    {
        return unknownMethod (call);
    }

    return sendAndRelease (reply);
}

int atspi::Objects::answerAccessible (sd_bus_message* call, const Node& node, const char* member)
{
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return (call, &reply);

    if (is (member, "GetChildAtIndex"))
    {
        int index = -1;
        sd_bus_message_read (call, "i", &index);
        const auto children = tree.childrenOf (node);

        if (index >= 0 && index < (int) children.size())
            appendReference (reply, children[(size_t) index]);
        else
            sd_bus_message_append (reply, "(so)", tree.busName().c_str(), Tree::nullPath);
    }
    else if (is (member, "GetChildren"))
    {
        sd_bus_message_open_container (reply, 'a', "(so)");

        for (const auto& child : tree.childrenOf (node))
            appendReference (reply, child);

        sd_bus_message_close_container (reply);
    }
    else if (is (member, "GetIndexInParent"))
    {
        sd_bus_message_append (reply, "i", tree.indexInParent (node));
    }
    else if (is (member, "GetRelationSet"))
    {
        sd_bus_message_append (reply, "a(ua(so))", 0);
    }
    else if (is (member, "GetRole"))
    {
        sd_bus_message_append (reply, "u", tree.roleOf (node));
    }
    else if (is (member, "GetRoleName") || is (member, "GetLocalizedRoleName"))
    {
        sd_bus_message_append (reply, "s", roleName (tree.roleOf (node)));
    }
    else if (is (member, "GetState"))
    {
        const auto states = tree.statesOf (node);
        sd_bus_message_append (reply, "au", 2, (std::uint32_t) (states & 0xFFFFFFFFu), (std::uint32_t) (states >> 32));
    }
    else if (is (member, "GetAttributes"))
    {
        // A message tells how urgently it is to be heard, as a live region does.
        if (node.isNotification())
            sd_bus_message_append (reply, "a{ss}", 2, "toolkit", "JUCE", "container-live", tree.isAssertive (node) ? "assertive" : "polite");
        else
            sd_bus_message_append (reply, "a{ss}", 1, "toolkit", "JUCE");
    }
    else if (is (member, "GetApplication"))
    {
        appendReference (reply, {});
    }
    else if (is (member, "GetInterfaces"))
    {
        sd_bus_message_open_container (reply, 'a', "s");

        for (auto* name : Tree::interfacesOf (node))
            sd_bus_message_append (reply, "s", name);

        sd_bus_message_close_container (reply);
    }
    else
    {
        sd_bus_message_unref (reply);
        return unknownMethod (call);
    }

    return sendAndRelease (reply);
}

int atspi::Objects::answerApplication (sd_bus_message* call, const char* member)
{
    if (is (member, "GetLocale"))
        return sd_bus_reply_method_return (call, "s", locale().toRawUTF8());

    return unknownMethod (call);
}

int atspi::Objects::answerComponent (sd_bus_message* call, const Node& node, const char* member)
{
    std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;

    if (is (member, "GetExtents"))
    {
        sd_bus_message_read (call, "u", &coordinateType);
        const auto r = extentsOf (node, coordinateType);
        return sd_bus_reply_method_return (call, "(iiii)", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (is (member, "GetPosition"))
    {
        sd_bus_message_read (call, "u", &coordinateType);
        const auto r = extentsOf (node, coordinateType);
        return sd_bus_reply_method_return (call, "ii", r.getX(), r.getY());
    }

    if (is (member, "GetSize"))
    {
        const auto r = Tree::screenBoundsOf (node);
        return sd_bus_reply_method_return (call, "ii", r.getWidth(), r.getHeight());
    }

    if (is (member, "Contains") || is (member, "GetAccessibleAtPoint"))
    {
        int x = 0, y = 0;
        sd_bus_message_read (call, "iiu", &x, &y, &coordinateType);
        const juce::Point<int> point (x, y);

        if (is (member, "Contains"))
            return sd_bus_reply_method_return (call, "b", (int) extentsOf (node, coordinateType).contains (point));

        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return (call, &reply);
        Node found;
        bool any = false;

        for (const auto& child : tree.childrenOf (node))
            if (! child.isListItem() && extentsOf (child, coordinateType).contains (point))
                found = child, any = true;

        if (any)
            appendReference (reply, found);
        else
            sd_bus_message_append (reply, "(so)", tree.busName().c_str(), Tree::nullPath);

        return sendAndRelease (reply);
    }

    if (is (member, "GrabFocus"))
    {
        const bool focusable = node.handler != nullptr && ! node.isListItem()
                            && node.handler->getComponent().getWantsKeyboardFocus();

        if (focusable)
            node.handler->getComponent().grabKeyboardFocus();

        return sd_bus_reply_method_return (call, "b", (int) focusable);
    }

    if (is (member, "GetLayer"))
    {
        const bool isWindow = node.handler != nullptr && node.handler->getComponent().isOnDesktop();
        return sd_bus_reply_method_return (call, "u", (std::uint32_t) (isWindow ? ATSPI_LAYER_WINDOW : ATSPI_LAYER_WIDGET));
    }

    if (is (member, "GetMDIZOrder"))
        return sd_bus_reply_method_return (call, "n", (int16_t) 0);

    if (is (member, "GetAlpha"))
        return sd_bus_reply_method_return (call, "d", 1.0);

    return unknownMethod (call);
}

int atspi::Objects::answerAction (sd_bus_message* call, const Node& node, const char* member)
{
    const auto actions = actionsOf (node);
    int index = -1;

    if (is (member, "GetActions"))
    {
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return (call, &reply);
        sd_bus_message_open_container (reply, 'a', "(sss)");

        for (const auto& a : actions)
            sd_bus_message_append (reply, "(sss)", a.name, a.name, "");

        sd_bus_message_close_container (reply);
        return sendAndRelease (reply);
    }

    sd_bus_message_read (call, "i", &index);
    const bool valid = index >= 0 && index < (int) actions.size();

    if (is (member, "DoAction"))
        return sd_bus_reply_method_return (call, "b", (int) doAction (node, index));

    if (is (member, "GetName") || is (member, "GetLocalizedName"))
        return sd_bus_reply_method_return (call, "s", valid ? actions[(size_t) index].name : "");

    if (is (member, "GetDescription") || is (member, "GetKeyBinding"))
        return sd_bus_reply_method_return (call, "s", "");

    return unknownMethod (call);
}

int atspi::Objects::answerText (sd_bus_message* call, const Node& node, const char* member)
{
    const auto text = textOf (node);
    int a = 0, b = 0;
    std::uint32_t kind = 0;

    if (is (member, "GetText"))
    {
        sd_bus_message_read (call, "ii", &a, &b);
        return sd_bus_reply_method_return (call, "s", text.substring (a, b < 0 ? text.length() : b).toRawUTF8());
    }

    if (is (member, "GetCharacterAtOffset"))
    {
        sd_bus_message_read (call, "i", &a);
        return sd_bus_reply_method_return (call, "i", a >= 0 && a < text.length() ? (int) text[a] : 0);
    }

    if (is (member, "GetStringAtOffset"))
    {
        sd_bus_message_read (call, "iu", &a, &kind);
        return replyWithPiece (call, text, pieceAt (text, a, kind));
    }

    if (is (member, "GetTextAtOffset"))
    {
        sd_bus_message_read (call, "iu", &a, &kind);
        return replyWithPiece (call, text, pieceAt (text, a, granularityOfBoundary (kind)));
    }

    if (is (member, "GetCharacterExtents"))
    {
        sd_bus_message_read (call, "iu", &a, &kind);
        const auto r = textExtentsOf (node, { a, a + 1 }, kind);
        return sd_bus_reply_method_return (call, "iiii", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (is (member, "GetRangeExtents"))
    {
        sd_bus_message_read (call, "iiu", &a, &b, &kind);
        const auto r = textExtentsOf (node, { a, b }, kind);
        return sd_bus_reply_method_return (call, "iiii", r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    if (is (member, "GetOffsetAtPoint"))
    {
        int x = 0, y = 0;
        sd_bus_message_read (call, "iiu", &x, &y, &kind);
        return sd_bus_reply_method_return (call, "i", offsetAt (node, { x, y }, kind));
    }

    if (is (member, "GetBoundedRanges"))
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t clipX = 0, clipY = 0;
        sd_bus_message_read (call, "iiiiuuu", &x, &y, &width, &height, &kind, &clipX, &clipY);
        return replyWithLinesWithin (call, node, { x, y, width, height }, kind);
    }

    if (is (member, "GetNSelections"))
        return sd_bus_reply_method_return (call, "i", 0);

    if (is (member, "GetSelection"))
        return sd_bus_reply_method_return (call, "ii", 0, 0);

    if (is (member, "GetDefaultAttributes") || is (member, "GetDefaultAttributeSet"))
        return sd_bus_reply_method_return (call, "a{ss}", 1, "language", locale().toRawUTF8());

    if (is (member, "GetAttributes") || is (member, "GetAttributeRun"))
        return sd_bus_reply_method_return (call, "a{ss}ii", 1, "language", locale().toRawUTF8(), 0, text.length());

    if (is (member, "SetCaretOffset"))
        return sd_bus_reply_method_return (call, "b", 0);

    return unknownMethod (call);
}

int atspi::Objects::answerSelection (sd_bus_message* call, const Node& node, const char* member)
{
    auto* list = Tree::listOf (node);

    if (list == nullptr)
        return unknownMethod (call);

    const int selected = list->getSelectedItemIndex();
    int index = -1;

    if (is (member, "GetSelectedChild"))
    {
        sd_bus_message_read (call, "i", &index);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return (call, &reply);

        if (index == 0 && selected >= 0)
            appendReference (reply, { node.handler, selected });
        else
            sd_bus_message_append (reply, "(so)", tree.busName().c_str(), Tree::nullPath);

        return sendAndRelease (reply);
    }

    if (is (member, "SelectChild"))
    {
        sd_bus_message_read (call, "i", &index);
        return sd_bus_reply_method_return (call, "b", (int) doAction ({ node.handler, index }, 0));
    }

    if (is (member, "IsChildSelected"))
    {
        sd_bus_message_read (call, "i", &index);
        return sd_bus_reply_method_return (call, "b", (int) (index >= 0 && index == selected));
    }

    // A list of languages always has one chosen: nothing can be taken out of the choice.
    if (is (member, "DeselectSelectedChild") || is (member, "DeselectChild") || is (member, "SelectAll") || is (member, "ClearSelection"))
        return sd_bus_reply_method_return (call, "b", 0);

    return unknownMethod (call);
}
