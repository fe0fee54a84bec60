#include "app/ScreenTable.h"
#include "app/UpdateStatus.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    using Place = Screen::Place;
    using Body = Screen::Body;
    using ButtonPlace = Screen::ButtonPlace;
    using Focus = Screen::Focus;

    constexpr int bold = juce::Font::bold, plain = juce::Font::plain;
    constexpr Screen::Button hidden { ButtonPlace::hidden, STRID_NULL_STR }, unchanged { ButtonPlace::unchanged, STRID_NULL_STR };

    //                                   text                                                                         list   bar    icon   OK button                                  Cancel button                              focus                           enlarged
    constexpr Screen languageChoice    { Place::aboveWidgetRow, STRID_STR_0005, false, bold, Body::text, STRID_STR_0006,  true,  false, false, { ButtonPlace::right, STRID_STR_0001 }, { ButtonPlace::left, STRID_STR_0003 },  Focus::okUnlessOnListOrButtons, false };
    constexpr Screen confirmation      { Place::headingAndBody, STRID_STR_0009, true,  bold, Body::versions, STRID_NULL_STR, false, false, false, { ButtonPlace::right, STRID_STR_0002 }, { ButtonPlace::left, STRID_STR_0004 },  Focus::okUnlessOnButtons,       false };
    constexpr Screen writing           { Place::aboveWidgetRow, STRID_STR_0012, true,  bold, Body::text, STRID_STR_0013,  false, true,  false, hidden,                                   hidden,                                    Focus::unmoved,                 false };
    constexpr Screen completion        { Place::headingAndBody, STRID_STR_0014, true,  plain, Body::none, STRID_NULL_STR, false, false, false, { ButtonPlace::right, STRID_STR_0001 }, unchanged,                                 Focus::ok,                      false };
    constexpr Screen notConnected      { Place::besideIcon,     STRID_STR_0008, true,  plain, Body::errorIdentifier, STRID_NULL_STR, false, false, true, hidden,                            { ButtonPlace::right, STRID_STR_0004 }, Focus::cancel,                  false };
    constexpr Screen fileRefused       { Place::besideIcon,     STRID_STR_0007, false, plain, Body::errorIdentifier, STRID_NULL_STR, false, false, true, hidden,                            { ButtonPlace::right, STRID_STR_0004 }, Focus::cancel,                  false };
    constexpr Screen failure           { Place::besideIcon,     STRID_NULL_STR, false, plain, Body::recoverySteps, STRID_NULL_STR, false, false, true, hidden,                              { ButtonPlace::right, STRID_STR_0004 }, Focus::cancel,                  true };
    constexpr Screen otherError        { Place::none,           STRID_NULL_STR, false, plain, Body::none, STRID_NULL_STR,  false, false, true,  hidden,                                   { ButtonPlace::right, STRID_STR_0004 }, Focus::cancel,                  false };

    // Preparing (2), written (7) and any value without a screen of its own: the text goes, the
    // buttons stay as they were (both stages pass in a moment).
    constexpr Screen noScreenOfItsOwn            { Place::none,           STRID_NULL_STR, false, plain, Body::none, STRID_NULL_STR,  false, false, false, unchanged,                                unchanged,                                 Focus::unmoved,                 false };
}

const Screen& Screen::forStatus (int status) noexcept
{
    if (status == STS_IDLE)             return languageChoice;
    if (status == STS_CONFIRM)          return confirmation;
    if (isWritingStatus (status))       return writing;
    if (status == STS_COMPLETE)         return completion;
    if (status == ERR_NOT_CONNECTED)    return notConnected;
    if (isFileRefusal (status))         return fileRefused;
    if (showsRecoverySteps (status))    return failure;
    if (isErrorStatus (status))         return otherError;
    return noScreenOfItsOwn;
}
