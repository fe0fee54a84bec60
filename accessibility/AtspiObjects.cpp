/*
 * Answers the AT-SPI method calls that screen readers send over D-Bus to the program's accessible
 * objects. answer() finds a handler for "interface.member" in a static table, resolves the object
 * path to a Node through the Tree, and passes both to the handler in an Asked, which builds and
 * sends its own reply. Property calls go through answerGet, answerGetAll and answerSet, which use
 * a second table of value writers kept in a fixed order per interface. answerSet stores the id the
 * registry assigns, and the Id property reads it back. Text queries are served from each object's
 * whole text, split into words or lines, with positions converted between screen, window and
 * parent coordinates.
 */
#include "accessibility/AtspiObjects.h"

#include <atspi/atspi-constants.h>

#include <cstring>
#include <map>

namespace
{
    using atspi::Node;
    using atspi::Tree;

    /** Sends a reply built here and lets go of it; what a message handler returns. */
    int sendAndRelease (sd_bus_message* reply)
    {
        // A null bus lets sd-bus send the reply on the bus the message belongs to, so no bus needs
        // to be passed around.
        const int r = sd_bus_send (nullptr, reply, nullptr);
        sd_bus_message_unref (reply);
        // sd-bus treats a positive return from a handler as "handled", so any successful send
        // becomes 1 and a failed send passes its negative error code on.
        return r < 0 ? r : 1;
    }

    //==============================================================================
    /** What an object can be asked to do, in the order a screen reader numbers its actions. */
    struct Action
    {
        // Both the name reported by GetActions and GetName and the action name passed to JUCE.
        const char* name;
        juce::AccessibilityActionType type;
    };

    // The order of the returned vector fixes the index a screen reader uses, so GetActions,
    // GetName and DoAction agree as long as they all go through here.
    std::vector<Action> actionsOf (const Node& node)
    {
        // An item of a combo box's list can only be chosen, which doAction carries out as a
        // selection rather than as a JUCE action.
        if (node.isListItem())
            return { { "click", juce::AccessibilityActionType::press } };

        std::vector<Action> result;

        // Any other node that does not stand for its handler's own component has no actions.
        if (! node.isHandlerItself())
            return result;

        // Filtering a fixed list in a fixed order keeps the numbering stable: a handler that can
        // toggle but not press gives toggle index 0, and one that can do both gives toggle index
        // 1.
        const auto& actions = node.handler->getActions();

        // Other JUCE action types that the handler supports are left out, so they never appear to
        // a screen reader.
        for (const auto& a : { Action { "click", juce::AccessibilityActionType::press },
                               Action { "toggle", juce::AccessibilityActionType::toggle },
                               Action { "menu", juce::AccessibilityActionType::showMenu } })
            if (actions.contains (a.type))
                result.push_back (a);

        return result;
    }

    // Returns true once the action is queued, not when it has run; the reply goes out before the
    // action takes effect.
    bool doAction (const Node& node, int index)
    {
        const auto actions = actionsOf (node);

        // An out-of-range index, including the -1 read() gives for a missing argument, queues
        // nothing and answers false.
        if (index < 0 || index >= (int) actions.size())
            return false;

        // Done once the call has been answered: a button's click may quit the program.
        juce::Component::SafePointer<juce::Component> component (&node.handler->getComponent());
        // The type and item are copied out now because the node and its handler may be gone by the
        // time the lambda runs.
        const auto type = actions[(size_t) index].type;
        // The item index decides below whether this is a choice in a list or an action on a
        // component.
        const int item = node.item;

        // The SafePointer becomes null if the component is deleted before the queued call runs,
        // and that case is checked first.
        juce::MessageManager::callAsync ([component, type, item] {
            if (component == nullptr)
                return;

            // A list item selects its index in the combo box; the async notification keeps
            // listeners from running inside this call.
            if (item >= 0)
            {
                // The cast fails quietly if the component is not a combo box, and then nothing
                // happens.
                if (auto* list = dynamic_cast<juce::ComboBox*> (component.getComponent()))
                    list->setSelectedItemIndex (item, juce::sendNotificationAsync);
            }
            else if (auto* handler = component->getAccessibilityHandler())
            {
                // The handler is fetched again from the component, not taken from the node, so a
                // handler replaced since the call was made is still reached.
                handler->getActions().invoke (type);
            }
        });

        // Success here means only that the index was valid and the work was queued.
        return true;
    }

    // Uses the same list as doAction, so index n names the action that DoAction n would perform;
    // an invalid index gives an empty name.
    const char* actionName (const Node& node, int index)
    {
        const auto actions = actionsOf (node);
        return index >= 0 && index < (int) actions.size() ? actions[(size_t) index].name : "";
    }

    /** The chosen item of a combo box's list; -1 for any other object. */
    int selectedItemOf (const Node& node)
    {
        // Only a node standing for its handler's own component is asked for a list; items and
        // other nodes give -1.
        auto* list = node.isHandlerItself() ? Tree::listOf (node) : nullptr;
        return list != nullptr ? list->getSelectedItemIndex() : -1;
    }

    //==============================================================================
    const char* roleName (std::uint32_t role)
    {
        // Both GetRoleName and GetLocalizedRoleName use these English names.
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
            // Any role the tree may return that is not listed here is named "unknown".
            default: return "unknown";
        }
    }

    // Returns the screen position that extents are measured from. Screen coordinates, or a node
    // without a handler, give (0,0), so the screen bounds pass through unchanged.
    juce::Point<int> originFor (const Node& node, std::uint32_t coordinateType)
    {
        // A node without a handler has no component to measure from, so its extents stay in screen
        // coordinates whatever type was asked for.
        if (node.handler == nullptr || coordinateType == ATSPI_COORD_TYPE_SCREEN)
            return {};

        auto& component = node.handler->getComponent();
        // Window coordinates are relative to the top-level component and every other type is
        // relative to the parent; a top-level component is its own top-level, so its window
        // extents start at (0,0).
        auto* reference = coordinateType == ATSPI_COORD_TYPE_WINDOW ? component.getTopLevelComponent()
                                                                    : component.getParentComponent();
        // The reference is measured as a node standing for its own handler (item -1), in the same
        // units screenBoundsOf gives the node itself.
        return reference == nullptr ? juce::Point<int>() : Tree::screenBoundsOf ({ reference->getAccessibilityHandler(), -1, false }).getPosition();
    }

    // A component at screen (300,200) in a window at (100,50) gives (200,150) in window
    // coordinates and (300,200) in screen coordinates.
    juce::Rectangle<int> extentsOf (const Node& node, std::uint32_t coordinateType)
    {
        const auto bounds = Tree::screenBoundsOf (node);
        // Only the position moves; width and height are the same in every coordinate type.
        return bounds - originFor (node, coordinateType);
    }

    //==============================================================================
    // The read-only text of an object, and the pieces a screen reader reads it by.
    juce::String textOf (const Node& node)
    {
        // The text is read in full every time; list items and nodes without a text interface give
        // an empty string.
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;
        return text == nullptr ? juce::String() : text->getText ({ 0, text->getTotalNumCharacters() });
    }

    // Finds the word (lines false) or line (lines true) holding offset. In "ab cd", offset 1 gives
    // {0,3}, "ab " with its space, and offset 3 gives {3,5}, "cd". Empty text gives {0,0}.
    juce::Range<int> pieceAround (const juce::String& text, int offset, bool lines)
    {
        const int length = text.length();
        // Clamping lets an offset past either end still find the first or last piece.
        offset = juce::jlimit (0, length, offset);

        // A word ends at any whitespace, a line only at a line feed.
        auto isBreak = [&] (int i) { const auto c = text[i]; return lines ? c == '\n' : juce::CharacterFunctions::isWhitespace (c); };

        int start = offset, end = offset;

        // Walks back to just after the previous break, or to the start of the text.
        while (start > 0 && ! isBreak (start - 1))
            --start;

        // Walks forward to the next break; an offset that sits on a break stops at once and
        // belongs to the piece before it.
        while (end < length && ! isBreak (end))
            ++end;

        // The break belongs to the piece before it, as a line keeps its own line feed.
        if (end < length)
            ++end;

        // When start is below the length, end is always beyond start, which keeps
        // replyWithLinesWithin's walk moving forward.
        return { start, end };
    }

    // Character offsets are not clamped here, while other granularities are clamped by
    // pieceAround.
    juce::Range<int> pieceAt (const juce::String& text, int offset, std::uint32_t granularity)
    {
        switch (granularity)
        {
            // At the end of the text this gives an empty range rather than reading past the last
            // character.
            case ATSPI_TEXT_GRANULARITY_CHAR: return { offset, juce::jmin (offset + 1, text.length()) };
            case ATSPI_TEXT_GRANULARITY_WORD: return pieceAround (text, offset, false);
            case ATSPI_TEXT_GRANULARITY_LINE:
            case ATSPI_TEXT_GRANULARITY_PARAGRAPH: return pieceAround (text, offset, true);
            // Sentences and any unknown granularity give the whole text.
            default: return { 0, text.length() };
        }
    }

    // Start and end boundaries of a kind give the same piece, since pieceAround keeps each break
    // with the piece before it.
    std::uint32_t granularityOfBoundary (std::uint32_t boundary)
    {
        switch (boundary)
        {
            case ATSPI_TEXT_BOUNDARY_CHAR: return ATSPI_TEXT_GRANULARITY_CHAR;
            // Both word boundaries map to whitespace-separated words.
            case ATSPI_TEXT_BOUNDARY_WORD_START:
            case ATSPI_TEXT_BOUNDARY_WORD_END: return ATSPI_TEXT_GRANULARITY_WORD;
            case ATSPI_TEXT_BOUNDARY_LINE_START:
            case ATSPI_TEXT_BOUNDARY_LINE_END: return ATSPI_TEXT_GRANULARITY_LINE;
            // Sentence boundaries and unknown values fall through to the sentence granularity,
            // which pieceAt answers with the whole text.
            default: return ATSPI_TEXT_GRANULARITY_SENTENCE;
        }
    }

    //==============================================================================
    // Where a text is drawn, as the screen lays it out: JUCE gives its lines in its own screen
    // coordinates; a screen reader asks in physical pixels, of the screen or the window.
    juce::RectangleList<int> linesOf (const Node& node, juce::Range<int> range)
    {
        // Without a text interface the list stays empty, and callers treat that as a range that is
        // not drawn.
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;
        juce::RectangleList<int> lines;

        // Lines are added without merging so that each one keeps its own rectangle for the
        // intersection test in replyWithLinesWithin.
        if (text != nullptr)
            for (const auto& line : text->getTextBounds (range))
                lines.addWithoutMerging (Tree::physical (node, line));

        // The rectangles are already in physical screen pixels; callers subtract originFor to get
        // window or parent coordinates.
        return lines;
    }

    // Gives the box around every line the range covers; a range spanning two lines gives one
    // rectangle around both.
    juce::Rectangle<int> textExtentsOf (const Node& node, juce::Range<int> range, std::uint32_t coordinateType)
    {
        const auto bounds = linesOf (node, range).getBounds();
        // An empty box is returned as it is, so text that is not drawn reports zeros rather than a
        // negative origin.
        return bounds.isEmpty() ? bounds : bounds - originFor (node, coordinateType);
    }

    // Gives -1 when the node has no text interface; otherwise the offset comes from JUCE's own
    // lookup.
    int offsetAt (const Node& node, juce::Point<int> point, std::uint32_t coordinateType)
    {
        auto* text = node.isHandlerItself() ? node.handler->getTextInterface() : nullptr;

        if (text == nullptr)
            return -1;

        // Undoes extentsOf: adds back the window or parent origin to get a physical screen point.
        const auto physical = point + originFor (node, coordinateType);
        // The physical point is divided by the component's scale to reach JUCE's coordinates; at
        // scale 2, physical (400,300) becomes (200,150).
        const auto scale = juce::Component::getApproximateScaleFactorForComponent (&node.handler->getComponent());
        return text->getOffsetAtPoint ((physical.toFloat() / scale).roundToInt());
    }

    /** The lines of the text that lie within an area, each as a range: (offsets, text, (attributes)). */
    int replyWithLinesWithin (sd_bus_message* call, const Node& node, juce::Rectangle<int> area, std::uint32_t coordinateType)
    {
        // The text is read once and walked line by line, each line keeping its line feed as
        // pieceAround gives it.
        const auto text = textOf (node);
        // The asked area is moved to physical screen pixels so it can be compared with linesOf's
        // rectangles.
        const auto within = area + originFor (node, coordinateType);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return (call, &reply);
        sd_bus_message_open_container (reply, 'a', "(iisv)");

        // Each step starts where the last line ended, so every character is visited once; empty
        // text gives an empty array.
        for (int start = 0; start < text.length();)
        {
            // start always sits at the beginning of a line here, so the returned range is the
            // whole line.
            const auto line = pieceAround (text, start, true);

            // A line is included if any of its drawn rectangles touches the area; an empty string
            // in a variant stands for its attributes.
            if (linesOf (node, line).intersectsRectangle (within))
                sd_bus_message_append (reply, "(iisv)", line.getStart(), line.getEnd(),
                                       text.substring (line.getStart(), line.getEnd()).toRawUTF8(), "s", "");

            // pieceAround always returns an end beyond start while start is inside the text, so
            // the loop ends.
            start = line.getEnd();
        }

        sd_bus_message_close_container (reply);
        return sendAndRelease (reply);
    }

    // Replies with the piece's text and its start and end offsets, the form GetStringAtOffset and
    // GetTextAtOffset both answer in.
    int replyWithPiece (sd_bus_message* call, const juce::String& text, juce::Range<int> piece)
    {
        const auto s = text.substring (piece.getStart(), piece.getEnd());
        // substring clamps to the text, but the offsets are sent as pieceAt computed them.
        return sd_bus_reply_method_return (call, "sii", s.toRawUTF8(), piece.getStart(), piece.getEnd());
    }
}

//==============================================================================
/** One call being answered: the object it is made to, and what answering it may use. */
struct atspi::Objects::Asked
{
    // Gives handlers the tree, the locale, the application id and the property answers without
    // exposing Objects' members one by one.
    Objects& objects;
    sd_bus_message* call;
    // Refers to the Node held in answer()'s stack frame, so an Asked must not outlive that call.
    const Node& node;

    Tree& tree() const { return objects.tree; }
    juce::String locale() const { return objects.locale(); }
    int applicationId() const { return objects.applicationId; }
    // The Properties handlers go back into Objects, where the property table is used.
    int get() const { return objects.answerGet (*this); }
    int getAll() const { return objects.answerGetAll (*this); }
    int set() const { return objects.answerSet (*this); }

    /** Starts a reply, to be filled and sent by send(). */
    sd_bus_message* reply() const
    {
        sd_bus_message* m = nullptr;
        sd_bus_message_new_method_return (call, &m);
        return m;
    }

    // The types string uses sd-bus append syntax: an array is given as a count followed by its
    // elements, as in "a{ss}" with 1, "toolkit", "JUCE".
    template <typename... Values>
    int replyWith (const char* types, Values... values) const
    {
        return sd_bus_reply_method_return (call, types, values...);
    }

    void appendReference (sd_bus_message* m, const Node& other) const { objects.appendReference (m, other); }
    // The null object path on this program's bus is the reference used where no object exists.
    void appendNothing (sd_bus_message* m) const { sd_bus_message_append (m, "(so)", tree().busName().c_str(), Tree::nullPath); }

    // Replies with a single object reference made of the bus name and the path of other.
    int reference (const Node& other) const
    {
        auto* m = reply();
        appendReference (m, other);
        return sendAndRelease (m);
    }

    int nothing() const
    {
        auto* m = reply();
        appendNothing (m);
        return sendAndRelease (m);
    }

    /** The call's first argument of a single type, or the given value where it has none. */
    template <typename Value>
    Value read (const char* type, Value otherwise = {}) const
    {
        // Each read takes the next argument from the call, so a handler reads once; if the read
        // fails, v is left at otherwise.
        Value v = otherwise;
        sd_bus_message_read (call, type, &v);
        return v;
    }
};

namespace
{
    using Asked = atspi::Objects::Asked;
    using Answer = int (*) (const Asked&);

    //==============================================================================
    // The methods of each interface, by "interface.member". Each answers the call itself.
    const std::map<std::string, Answer>& methods()
    {
        // Built once on the first call and shared by every later call; the key joins the interface
        // and member with a dot.
        static const std::map<std::string, Answer> table {
            // Accessible
            { "org.a11y.atspi.Accessible.GetChildAtIndex",
              [] (const Asked& a) {
                  const int index = a.read<int> ("i", -1);
                  const auto children = a.tree().childrenOf (a.node);
                  // An index outside the children, including a missing argument read as -1, is
                  // answered with the null reference rather than an error.
                  return index >= 0 && index < (int) children.size() ? a.reference (children[(size_t) index]) : a.nothing();
              } },
            { "org.a11y.atspi.Accessible.GetChildren",
              [] (const Asked& a) {
                  auto* m = a.reply();
                  sd_bus_message_open_container (m, 'a', "(so)");
                  for (const auto& child : a.tree().childrenOf (a.node))
                      a.appendReference (m, child);
                  sd_bus_message_close_container (m);
                  return sendAndRelease (m);
              } },
            { "org.a11y.atspi.Accessible.GetIndexInParent", [] (const Asked& a) { return a.replyWith ("i", a.tree().indexInParent (a.node)); } },
            { "org.a11y.atspi.Accessible.GetRelationSet", [] (const Asked& a) { return a.replyWith ("a(ua(so))", 0); } },
            { "org.a11y.atspi.Accessible.GetRole", [] (const Asked& a) { return a.replyWith ("u", a.tree().roleOf (a.node)); } },
            { "org.a11y.atspi.Accessible.GetRoleName", [] (const Asked& a) { return a.replyWith ("s", roleName (a.tree().roleOf (a.node))); } },
            { "org.a11y.atspi.Accessible.GetLocalizedRoleName", [] (const Asked& a) { return a.replyWith ("s", roleName (a.tree().roleOf (a.node))); } },
            { "org.a11y.atspi.Accessible.GetState",
              [] (const Asked& a) {
                  // The state set is 64 bits, sent as two 32-bit words with the low word first:
                  // bit 33 lands in the second word as bit 1.
                  const auto states = a.tree().statesOf (a.node);
                  return a.replyWith ("au", 2, (std::uint32_t) (states & 0xFFFFFFFFu), (std::uint32_t) (states >> 32));
              } },
            { "org.a11y.atspi.Accessible.GetAttributes",
              [] (const Asked& a) {
                  // A message tells how urgently it is to be heard, as a live region does.
                  if (a.node.isNotification())
                      return a.replyWith ("a{ss}", 2, "toolkit", "JUCE", "container-live", a.tree().isAssertive (a.node) ? "assertive" : "polite");
                  // Every other object reports only its toolkit.
                  return a.replyWith ("a{ss}", 1, "toolkit", "JUCE");
              } },
            { "org.a11y.atspi.Accessible.GetApplication", [] (const Asked& a) { return a.reference ({}); } },
            { "org.a11y.atspi.Accessible.GetInterfaces",
              [] (const Asked& a) {
                  // The interfaces come from Tree::interfacesOf, so they differ from node to node.
                  auto* m = a.reply();
                  sd_bus_message_open_container (m, 'a', "s");
                  // Each name is appended as one string element of the array.
                  for (auto* name : Tree::interfacesOf (a.node))
                      sd_bus_message_append (m, "s", name);
                  sd_bus_message_close_container (m);
                  return sendAndRelease (m);
              } },

            // Application
            { "org.a11y.atspi.Application.GetLocale", [] (const Asked& a) { return a.replyWith ("s", a.locale().toRawUTF8()); } },

            // Component
            { "org.a11y.atspi.Component.GetExtents",
              [] (const Asked& a) {
                  // A call without a coordinate type is answered in screen coordinates.
                  const auto r = extentsOf (a.node, a.read<std::uint32_t> ("u", ATSPI_COORD_TYPE_SCREEN));
                  return a.replyWith ("(iiii)", r.getX(), r.getY(), r.getWidth(), r.getHeight());
              } },
            { "org.a11y.atspi.Component.GetPosition",
              [] (const Asked& a) {
                  // Same extents as GetExtents, answered with only the position.
                  const auto r = extentsOf (a.node, a.read<std::uint32_t> ("u", ATSPI_COORD_TYPE_SCREEN));
                  return a.replyWith ("ii", r.getX(), r.getY());
              } },
            { "org.a11y.atspi.Component.GetSize",
              [] (const Asked& a) {
                  // Size does not depend on the coordinate type, so the screen bounds are used
                  // directly.
                  const auto r = Tree::screenBoundsOf (a.node);
                  return a.replyWith ("ii", r.getWidth(), r.getHeight());
              } },
            { "org.a11y.atspi.Component.Contains",
              [] (const Asked& a) {
                  // Defaults keep the point at (0,0) in screen coordinates if the call's arguments
                  // cannot be read.
                  int x = 0, y = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;
                  // Reads x, y and the coordinate type in one call, in the order AT-SPI sends
                  // them.
                  sd_bus_message_read (a.call, "iiu", &x, &y, &coordinateType);
                  // The point is tested in the same coordinate type the extents are given in.
                  return a.replyWith ("b", (int) extentsOf (a.node, coordinateType).contains (juce::Point<int> (x, y)));
              } },
            { "org.a11y.atspi.Component.GetAccessibleAtPoint",
              [] (const Asked& a) {
                  // Same defaults as Contains if the arguments cannot be read.
                  int x = 0, y = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;
                  sd_bus_message_read (a.call, "iiu", &x, &y, &coordinateType);

                  // Only direct children that stand for their own handlers are tested, and the
                  // first one in child order that contains the point wins.
                  for (const auto& child : a.tree().childrenOf (a.node))
                      if (child.isHandlerItself() && extentsOf (child, coordinateType).contains (juce::Point<int> (x, y)))
                          return a.reference (child);

                  // A point outside every such child is answered with the null reference.
                  return a.nothing();
              } },
            { "org.a11y.atspi.Component.GrabFocus",
              [] (const Asked& a) {
                  // Components that do not want keyboard focus are refused without being touched.
                  const bool focusable = a.node.isHandlerItself() && a.node.handler->getComponent().getWantsKeyboardFocus();

                  if (focusable)
                      a.node.handler->getComponent().grabKeyboardFocus();

                  // true means focus was asked for; whether the component actually got it is not
                  // checked.
                  return a.replyWith ("b", (int) focusable);
              } },
            { "org.a11y.atspi.Component.GetLayer",
              [] (const Asked& a) {
                  // A component on the desktop has its own window, so it is placed in the window
                  // layer and everything else in the widget layer.
                  const bool isWindow = a.node.isHandlerItself() && a.node.handler->getComponent().isOnDesktop();
                  // The cast to an unsigned 32-bit value matches the "u" type of the reply.
                  return a.replyWith ("u", (std::uint32_t) (isWindow ? ATSPI_LAYER_WINDOW : ATSPI_LAYER_WIDGET));
              } },
            { "org.a11y.atspi.Component.GetMDIZOrder", [] (const Asked& a) { return a.replyWith ("n", (int16_t) 0); } },
            { "org.a11y.atspi.Component.GetAlpha", [] (const Asked& a) { return a.replyWith ("d", 1.0); } },

            // Action
            { "org.a11y.atspi.Action.GetActions",
              [] (const Asked& a) {
                  // Each action is sent as (name, localized name, key binding), with the name used
                  // twice and no key binding.
                  auto* m = a.reply();
                  sd_bus_message_open_container (m, 'a', "(sss)");
                  // Goes through actionsOf, so the array positions are the indices DoAction and
                  // GetName accept.
                  for (const auto& action : actionsOf (a.node))
                      sd_bus_message_append (m, "(sss)", action.name, action.name, "");
                  sd_bus_message_close_container (m);
                  return sendAndRelease (m);
              } },
            { "org.a11y.atspi.Action.DoAction", [] (const Asked& a) { return a.replyWith ("b", (int) doAction (a.node, a.read<int> ("i", -1))); } },
            { "org.a11y.atspi.Action.GetName", [] (const Asked& a) { return a.replyWith ("s", actionName (a.node, a.read<int> ("i", -1))); } },
            { "org.a11y.atspi.Action.GetLocalizedName", [] (const Asked& a) { return a.replyWith ("s", actionName (a.node, a.read<int> ("i", -1))); } },
            { "org.a11y.atspi.Action.GetDescription", [] (const Asked& a) { return a.replyWith ("s", ""); } },
            { "org.a11y.atspi.Action.GetKeyBinding", [] (const Asked& a) { return a.replyWith ("s", ""); } },

            // Text
            { "org.a11y.atspi.Text.GetText",
              [] (const Asked& a) {
                  // The end is read as -1 or any negative value to mean the end of the text.
                  int start = 0, end = 0;
                  sd_bus_message_read (a.call, "ii", &start, &end);
                  const auto text = textOf (a.node);
                  // substring clamps both ends, so an out-of-range pair gives a shorter or empty
                  // string rather than an error.
                  return a.replyWith ("s", text.substring (start, end < 0 ? text.length() : end).toRawUTF8());
              } },
            { "org.a11y.atspi.Text.GetCharacterAtOffset",
              [] (const Asked& a) {
                  // A missing offset reads as 0.
                  const int offset = a.read<int> ("i");
                  const auto text = textOf (a.node);
                  // Outside the text, 0 is returned instead of a character.
                  return a.replyWith ("i", offset >= 0 && offset < text.length() ? (int) text[offset] : 0);
              } },
            { "org.a11y.atspi.Text.GetStringAtOffset",
              [] (const Asked& a) {
                  // The granularity decides whether a character, word, line or the whole text is
                  // returned.
                  int offset = 0;
                  std::uint32_t granularity = 0;
                  sd_bus_message_read (a.call, "iu", &offset, &granularity);
                  const auto text = textOf (a.node);
                  // The reply carries the piece's text and its start and end offsets.
                  return replyWithPiece (a.call, text, pieceAt (text, offset, granularity));
              } },
            { "org.a11y.atspi.Text.GetTextAtOffset",
              [] (const Asked& a) {
                  // The older boundary-based call is answered the same way as GetStringAtOffset.
                  int offset = 0;
                  std::uint32_t boundary = 0;
                  sd_bus_message_read (a.call, "iu", &offset, &boundary);
                  const auto text = textOf (a.node);
                  // The boundary is turned into a granularity first, so sentence boundaries give
                  // the whole text.
                  return replyWithPiece (a.call, text, pieceAt (text, offset, granularityOfBoundary (boundary)));
              } },
            { "org.a11y.atspi.Text.GetCharacterExtents",
              [] (const Asked& a) {
                  // Defaults to offset 0 in screen coordinates if the arguments cannot be read.
                  int offset = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;
                  sd_bus_message_read (a.call, "iu", &offset, &coordinateType);
                  // A one-character range gives that character's box; a character that is not
                  // drawn gives zeros.
                  const auto r = textExtentsOf (a.node, { offset, offset + 1 }, coordinateType);
                  return a.replyWith ("iiii", r.getX(), r.getY(), r.getWidth(), r.getHeight());
              } },
            { "org.a11y.atspi.Text.GetRangeExtents",
              [] (const Asked& a) {
                  // The range is taken as asked, with no clamping.
                  int start = 0, end = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;
                  sd_bus_message_read (a.call, "iiu", &start, &end, &coordinateType);
                  // Several lines give one box around all of them.
                  const auto r = textExtentsOf (a.node, { start, end }, coordinateType);
                  return a.replyWith ("iiii", r.getX(), r.getY(), r.getWidth(), r.getHeight());
              } },
            { "org.a11y.atspi.Text.GetOffsetAtPoint",
              [] (const Asked& a) {
                  // A point that cannot be read defaults to (0,0) in screen coordinates.
                  int x = 0, y = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN;
                  sd_bus_message_read (a.call, "iiu", &x, &y, &coordinateType);
                  // -1 is sent when the node has no text interface.
                  return a.replyWith ("i", offsetAt (a.node, { x, y }, coordinateType));
              } },
            { "org.a11y.atspi.Text.GetBoundedRanges",
              [] (const Asked& a) {
                  // The call carries a rectangle, its coordinate type and two clip types.
                  int x = 0, y = 0, width = 0, height = 0;
                  std::uint32_t coordinateType = ATSPI_COORD_TYPE_SCREEN, clipX = 0, clipY = 0;
                  sd_bus_message_read (a.call, "iiiiuuu", &x, &y, &width, &height, &coordinateType, &clipX, &clipY);
                  // The answer lists whole lines, not parts of lines, that touch the rectangle.
                  return replyWithLinesWithin (a.call, a.node, { x, y, width, height }, coordinateType);
              } },
            { "org.a11y.atspi.Text.GetNSelections", [] (const Asked& a) { return a.replyWith ("i", 0); } },
            { "org.a11y.atspi.Text.GetSelection", [] (const Asked& a) { return a.replyWith ("ii", 0, 0); } },
            { "org.a11y.atspi.Text.GetDefaultAttributes", [] (const Asked& a) { return a.replyWith ("a{ss}", 1, "language", a.locale().toRawUTF8()); } },
            { "org.a11y.atspi.Text.GetDefaultAttributeSet", [] (const Asked& a) { return a.replyWith ("a{ss}", 1, "language", a.locale().toRawUTF8()); } },
            { "org.a11y.atspi.Text.GetAttributes",
              [] (const Asked& a) { return a.replyWith ("a{ss}ii", 1, "language", a.locale().toRawUTF8(), 0, textOf (a.node).length()); } },
            { "org.a11y.atspi.Text.GetAttributeRun",
              [] (const Asked& a) { return a.replyWith ("a{ss}ii", 1, "language", a.locale().toRawUTF8(), 0, textOf (a.node).length()); } },
            { "org.a11y.atspi.Text.SetCaretOffset", [] (const Asked& a) { return a.replyWith ("b", 0); } },

            // Selection: a list of languages always has one chosen, and nothing can be taken out of it.
            { "org.a11y.atspi.Selection.GetSelectedChild",
              [] (const Asked& a) {
                  // selectedItemOf gives -1 for anything that is not a combo box, and for a list
                  // with nothing chosen.
                  const int selected = selectedItemOf (a.node);
                  // At most one child is selected, so only index 0 of the selection has an answer:
                  // the item node at the chosen index.
                  return a.read<int> ("i", -1) == 0 && selected >= 0 ? a.reference ({ a.node.handler, selected, false }) : a.nothing();
              } },
            { "org.a11y.atspi.Selection.SelectChild",
              [] (const Asked& a) { return a.replyWith ("b", (int) doAction ({ a.node.handler, a.read<int> ("i", -1), false }, 0)); } },
            { "org.a11y.atspi.Selection.IsChildSelected",
              [] (const Asked& a) {
                  // A missing index reads as -1, which never matches.
                  const int index = a.read<int> ("i", -1);
                  // The index >= 0 test keeps a missing index from matching the -1 that
                  // selectedItemOf gives for a list with nothing chosen.
                  return a.replyWith ("b", (int) (index >= 0 && index == selectedItemOf (a.node)));
              } },
            { "org.a11y.atspi.Selection.DeselectSelectedChild", [] (const Asked& a) { return a.replyWith ("b", 0); } },
            { "org.a11y.atspi.Selection.DeselectChild", [] (const Asked& a) { return a.replyWith ("b", 0); } },
            { "org.a11y.atspi.Selection.SelectAll", [] (const Asked& a) { return a.replyWith ("b", 0); } },
            { "org.a11y.atspi.Selection.ClearSelection", [] (const Asked& a) { return a.replyWith ("b", 0); } },

            // Properties
            { "org.freedesktop.DBus.Properties.Get", [] (const Asked& a) { return a.get(); } },
            { "org.freedesktop.DBus.Properties.GetAll", [] (const Asked& a) { return a.getAll(); } },
            { "org.freedesktop.DBus.Properties.Set", [] (const Asked& a) { return a.set(); } },
        };

        // The same table is returned every time, so answer() can compare against end() after
        // find().
        return table;
    }

    //==============================================================================
    /** Appends one property's value as a variant. */
    using Property = bool (*) (const Asked&, sd_bus_message* reply);

    // Each writer wraps its value in a variant and returns false if the append fails, which makes
    // answerGet reply with an error.
    bool text (sd_bus_message* m, const juce::String& s) { return sd_bus_message_append (m, "v", "s", s.toRawUTF8()) >= 0; }
    bool integer (sd_bus_message* m, int i) { return sd_bus_message_append (m, "v", "i", i) >= 0; }
    bool number (sd_bus_message* m, double d) { return sd_bus_message_append (m, "v", "d", d) >= 0; }

    // The numbers a slider or other value shows, as Tree::valueOf gives them.
    struct NumberShown
    {
        // Every field starts at zero, so whatever Tree::valueOf leaves untouched reads as zero.
        double value = 0, minimum = 0, maximum = 0;
    };

    // Each Value property calls this on its own, so every read takes fresh numbers from the tree.
    NumberShown numberOf (const Node& node)
    {
        NumberShown n;
        // Tree::valueOf writes the three numbers through references.
        Tree::valueOf (node, n.value, n.minimum, n.maximum);
        return n;
    }

    /** Each interface's properties, in the order GetAll gives them. */
    const std::vector<std::pair<std::string, std::vector<std::pair<const char*, Property>>>>& properties()
    {
        // A vector rather than a map keeps the properties in the order written here, which is the
        // order GetAll sends them.
        static const std::vector<std::pair<std::string, std::vector<std::pair<const char*, Property>>>> table {
            { "org.a11y.atspi.Accessible",
              {
                  { "Name", [] (const Asked& a, sd_bus_message* m) { return text (m, a.tree().nameOf (a.node)); } },
                  { "Description", [] (const Asked& a, sd_bus_message* m) { return text (m, Tree::descriptionOf (a.node)); } },
                  { "Parent",
                    [] (const Asked& a, sd_bus_message* m) {
                        // The application is the top of the tree, so its parent is an empty bus
                        // name with the null path.
                        const bool top = a.node.isApplication();
                        // Every other node refers to its parent by its object path on this
                        // program's bus.
                        const auto path = top ? std::string (Tree::nullPath) : a.tree().pathOf (a.tree().parentOf (a.node));
                        // The reference is written straight into a variant of type (so), the same
                        // form appendReference produces.
                        return sd_bus_message_append (m, "v", "(so)", top ? "" : a.tree().busName().c_str(), path.c_str()) >= 0;
                    } },
                  { "ChildCount", [] (const Asked& a, sd_bus_message* m) { return integer (m, (int) a.tree().childrenOf (a.node).size()); } },
                  { "Locale", [] (const Asked& a, sd_bus_message* m) { return text (m, a.locale()); } },
                  { "AccessibleId",
                    [] (const Asked& a, sd_bus_message* m) {
                        // List items and other nodes that are not their handler's own component
                        // have an empty id.
                        return text (m, a.node.isHandlerItself() ? a.node.handler->getComponent().getComponentID() : juce::String());
                    } },
                  { "HelpText", [] (const Asked&, sd_bus_message* m) { return text (m, {}); } },
              } },
            { "org.a11y.atspi.Application",
              {
                  { "ToolkitName", [] (const Asked&, sd_bus_message* m) { return text (m, "JUCE"); } },
                  { "Version",
                    [] (const Asked&, sd_bus_message* m) { return text (m, juce::SystemStats::getJUCEVersion().fromLastOccurrenceOf (" v", false, false)); } },
                  { "AtspiVersion", [] (const Asked&, sd_bus_message* m) { return text (m, "2.1"); } },
                  { "Id", [] (const Asked& a, sd_bus_message* m) { return integer (m, a.applicationId()); } },
              } },
            { "org.a11y.atspi.Action",
              {
                  { "NActions", [] (const Asked& a, sd_bus_message* m) { return integer (m, (int) actionsOf (a.node).size()); } },
              } },
            { "org.a11y.atspi.Value",
              {
                  { "MinimumValue", [] (const Asked& a, sd_bus_message* m) { return number (m, numberOf (a.node).minimum); } },
                  { "MaximumValue", [] (const Asked& a, sd_bus_message* m) { return number (m, numberOf (a.node).maximum); } },
                  { "MinimumIncrement", [] (const Asked&, sd_bus_message* m) { return number (m, 0.0); } },
                  { "CurrentValue", [] (const Asked& a, sd_bus_message* m) { return number (m, numberOf (a.node).value); } },
                  { "Text",
                    [] (const Asked& a, sd_bus_message* m) {
                        // Nodes without a value interface give an empty text.
                        auto* numeric = a.node.isHandlerItself() ? a.node.handler->getValueInterface() : nullptr;
                        // The text is the handler's own rendering of the current value, not
                        // CurrentValue formatted here.
                        return text (m, numeric != nullptr ? numeric->getCurrentValueAsString() : juce::String());
                    } },
              } },
            { "org.a11y.atspi.Text",
              {
                  { "CharacterCount", [] (const Asked& a, sd_bus_message* m) { return integer (m, textOf (a.node).length()); } },
                  { "CaretOffset", [] (const Asked&, sd_bus_message* m) { return integer (m, 0); } },
              } },
            { "org.a11y.atspi.Selection",
              {
                  { "NSelectedChildren", [] (const Asked& a, sd_bus_message* m) { return integer (m, selectedItemOf (a.node) >= 0 ? 1 : 0); } },
              } },
        };

        // Built once, like methods().
        return table;
    }

    // A linear search over the interfaces; an unknown interface gives nullptr.
    const std::vector<std::pair<const char*, Property>>* propertiesOf (const char* interface)
    {
        for (const auto& [name, list] : properties())
            if (name == interface)
                return &list;

        // answerGet treats nullptr as an unknown property, while answerGetAll sends an empty
        // dictionary.
        return nullptr;
    }
}

//==============================================================================
atspi::Objects::Objects (Tree& t, std::function<juce::String()> localeOfTexts)
    : tree (t), locale (std::move (localeOfTexts))
{
}

// An object reference on AT-SPI is the pair of this program's bus name and the node's object path.
void atspi::Objects::appendReference (sd_bus_message* message, const Node& node)
{
    const auto path = tree.pathOf (node);
    // Tree::pathOf decides the path, so two nodes for the same object get the same reference.
    sd_bus_message_append (message, "(so)", tree.busName().c_str(), path.c_str());
}

// Returns 0 to leave a message alone, a handler's result once it has replied, or an error reply's
// result.
int atspi::Objects::answer (sd_bus_message* call)
{
    // Signals and replies are not for this code, and returning 0 lets other handlers see them.
    if (sd_bus_message_is_method_call (call, nullptr, nullptr) <= 0)
        return 0;

    // Both pointers belong to the message and stay valid while the call is answered.
    const char* interface = sd_bus_message_get_interface (call);
    const char* member = sd_bus_message_get_member (call);
    Node node;

    // A call without an interface or member cannot be looked up, so it is left alone.
    if (interface == nullptr || member == nullptr)
        return 0;

    // The key has the form "org.a11y.atspi.Accessible.GetRole", matching the table.
    const auto method = methods().find (std::string (interface) + "." + member);

    // The method is checked before the path, so an unknown method on an object that is gone still
    // gets UnknownMethod.
    if (method == methods().end())
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_UNKNOWN_METHOD, "No method %s.%s here", interface, member);

    // Tree::find fills node from the object path; a path whose object has been deleted gets
    // UnknownObject.
    if (! tree.find (sd_bus_message_get_path (call), node))
        return sd_bus_reply_method_errorf (call, SD_BUS_ERROR_UNKNOWN_OBJECT, "The object has gone");

    // The handler gets the node by reference from this frame, which lasts until it returns.
    return method->second ({ *this, call, node });
}

//==============================================================================
int atspi::Objects::answerGet (const Asked& asked)
{
    // Both names point into the call message.
    const char *interface = nullptr, *property = nullptr;

    // A call without both names is refused with InvalidArgs.
    if (sd_bus_message_read (asked.call, "ss", &interface, &property) < 0)
        return sd_bus_reply_method_errorf (asked.call, SD_BUS_ERROR_INVALID_ARGS, "Expected an interface and a property");

    // The interface is looked up first, then the property by name within it.
    if (const auto* list = propertiesOf (interface))
        for (const auto& [name, append] : *list)
            if (std::strcmp (name, property) == 0)
            {
                auto* m = asked.reply();

                // On success the reply holds exactly one variant.
                if (append (asked, m))
                    return sendAndRelease (m);

                // A failed append leaves the reply half written, so it is dropped and the error
                // below is sent instead.
                sd_bus_message_unref (m);
                break;
            }

    // Reached for an unknown interface, an unknown property or a failed append.
    return sd_bus_reply_method_errorf (asked.call, SD_BUS_ERROR_UNKNOWN_PROPERTY, "No property %s.%s", interface, property);
}

// Sends every property of one interface as a dictionary of name to variant, in table order.
int atspi::Objects::answerGetAll (const Asked& asked)
{
    const char* interface = nullptr;

    // Only a call without an interface name is an error.
    if (sd_bus_message_read (asked.call, "s", &interface) < 0)
        return sd_bus_reply_method_errorf (asked.call, SD_BUS_ERROR_INVALID_ARGS, "Expected an interface name");

    auto* m = asked.reply();
    // The dictionary is opened before the lookup, so an unknown interface still gets a valid empty
    // answer.
    sd_bus_message_open_container (m, 'a', "{sv}");

    // Every property of the interface is sent whatever the node; a writer's failure is not checked
    // here.
    if (const auto* list = propertiesOf (interface))
        for (const auto& [name, append] : *list)
        {
            // Each entry is a dictionary entry holding the name and the writer's variant.
            sd_bus_message_open_container (m, 'e', "sv");
            sd_bus_message_append (m, "s", name);
            // The writer appends the variant inside the open entry.
            append (asked, m);
            sd_bus_message_close_container (m);
        }

    // Closes the dictionary opened above, whether or not any entries were added.
    sd_bus_message_close_container (m);
    return sendAndRelease (m);
}

// Every Set call gets an empty success reply, whatever it asked to change.
int atspi::Objects::answerSet (const Asked& asked)
{
    // The registry numbers the applications it knows; nothing else here may be written.
    const char *interface = nullptr, *property = nullptr;

    // Only Application.Id is stored; each name must match exactly, and any other property is left
    // unchanged.
    if (sd_bus_message_read (asked.call, "ss", &interface, &property) >= 0 && std::strcmp (interface, "org.a11y.atspi.Application") == 0
        && std::strcmp (property, "Id") == 0)
        sd_bus_message_read (asked.call, "v", "i", &applicationId);

    // The empty types string sends a reply with no values.
    return sd_bus_reply_method_return (asked.call, "");
}
