// The screens: everything the user sees is rebuilt from the status code and the language.

#include "app/MainComponent.h"
#include "app/ScreenAccessibility.h"
#include "app/ScreenColours.h"

#include "ui/AlineButton.h"
#include <BinaryData.h>
#include "text/Loader.h"
#include "ui/TypefaceResolver.h"

namespace
{
    constexpr float textHeight = 13.0f;

    TxtLoader& loader() { return *TxtLoader::getInstance(); }

    /** The identifier as the screen shows it: four upper-case hexadecimal digits, zero-padded. */
    juce::String errorIdentifier (int status)
    {
        return juce::String::toHexString (status).toUpperCase().paddedLeft ('0', 4);
    }

    juce::String failureText()
    {
        auto& l = loader();
        return l.getString (STRID_STR_0015) + "\n" + l.getString (STRID_STR_0016) + "\n"
             + l.getString (STRID_STR_0017) + "\n\n" + l.getString (STRID_STR_0018) + "\n\n"
             + l.getString (STRID_STR_0019) + "\n\n" + l.getString (STRID_STR_0021) + "\n\n";
    }
}

//==============================================================================
MainComponent::ScreenKey MainComponent::currentScreenKey() const
{
    const int status = m_status.load();

    ScreenKey key {};
    key.screen = &Screen::forStatus (status);
    key.identifier = key.screen->body == Screen::Body::errorIdentifier ? status : 0;
    key.langId = loader().m_langId;
    key.width = getWidth();
    key.height = getHeight();
    key.updFileState = m_updFileState.load();
    key.curArea = m_curArea.load();
    key.area0Selected = m_area0Selected.load();
    key.inWindow = getParentComponent() != nullptr;

    // The worker has finished writing the versions once it has stored the confirmation status.
    if (status == STS_CONFIRM)
    {
        key.devVersion = m_devVersion;
        key.updVersion = m_updVersion;
    }

    return key;
}

//==============================================================================
void MainComponent::UpdateDrawing()
{
    publishProgress();

    auto key = currentScreenKey();

    // Redraws come from the worker when its status or area changes, from clicks, from the
    // language list and from every resize: one that would draw the same screen again (a resize
    // to the same size, a release of the controller at completion) is skipped.
    if (m_drawnScreen != nullptr && *m_drawnScreen == key)
        return;

    m_fontName = loader().getFont();

    if (auto* window = getParentComponent())
        window->setName (loader().getString (STRID_STR_0000));

    m_textLayout.clear();
    m_screenText.clear();
    m_textRuns.clear();

    const auto& screen = *key.screen;

    constexpr auto enlarged = Screen::enlargedSize;

    if (screen.enlarged && (getWidth() != enlarged.width || getHeight() != enlarged.height))
    {
        // Centred in the window, which grows with it; without a window there is nothing to
        // centre in. The new size redraws everything through resized().
        if (getParentComponent() != nullptr)
            centreWithSize (enlarged.width, enlarged.height);
        else
            setSize (enlarged.width, enlarged.height);

        return;
    }

    layOutMessageText (screen, key.identifier);
    showWidgetsFor (screen);
    m_drawnScreen = std::make_unique<ScreenKey> (key);
    repaint();
    announceIfNew (screen);
}

std::unique_ptr<juce::AccessibilityHandler> MainComponent::createAccessibilityHandler()
{
    return std::make_unique<ScreenAccessibilityHandler> (
        *this, ScreenAccessibilityHandler::Reading { [this] { return screenText(); },
                                                     [this] (int offset) { return characterBounds (offset); } });
}

void MainComponent::announceIfNew (const Screen& screen)
{
    // A screen reader follows the focus, which a new screen mostly leaves on its button: each new
    // screen's message is handed to it once, as the screen appears. A redraw of the same screen
    // (another language, the next area of the writing) says nothing, and a screen without text
    // (preparing, written) leaves the last message as it was.
    const auto message = screenText();

    if (&screen == m_announcedScreen || message.isEmpty())
        return;

    m_announcedScreen = &screen;

    // An error's screen, the one with the warning sign, cuts in; the others wait their turn.
    if (auto* handler = dynamic_cast<atspi::AnnouncingHandler*> (getAccessibilityHandler()))
        handler->announce (message, screen.warningIcon ? atspi::AnnouncingHandler::Urgency::assertive
                                                       : atspi::AnnouncingHandler::Urgency::polite);
}

juce::String MainComponent::screenText() const
{
    return m_screenText.trimEnd();
}

void MainComponent::layOutText (const juce::String& text, juce::Rectangle<int> region, int styleFlags, float minimumHorizontalScale)
{
    // What a screen reader reads: each text whole, on a line of its own; a tab reads as a space.
    if (m_screenText.isNotEmpty() && ! m_screenText.endsWithChar ('\n'))
        m_screenText << "\n";

    const int firstGlyph = m_textLayout.getNumGlyphs();
    m_textRuns.push_back ({ m_screenText.length(), text.replaceCharacter ('\t', ' '), firstGlyph, firstGlyph });
    m_screenText << m_textRuns.back().text;

    m_textLayout.addFittedText (TypefaceResolver::font (m_fontName, textHeight, styleFlags), text,
                                (float) region.getX(), (float) region.getY(), (float) region.getWidth(), (float) region.getHeight(),
                                juce::Justification::topLeft, (int) ((float) region.getHeight() / textHeight), minimumHorizontalScale);
    m_textRuns.back().glyphEnd = m_textLayout.getNumGlyphs();
}

juce::Rectangle<float> MainComponent::characterBounds (int offset)
{
    // The glyphs of a text follow its characters in order, each naming the character it draws;
    // a character that no glyph draws (a line break, or one the fitting left out) has no box.
    for (const auto& run : m_textRuns)
    {
        if (offset < run.textStart || offset >= run.textStart + run.text.length())
            continue;

        int glyph = run.firstGlyph;

        for (int i = 0; i < run.text.length() && glyph < run.glyphEnd; ++i)
        {
            const auto& g = m_textLayout.getGlyph (glyph);
            const auto drawn = g.getCharacter() == '\t' ? (juce::juce_wchar) ' ' : g.getCharacter();

            if (drawn != run.text[i])
                continue;

            if (i == offset - run.textStart)
                return drawn == '\n' || drawn == '\r' ? juce::Rectangle<float>() : g.getBounds();

            ++glyph;
        }

        return {};
    }

    return {};
}

float MainComponent::lowerEdgeOfText()
{
    // The box of the glyphs after the first one, line breaks left out: a break has no ink, and
    // where a face gives it a width of its own it would push the body a line down, under the list.
    juce::Rectangle<float> box;

    for (int i = 1; i < m_textLayout.getNumGlyphs(); ++i)
    {
        auto& glyph = m_textLayout.getGlyph (i);

        if (glyph.getCharacter() != '\n' && glyph.getCharacter() != '\r')
            box = box.getUnion (glyph.getBounds());
    }

    return box.getBottom();
}

void MainComponent::layOutAboveWidgetRow (const juce::String& heading, const juce::String& body, int headingStyle)
{
    // The language list or the progress bar stands at H - 80, right below these two texts. Each
    // keeps to one line above it, squeezed as far as the longest translation needs, rather than
    // running on under the widget where nobody can read it. A text that fits is laid out as ever.
    const int widgetRowTop = getHeight() - 80;
    constexpr float longestTranslationScale = 0.5f;

    layOutText (heading, { 20, 20, getWidth() - 40, (int) textHeight }, headingStyle, longestTranslationScale);
    const int b = (int) lowerEdgeOfText();
    layOutText (body, { 40, b, getWidth() - 60, widgetRowTop - b }, juce::Font::plain, longestTranslationScale);
}

juce::String MainComponent::formatted (StrIdTable_t id, const juce::String& a, const juce::String& b) const
{
    // The tables' texts are printf formats with "%s" placeholders only (checked by the tests).
    char buffer[256];
    std::snprintf (buffer, sizeof (buffer), loader().getString (id).toRawUTF8(), a.toRawUTF8(), b.toRawUTF8());
    return juce::String::fromUTF8 (buffer);
}

void MainComponent::layOutMessageText (const Screen& screen, int identifier)
{
    const int w = getWidth(), h = getHeight();
    auto& l = loader();

    auto versionLine = [&] (StrIdTable_t id, const juce::String& version) {
        return formatted (id, version.substring (0, 1), version.substring (2, 4));
    };

    // Without a checked file the confirmation has no versions to show, and shows no text at all.
    if (screen.body == Screen::Body::versions && m_updFileState != 8)
        return;

    const auto heading = screen.heading == STRID_NULL_STR ? juce::String()
                       : screen.headingNamesProduct       ? formatted (screen.heading, l.getString (STRID_NAME_001))
                                                          : l.getString (screen.heading);

    auto body = [&]() -> juce::String {
        switch (screen.body)
        {
            case Screen::Body::text: return l.getString (screen.bodyText);
            case Screen::Body::versions: return versionLine (STRID_STR_0010, m_devVersion) + "\n" + versionLine (STRID_STR_0011, m_updVersion);
            case Screen::Body::errorIdentifier: return "\n\nError ID:\t0x" + errorIdentifier (identifier);
            case Screen::Body::recoverySteps: return failureText();
            case Screen::Body::none: break;
        }

        return {};
    };

    switch (screen.place)
    {
        case Screen::Place::aboveWidgetRow:
            layOutAboveWidgetRow (heading, body(), screen.headingStyle);
            break;

        case Screen::Place::headingAndBody:
        {
            layOutText (heading, { 20, 20, w - 40, h - 20 }, screen.headingStyle);

            if (screen.body != Screen::Body::none)
            {
                const int b = (int) lowerEdgeOfText();
                layOutText (body(), { 40, b, w - 60, h - b }, juce::Font::plain);
            }

            break;
        }

        case Screen::Place::besideIcon:
            layOutText (heading + body(), { 105, 20, w - 125, h - 20 }, juce::Font::plain);
            break;

        case Screen::Place::none:
            break;
    }
}

juce::Rectangle<int> MainComponent::rightHandPlace() const { return { getWidth() - 120, getHeight() - 40, 100, 20 }; }
juce::Rectangle<int> MainComponent::leftHandPlace() const { return { getWidth() - 230, getHeight() - 40, 100, 20 }; }

void MainComponent::showWidgetsFor (const Screen& screen)
{
    auto& l = loader();

    if (screen.languageList)
    {
        m_pLangBox->setSelectedId (l.m_langId + 1, juce::sendNotificationAsync);
        m_pLangBox->setVisible (true);
        m_pLangBox->resized();
    }
    else
    {
        m_pLangBox->setVisible (false);
    }

    m_pProgressBar->setVisible (screen.progressBar);
    m_progressRelay.setActive (screen.progressBar);

    if (screen.progressBar)
        applyProgressColour();

    m_pOkButton->setFont (m_fontName);
    m_pCancelButton->setFont (m_fontName);

    auto set = [&] (AlineButton* button, const Screen::Button& use) {
        if (use.place == Screen::ButtonPlace::unchanged)
            return;

        button->setVisible (use.place != Screen::ButtonPlace::hidden);

        if (use.place == Screen::ButtonPlace::hidden)
            return;

        button->setButtonText (l.getString (use.caption));
        button->setBounds (use.place == Screen::ButtonPlace::right ? rightHandPlace() : leftHandPlace());
    };

    set (m_pOkButton, screen.ok);
    set (m_pCancelButton, screen.cancel);
}

void MainComponent::applyProgressColour()
{
    if (m_curArea == 0)
        m_pProgressBar->setColour (juce::ProgressBar::backgroundColourId, ScreenColours::progressArea0);
    else if (! m_area0Selected)
        m_pProgressBar->setColour (juce::ProgressBar::backgroundColourId, ScreenColours::progressOtherAreas);
}

void MainComponent::publishProgress()
{
    m_progressRelay.relay();
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (ScreenColours::background);

    const auto& screen = Screen::forStatus (m_status);

    if (screen.warningIcon)
    {
        auto icon = juce::ImageCache::getFromMemory (BinaryData::warning_png, BinaryData::warning_pngSize);
        g.drawImage (icon, 20, 15, 64, 64, 0, 0, icon.getWidth(), icon.getHeight(), false);
    }

    g.setColour (juce::Colours::black);
    m_textLayout.draw (g);

    moveKeyboardFocus (screen.focus);
}

void MainComponent::moveKeyboardFocus (Screen::Focus focus)
{
    // Intended: the focus rule runs at every paint, so that a screen that appears while another
    // widget or program has the keyboard still ends with its button ready for Return.
    auto hasFocus = [] (juce::Component* c) { return c->hasKeyboardFocus (true); };
    juce::Component* wanted = nullptr;

    switch (focus)
    {
        case Screen::Focus::okUnlessOnListOrButtons:
            if (! hasFocus (m_pLangBox) && ! hasFocus (m_pOkButton) && ! hasFocus (m_pCancelButton))
                wanted = m_pOkButton;
            break;

        case Screen::Focus::okUnlessOnButtons:
            if (! hasFocus (m_pOkButton) && ! hasFocus (m_pCancelButton))
                wanted = m_pOkButton;
            break;

        case Screen::Focus::ok:
            if (! hasFocus (m_pOkButton))
                wanted = m_pOkButton;
            break;

        case Screen::Focus::cancel:
            if (! hasFocus (m_pCancelButton))
                wanted = m_pCancelButton;
            break;

        case Screen::Focus::unmoved:
            break;
    }

    // A widget that takes the focus takes the keyboard from whatever program has it. The window
    // takes it when it first shows; once the user has gone to another program, the rule waits
    // until the window is active again (which repaints it), so that keys typed there never land
    // here. The window system is asked only when the focus is to move.
    auto* peer = getPeer();

    if (wanted != nullptr && peer != nullptr && (! m_keyboardWasOurs || peer->isFocused()))
        wanted->grabKeyboardFocus();

    // A widget of the window has the focus only while the window has the keyboard.
    if (hasKeyboardFocus (true))
        m_keyboardWasOurs = true;
}

void MainComponent::resized()
{
    UpdateDrawing();

    const juce::Rectangle<int> listPlace (20, getHeight() - 80, getWidth() - 40, 20);
    m_pLangBox->setBounds (listPlace);
    m_pProgressBar->setBounds (listPlace);

    if (m_pOkButton->isVisible())
    {
        m_pOkButton->setBounds (rightHandPlace());
        m_pCancelButton->setBounds (leftHandPlace());
    }
    else
    {
        m_pCancelButton->setBounds (rightHandPlace());
    }
}

void MainComponent::handleAsyncUpdate()
{
    const juce::ScopedLock sl (m_lock);

    if (m_hidCtrlReleaseDue.exchange (false))
        releaseHidCtrl();

    UpdateDrawing();
}
