#pragma once

#include "text/Table.h"

/**
    Every screen of the program, described once, by the status that shows it.

    A redraw takes three steps: it lays out the texts, sets the widgets, and, at paint time, moves
    the keyboard focus. Each step reads the screen's row here and nothing else decides by status.
*/
struct Screen
{
    /** Where the message text goes. */
    enum class Place
    {
        none,           ///< no text
        aboveWidgetRow, ///< heading and body, one line each, above the language list or progress bar
        headingAndBody, ///< heading region, then the body right below the heading's ink
        besideIcon      ///< the error region, right of the warning icon
    };

    /** What follows the heading. */
    enum class Body
    {
        none,
        text,            ///< the row's body text
        versions,        ///< the controller's and the update file's versions, one line each
        errorIdentifier, ///< "Error ID:" and the status in hexadecimal
        recoverySteps    ///< the steps that bring the controller back, in place of a heading
    };

    /** Where a button goes; unchanged keeps what the screen before showed. */
    enum class ButtonPlace
    {
        unchanged,
        hidden,
        right,
        left
    };

    struct Button
    {
        ButtonPlace place;
        StrIdTable_t caption;
    };

    /** Which button takes the keyboard focus at paint time, unless the user has put it on one
        of the widgets that the rule leaves it on. */
    enum class Focus
    {
        unmoved,
        okUnlessOnListOrButtons,
        okUnlessOnButtons,
        ok,
        cancel
    };

    /** Whether the heading's "%s" takes the product name. */
    enum class ProductName
    {
        notInHeading,
        inHeading
    };

    /** The widgets a screen shows beside its texts and buttons; combine them with |. */
    enum class Widgets : unsigned
    {
        none = 0,
        languageList = 1 << 0,
        progressBar = 1 << 1,
        warningIcon = 1 << 2
    };

    /** The content's size: at start, which every place on a screen is computed from, and
        enlarged, which a screen that enlarges it keeps for good. */
    struct Size
    {
        int width, height;
    };

    static constexpr Size startSize { 404, 126 };
    static constexpr Size enlargedSize { 800, 240 };

    /** The window's size from the screen on: enlargedSize, and never smaller again. */
    enum class Window
    {
        asBefore,
        enlarged
    };

    /** A screen's texts: where they go, the heading and what follows it. */
    struct Texts
    {
        Place place;
        StrIdTable_t heading; ///< STRID_NULL_STR where there is none
        ProductName productName;
        int headingStyle; ///< juce::Font style flags
        Body body;
        StrIdTable_t bodyText; ///< for Body::text
    };

    constexpr Screen (Texts texts, Widgets widgets, Button okButton, Button cancelButton, Focus focusRule, Window window) noexcept
        : place (texts.place),
          heading (texts.heading),
          headingNamesProduct (texts.productName == ProductName::inHeading),
          headingStyle (texts.headingStyle),
          body (texts.body),
          bodyText (texts.bodyText),
          languageList (shows (widgets, Widgets::languageList)),
          progressBar (shows (widgets, Widgets::progressBar)),
          warningIcon (shows (widgets, Widgets::warningIcon)),
          ok (okButton),
          cancel (cancelButton),
          focus (focusRule),
          enlarged (window == Window::enlarged)
    {
    }

    Place place;
    StrIdTable_t heading;     ///< STRID_NULL_STR where there is none
    bool headingNamesProduct; ///< the heading's "%s" takes the product name
    int headingStyle;         ///< juce::Font style flags
    Body body;
    StrIdTable_t bodyText; ///< for Body::text
    bool languageList, progressBar, warningIcon;
    Button ok, cancel;
    Focus focus;
    bool enlarged; ///< enlargedSize from here on, never smaller again

    /** The screen that a status shows. */
    static const Screen& forStatus (int status) noexcept;

private:
    static constexpr bool shows (Widgets widgets, Widgets widget) noexcept
    {
        return ((unsigned) widgets & (unsigned) widget) != 0;
    }
};

constexpr Screen::Widgets operator| (Screen::Widgets a, Screen::Widgets b) noexcept
{
    return (Screen::Widgets) ((unsigned) a | (unsigned) b);
}
