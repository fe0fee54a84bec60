// The objects a screen reader is given, at their paths: a path belongs to one handler for as long
// as that handler lives, and to no other after it, and a message is a new object each time.

#include "accessibility/AtspiHooks.h"
#include "accessibility/AtspiListeners.h"
#include "accessibility/AtspiTree.h"

#include "tests/support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    /** A window on the display with a button and a screen that announces, as the program's. */
    struct Window : juce::Component
    {
        // The group-role handler is an atspi::AnnouncingHandler, so the notification test below
        // can cast the screen's handler to that type; any other handler type would make that cast
        // throw std::bad_cast.
        struct Screen : juce::Component
        {
            std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
            {
                return std::make_unique<atspi::AnnouncingHandler> (*this, juce::AccessibilityRole::group);
            }
        };

        Window()
        {
            setFocusContainerType (FocusContainerType::focusContainer);
            screen.setFocusContainerType (FocusContainerType::focusContainer);
            // The button sits inside the screen, and the screen inside the window, so the screen
            // node is the button's parent and the parent of every notification the tests look for.
            screen.addAndMakeVisible (*button);
            addAndMakeVisible (screen);
            button->setBounds (10, 10, 80, 20);
            screen.setBounds (0, 0, 200, 100);
            setBounds (0, 0, 200, 100);
            // With no style flags the window goes on the display as a plain desktop component, and
            // setVisible then makes the whole tree showing.
            addToDesktop (0);
            setVisible (true);
        }

        Screen screen;
        // Held by pointer so a test can destroy the button with reset() and later put a new one in
        // its place, to see whether the old path is handed on.
        std::unique_ptr<juce::TextButton> button = std::make_unique<juce::TextButton> ("OK");
    };

    // Each test gets a fresh window and a fresh tree, so the paths seen in one test never carry
    // over into the next.
    class Tree : public testing::Test
    {
    protected:
        // Only whether the path resolves matters; the node it resolves to is thrown away.
        bool finds (const std::string& path)
        {
            atspi::Node node;
            return tree.find (path.c_str(), node);
        }

        // The button's handler is asked for anew on each call, so after JUCE replaces the handler,
        // or the tree renews it, this gives the path of whichever handler is current.
        std::string pathOfButton() { return tree.pathOf ({ window.button->getAccessibilityHandler(), -1, false }); }

        atspi::Node screen() { return { window.screen.getAccessibilityHandler(), -1, false }; }

        Window window;
        atspi::Tree tree { ":1.1" };
    };

    TEST_F (Tree, KeepsAPathForItsHandlerAndGivesItToNobodyOnceItsComponentHasGone)
    {
        int changes = 0;
        // Counts every callback the hooks make, so the test can see that destroying a component
        // asked for a new look.
        atspi::Hooks hooks (tree, [&] { ++changes; });
        // Hooks are put on every node the tree knows of at this moment, the button's node among
        // them.
        hooks.watch (tree.all());

        const auto path = pathOfButton();
        // Asking twice for the same live handler must give the same path, not a new one each time.
        EXPECT_EQ (pathOfButton(), path);
        ASSERT_TRUE (finds (path));

        // Destroying the button destroys its handler, which must both fire the hooks and make the
        // old path resolve to nothing.
        window.button.reset();
        EXPECT_GT (changes, 0) << "a component's going asked for no look";
        EXPECT_FALSE (finds (path));

        // A new button in the same place gets a new handler, which must not be given the dead
        // handler's path.
        window.button = std::make_unique<juce::TextButton> ("Start");
        window.screen.addAndMakeVisible (*window.button);
        EXPECT_NE (pathOfButton(), path) << "a new handler took over the path of one that has gone";
    }

    TEST_F (Tree, AnswersNoLongerForAHandlerThatJuceReplacedInAnotherRole)
    {
        const auto path = pathOfButton();

        // A button put into a radio group gets a new handler from JUCE, as a radio button.
        window.button->setRadioGroupId (1);

        EXPECT_FALSE (finds (path));
        EXPECT_NE (pathOfButton(), path);
    }

    // renew drops the handler's old path and gives the same handler a fresh one, so the old path
    // fails and the new one resolves.
    TEST_F (Tree, RenewsAHandlerAsANewObject)
    {
        const auto path = pathOfButton();

        tree.renew (*window.button->getAccessibilityHandler());

        EXPECT_FALSE (finds (path));
        EXPECT_NE (pathOfButton(), path);
        EXPECT_TRUE (finds (pathOfButton()));
    }

    TEST_F (Tree, ShowsEachMessageAsANotificationOfItsOwnUnderTheScreen)
    {
        auto& handler = dynamic_cast<atspi::AnnouncingHandler&> (*window.screen.getAccessibilityHandler());
        // The children are fetched again on each call, so after setNotification this returns the
        // objects that exist now, not the ones found before.
        auto notificationsOf = [this] {
            std::vector<atspi::Node> found;
            for (const auto& child : tree.childrenOf (screen()))
                if (child.isNotification())
                    found.push_back (child);
            return found;
        };

        EXPECT_TRUE (notificationsOf().empty());

        tree.setNotification (handler, "Your KPX-TLK4 is not connected.", atspi::AnnouncingHandler::Urgency::assertive);
        ASSERT_EQ (notificationsOf().size(), 1u);
        const auto first = notificationsOf().front();
        const auto firstPath = tree.pathOf (first);
        EXPECT_EQ (tree.nameOf (first), "Your KPX-TLK4 is not connected.");
        EXPECT_TRUE (tree.isAssertive (first));
        EXPECT_EQ (tree.parentOf (first), screen());
        EXPECT_TRUE (finds (firstPath));

        // A second message replaces the first: there is still exactly one notification, but it
        // sits at a new path, the old path no longer resolves, and it carries the new urgency.
        tree.setNotification (handler, "The update is complete.", atspi::AnnouncingHandler::Urgency::polite);
        ASSERT_EQ (notificationsOf().size(), 1u);
        EXPECT_NE (tree.pathOf (notificationsOf().front()), firstPath) << "a new message is not a new object";
        EXPECT_FALSE (finds (firstPath));
        EXPECT_FALSE (tree.isAssertive (notificationsOf().front()));
    }

    TEST_F (Tree, FindsNothingOutsideItsPaths)
    {
        // The paths cover a number with no object, an empty last part, a name in place of a
        // number, another prefix, and a number followed by a suffix; none may resolve.
        for (const auto* path : { "/org/a11y/atspi/accessible/99", "/org/a11y/atspi/accessible/", "/org/a11y/atspi/null",
                                  "/org/other/1", "/org/a11y/atspi/accessible/1_n" })
            EXPECT_FALSE (finds (path)) << path;

        // The application's own path is the one fixed path outside the numbered ones that must
        // resolve.
        EXPECT_TRUE (finds (atspi::Tree::applicationPath));
    }

    //==============================================================================
    struct Registered
    {
        const char* event; ///< as the registry keeps it
        // The answer coversAnnouncement must give for this event string.
        bool coversAnnouncement;

        friend void PrintTo (const Registered& r, std::ostream* os) { *os << r.event; }
    };

    // The table expects case not to matter and an empty part to match everything at its level,
    // while other object events, window events and focus events do not cover an announcement.
    const Registered registeredEvents[] = {
        { "Object:Announcement:", true },
        { "Object::", true },
        { "object:announcement", true },
        { "::", true },
        { "Object:StateChanged:Showing", false },
        { "Object:PropertyChange:AccessibleName", false },
        { "Window:Activate:", false },
        { "Focus::", false },
    };

    class RegisteredEvent : public testing::TestWithParam<Registered>
    {
    };

    TEST_P (RegisteredEvent, CoversAnAnnouncementOnlyForItsKindOrItself)
    {
        EXPECT_EQ (atspi::Listeners::coversAnnouncement (GetParam().event), GetParam().coversAnnouncement) << GetParam().event;
    }

    // The event strings hold colons, which gtest does not allow in test names, so each case is
    // named by its index.
    INSTANTIATE_TEST_SUITE_P (AsTheRegistryKeepsThem, RegisteredEvent, testing::ValuesIn (registeredEvents),
                              [] (const auto& info) { return std::to_string (info.index); });
}
