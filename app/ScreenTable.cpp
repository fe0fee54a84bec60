/*
 * Maps every status to one of nine constant Screen rows, built at compile time from Texts,
 * Widgets, two Buttons, a focus rule and a window rule through Screen's constructor. forStatus
 * runs its tests in a fixed order and returns a reference to a static row, which stays valid for
 * the program's life.
 */
#include "app/ScreenTable.h"
#include "app/UpdateStatus.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    using Place = Screen::Place;
    using Body = Screen::Body;
    using ButtonPlace = Screen::ButtonPlace;
    using Focus = Screen::Focus;
    using ProductName = Screen::ProductName;
    using Widgets = Screen::Widgets;
    using Window = Screen::Window;

    // The juce::Font style flags that each row stores as headingStyle.
    constexpr int bold = juce::Font::bold, plain = juce::Font::plain;
    // The two caption-less button entries: hidden takes the button off the screen, unchanged
    // leaves it where the previous screen placed it, with its caption.
    constexpr Screen::Button hidden { ButtonPlace::hidden, STRID_NULL_STR }, unchanged { ButtonPlace::unchanged, STRID_NULL_STR };

    // Each screen: its texts; its widgets; its OK and Cancel buttons; the focus rule; the window.
    constexpr Screen languageChoice {
        { Place::aboveWidgetRow, STRID_STR_0005, ProductName::notInHeading, bold, Body::text, STRID_STR_0006 },
        Widgets::languageList,
        { ButtonPlace::right, STRID_STR_0001 },
        { ButtonPlace::left, STRID_STR_0003 },
        Focus::okUnlessOnListOrButtons,
        Window::asBefore
    };

    constexpr Screen confirmation {
        { Place::headingAndBody, STRID_STR_0009, ProductName::inHeading, bold, Body::versions, STRID_NULL_STR },
        Widgets::none,
        { ButtonPlace::right, STRID_STR_0002 },
        { ButtonPlace::left, STRID_STR_0004 },
        Focus::okUnlessOnButtons,
        Window::asBefore
    };

    // Hides both buttons and leaves the focus unmoved; every status for which showsProgressBar
    // holds shows this row.
    constexpr Screen writing {
        { Place::aboveWidgetRow, STRID_STR_0012, ProductName::inHeading, bold, Body::text, STRID_STR_0013 },
        Widgets::progressBar,
        hidden,
        hidden,
        Focus::unmoved,
        Window::asBefore
    };

    // Cancel keeps whatever the screen before left, while the focus goes to OK without exception.
    constexpr Screen completion {
        { Place::headingAndBody, STRID_STR_0014, ProductName::inHeading, plain, Body::none, STRID_NULL_STR },
        Widgets::none,
        { ButtonPlace::right, STRID_STR_0001 },
        unchanged,
        Focus::ok,
        Window::asBefore
    };

    constexpr Screen notConnected {
        { Place::besideIcon, STRID_STR_0008, ProductName::inHeading, plain, Body::errorIdentifier, STRID_NULL_STR },
        Widgets::warningIcon,
        hidden,
        { ButtonPlace::right, STRID_STR_0004 },
        Focus::cancel,
        Window::asBefore
    };

    // Differs from notConnected only in the heading text and in not naming the product in it.
    constexpr Screen fileRefused {
        { Place::besideIcon, STRID_STR_0007, ProductName::notInHeading, plain, Body::errorIdentifier, STRID_NULL_STR },
        Widgets::warningIcon,
        hidden,
        { ButtonPlace::right, STRID_STR_0004 },
        Focus::cancel,
        Window::asBefore
    };

    // The only row that enlarges the window: no heading, the recovery steps as body, and
    // enlargedSize kept from then on.
    constexpr Screen failure {
        { Place::besideIcon, STRID_NULL_STR, ProductName::notInHeading, plain, Body::recoverySteps, STRID_NULL_STR },
        Widgets::warningIcon,
        hidden,
        { ButtonPlace::right, STRID_STR_0004 },
        Focus::cancel,
        Window::enlarged
    };

    constexpr Screen otherError {
        { Place::none, STRID_NULL_STR, ProductName::notInHeading, plain, Body::none, STRID_NULL_STR },
        Widgets::warningIcon,
        hidden,
        { ButtonPlace::right, STRID_STR_0004 },
        Focus::cancel,
        Window::asBefore
    };

    // Preparing (2), written (7) and any value without a screen of its own: the text goes, the
    // buttons stay as they were (both stages pass in a moment, or in the seconds that logind
    // may take over its lock against sleep).
    constexpr Screen noScreenOfItsOwn {
        { Place::none, STRID_NULL_STR, ProductName::notInHeading, plain, Body::none, STRID_NULL_STR },
        Widgets::none,
        unchanged,
        unchanged,
        Focus::unmoved,
        Window::asBefore
    };
}

const Screen& Screen::forStatus (int status) noexcept
{
    // The first test that accepts a status decides, so reordering these lines changes the row of
    // any status that several tests accept; a status none accepts gets noScreenOfItsOwn.
    if (status == STS_IDLE) return languageChoice;
    if (status == STS_CONFIRM) return confirmation;
    if (showsProgressBar (status)) return writing;
    if (status == STS_COMPLETE) return completion;
    if (status == ERR_NOT_CONNECTED) return notConnected;
    if (isFileRefusal (status)) return fileRefused;
    if (showsRecoverySteps (status)) return failure;
    if (isErrorStatus (status)) return otherError;
    return noScreenOfItsOwn;
}
