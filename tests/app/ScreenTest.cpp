/*
 * Checks what each status screen of MainComponent draws: the laid-out text, which widgets show,
 * their captions and bounds, and the component's size and the parent's title. The fixture puts the
 * component inside a plain parent sized 404 by 126 and switches screens through the probe without
 * running a worker. It then rebuilds the shown text from the component's glyphs and compares it
 * with the expected strings, after both have passed through asLaidOut. Parameterised suites repeat
 * the checks over error statuses, failure statuses, statuses that leave the confirmation as it
 * was, and every language on the language and writing screens.
 */
#include "app/MainComponent.h"
#include "text/Loader.h"
#include "text/StrRes.h"
#include "tools/MainComponentProbe.h"
#include "ui/AlineButton.h"
#include "ui/TypefaceResolver.h"

#include "tests/support/GuiTestEnvironment.h"
#include "tests/support/LocaleEnvironment.h"

namespace
{
    /** The main component inside a stand-in for its window, as the user sees it. */
    class ScreenDrawing : public testing::Test
    {
    protected:
        void SetUp() override
        {
            component = std::make_unique<MainComponent>();
            window.addAndMakeVisible (component.get());
            window.setSize (404, 126);
            // Both the parent and the component get the 404 by 126 content size.
            component->setSize (404, 126);
        }

        void TearDown() override
        {
            // Removes the component from the parent before it is destroyed.
            window.removeAllChildren();
            component.reset();
        }

        void show (int status)
        {
            MainComponentProbe::showScreenOfStatus (*component, status);
        }

        /** The laid-out text, as asLaidOut has it. */
        juce::String shownText() const
        {
            juce::String text;
            auto layout = MainComponentProbe::laidOutText (*component);

            // Joins each glyph's character in layout order, then filters the result the same way
            // as the expected text, so both sides lose whitespace and ligature followers alike.
            for (int i = 0; i < layout.getNumGlyphs(); ++i)
                text += juce::String::charToString (layout.getGlyph (i).getCharacter());

            return asLaidOut (text);
        }

        /** A text without its white space, which the layout turns into positions, and with the
            letters that JUCE 8's shaping joins to an f before them (the ligatures fi, fl, ff, ffi)
            left out: such a glyph stands for its first letter alone in the layout. */
        static juce::String asLaidOut (const juce::String& s)
        {
            juce::String text;
            juce::juce_wchar previous = 0;

            for (auto p = s.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                // Drops an f, i or l that follows an f; because previous is not updated on a skip,
                // "office" gives o, f, c, e, which matches the single ffi glyph that stands for f.
                if (previous == 'f' && (c == 'f' || c == 'i' || c == 'l'))
                    continue;

                if (! juce::CharacterFunctions::isWhitespace (c))
                    text += juce::String::charToString (c);

                previous = c;
            }

            return text;
        }

        /** The top of the first glyph of a word in the layout. */
        float topOf (const juce::String& word) const { return boundsOf (word).getY(); }

        /** The box of the first glyph of a word in the layout. */
        juce::Rectangle<float> boundsOf (const juce::String& word) const
        {
            auto layout = MainComponentProbe::laidOutText (*component);
            juce::String all;

            for (int i = 0; i < layout.getNumGlyphs(); ++i)
                all += juce::String::charToString (layout.getGlyph (i).getCharacter());

            // The search runs over the unfiltered glyph characters, so a match index is also the
            // glyph index; a word that is not found gives a rectangle at (-1, -1) with no size.
            const int at = all.indexOf (word);
            return at >= 0 ? layout.getGlyph (at).getBounds() : juce::Rectangle<float> (-1.0f, -1.0f, 0.0f, 0.0f);
        }

        /** Whether the heading text is laid out as it would be in the given style. */
        bool isLaidOutIn (int style, const juce::String& text) const
        {
            juce::GlyphArrangement reference;
            // Lays the text out again in 13-point type in the given style, starting 20 pixels in,
            // with as many lines as 13-pixel rows fit: for a height of 126 that is (126 - 20) / 13
            // = 8 lines; the boxes match only when the component used the same style.
            reference.addFittedText (TypefaceResolver::font (TxtLoader::getInstance()->getFont(), 13.0f, style), text,
                                     20, 20, (float) component->getWidth() - 40, (float) component->getHeight() - 20,
                                     juce::Justification::topLeft, (component->getHeight() - 20) / 13, 0.0f);
            return reference.getBoundingBox (0, -1, true) == MainComponentProbe::laidOutText (*component).getBoundingBox (0, -1, true);
        }

        AlineButton& ok() const { return component->okButton(); }
        AlineButton& cancel() const { return component->cancelButton(); }

        LocaleEnvironment english { { nullptr, nullptr, nullptr, "en_US.UTF-8" } };
        juce::Component window;
        std::unique_ptr<MainComponent> component;
    };

    // The two button slots of the 404-wide screen: rightPlace ends 20 pixels from the right edge
    // (284 + 100 = 384), and leftPlace ends 10 pixels before rightPlace begins.
    const juce::Rectangle<int> rightPlace (284, 86, 100, 20), leftPlace (174, 86, 100, 20);

    TEST_F (ScreenDrawing, StartsOnTheLanguageChoiceInEnglish)
    {
        show (STS_IDLE);

        EXPECT_EQ (window.getName(), "Updater Program");
        // Each expected piece is filtered separately and the results are joined, because the
        // layout keeps no spaces between the heading and the prompt.
        EXPECT_EQ (shownText(), asLaidOut ("Language Selections") + asLaidOut ("Please select a language."));
        EXPECT_TRUE (component->languageList().isVisible());
        EXPECT_EQ (component->languageList().getSelectedId(), LANG_EN + 1);
        EXPECT_EQ (component->languageList().getBounds(), juce::Rectangle<int> (20, 46, 364, 20));
        EXPECT_FALSE (component->progressBar().isVisible());
        EXPECT_EQ (ok().getButtonText(), "OK");
        EXPECT_EQ (ok().getBounds(), rightPlace);
        EXPECT_EQ (cancel().getButtonText(), "Cancel");
        EXPECT_EQ (cancel().getBounds(), leftPlace);
        // The prompt stands between the heading and the list, not under the list.
        EXPECT_GE (topOf ("Please"), boundsOf ("Language").getBottom());
        EXPECT_LE (boundsOf ("Please").getBottom(), 46.0f);
    }

    TEST_F (ScreenDrawing, OffersTwelveLanguagesInTheirOrder)
    {
        auto& list = component->languageList();
        // Item ids run from 1 to 12, one more than each index, and the texts follow the
        // language-selection table in the same order.
        ASSERT_EQ (list.getNumItems(), 12);

        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ (list.getItemId (i), i + 1);
            EXPECT_EQ (list.getItemText (i), StrRes::LANGUAGE_SELECTION[i]);
        }
    }

    TEST_F (ScreenDrawing, ConfirmationShowsBothVersions)
    {
        // Gives the confirmation screen a current version and an update version to show.
        MainComponentProbe::setVersionsOfAcceptedFile (*component, "1.00", "1.05");
        show (STS_CONFIRM);

        EXPECT_EQ (shownText(), asLaidOut ("Updates the version of your KPX-TLK4 firmware.")
                                    + asLaidOut ("Current Version: Ver. 1.00") + asLaidOut ("Update Version: Ver. 1.05"));
        EXPECT_LT (topOf ("Current"), topOf ("Update Version"));
        EXPECT_EQ (ok().getButtonText(), "Start");
        EXPECT_EQ (ok().getBounds(), rightPlace);
        EXPECT_EQ (cancel().getButtonText(), "Close");
        EXPECT_EQ (cancel().getBounds(), leftPlace);
        EXPECT_FALSE (component->languageList().isVisible());
    }

    TEST_F (ScreenDrawing, ConfirmationWithoutAnAcceptedFileShowsNoText)
    {
        show (STS_CONFIRM);

        // With no versions set, the confirmation draws no text but still shows both buttons.
        EXPECT_TRUE (shownText().isEmpty());
        EXPECT_TRUE (ok().isVisible());
        EXPECT_TRUE (cancel().isVisible());
    }

    struct ErrorCase
    {
        int status;
        const char* text;
    };

    // Prints the status in hex, so a failing case is named by its status value.
    std::ostream& operator<< (std::ostream& os, const ErrorCase& c) { return os << std::hex << c.status; }

    class ErrorScreen : public ScreenDrawing, public testing::WithParamInterface<ErrorCase>
    {
    };

    TEST_P (ErrorScreen, ShowsTheTextAndTheIdentifierWithLeadingZeros)
    {
        show (GetParam().status);

        // The expected text ends with the identifier, including its leading zero as in 0x0E21;
        // filtering removes the space in "Error ID".
        EXPECT_EQ (shownText(), asLaidOut (GetParam().text));
        EXPECT_FALSE (ok().isVisible());
        EXPECT_TRUE (cancel().isVisible());
        EXPECT_EQ (cancel().getButtonText(), "Close");
        // On the error screens Close takes the right slot that OK uses elsewhere, and the width
        // stays 404.
        EXPECT_EQ (cancel().getBounds(), rightPlace);
        EXPECT_EQ (component->getBounds().getWidth(), 404);
    }

    const ErrorCase identifiers[] {
        { ERR_NOT_CONNECTED, "Your KPX-TLK4 is not connected.Error ID:0x0E21" },
        { ERR_FILE_NOT_FOUND, "There is an error in the update file.Error ID:0x0E01" },
        { ERR_FILE_LOAD, "There is an error in the update file.Error ID:0x0E02" },
        { ERR_FILE_CRC, "There is an error in the update file.Error ID:0x0E05" },
    };

    INSTANTIATE_TEST_SUITE_P (Identifiers, ErrorScreen, testing::ValuesIn (identifiers));

    class FailureScreen : public ScreenDrawing, public testing::WithParamInterface<int>
    {
    };

    TEST_P (FailureScreen, EnlargesForGoodAndShowsTheRecoverySteps)
    {
        show (GetParam());

        // Each failure status enlarges the component to 800 by 240 and moves Close to the new
        // bottom-right corner.
        EXPECT_EQ (component->getWidth(), 800);
        EXPECT_EQ (component->getHeight(), 240);

        auto& l = *TxtLoader::getInstance();
        EXPECT_EQ (shownText(), asLaidOut (l.getString (STRID_STR_0015) + l.getString (STRID_STR_0016) + l.getString (STRID_STR_0017)
                                           + l.getString (STRID_STR_0018) + l.getString (STRID_STR_0019) + l.getString (STRID_STR_0021)));
        // Because shownText drops whitespace, "ErrorID" is the form an error identifier would take
        // here, and it must not appear.
        EXPECT_FALSE (shownText().contains ("ErrorID"));
        EXPECT_EQ (cancel().getBounds(), juce::Rectangle<int> (680, 200, 100, 20));
        EXPECT_FALSE (ok().isVisible());

        // Showing the completion screen afterwards keeps the width at 800, so the enlargement is
        // not undone.
        show (STS_COMPLETE);
        EXPECT_EQ (component->getWidth(), 800);
    }

    INSTANTIATE_TEST_SUITE_P (Statuses, FailureScreen, testing::Values (ERR_DEVICE_VERSION, ERR_TIMEOUT, ERR_REMOVED, ERR_GENERAL));

    TEST_F (ScreenDrawing, WritingShowsTheBarInTheAreaColourAndNoButton)
    {
        // The probe sets the area being written and a flag: area 0, or a later area with the flag
        // set, gives the colour (250, 50, 200), while area 1 without the flag gives (8, 8, 8).
        MainComponentProbe::setWritingPosition (*component, 0, false);
        show (STS_SEND_DATA);

        EXPECT_EQ (shownText(), asLaidOut ("Updating your KPX-TLK4 firmware.")
                                    + asLaidOut ("Please wait for a few moments until the update process is complete."));
        EXPECT_TRUE (component->progressBar().isVisible());
        EXPECT_EQ (component->progressBar().findColour (juce::ProgressBar::backgroundColourId), juce::Colour (250, 50, 200));
        EXPECT_FALSE (ok().isVisible());
        EXPECT_FALSE (cancel().isVisible());

        // A run that wrote area 0 first keeps its colour on the later areas.
        MainComponentProbe::setWritingPosition (*component, 1, true);
        show (STS_SET_ADDR);
        EXPECT_EQ (component->progressBar().findColour (juce::ProgressBar::backgroundColourId), juce::Colour (250, 50, 200));
    }

    TEST_F (ScreenDrawing, WritingWithoutArea0ShowsTheDarkBar)
    {
        MainComponentProbe::setWritingPosition (*component, 1, false);
        show (STS_VERIFY);
        EXPECT_EQ (component->progressBar().findColour (juce::ProgressBar::backgroundColourId), juce::Colour (8, 8, 8));
    }

    TEST_F (ScreenDrawing, CompletionIsPlainTextWithOnlyOk)
    {
        show (STS_SEND_SUM);
        show (STS_COMPLETE);

        EXPECT_EQ (shownText(), asLaidOut ("The update of your version of the KPX-TLK4 firmware is now complete."));
        // Comparing layout boxes against the plain and the bold style shows that the completion
        // text is drawn in the plain style.
        EXPECT_TRUE (isLaidOutIn (juce::Font::plain, "The update of your version of the KPX-TLK4 firmware is now complete."));
        EXPECT_FALSE (isLaidOutIn (juce::Font::bold, "The update of your version of the KPX-TLK4 firmware is now complete."));
        EXPECT_TRUE (ok().isVisible());
        EXPECT_EQ (ok().getButtonText(), "OK");
        EXPECT_FALSE (cancel().isVisible());
        EXPECT_FALSE (component->progressBar().isVisible());
    }

    class UnchangedScreen : public ScreenDrawing, public testing::WithParamInterface<int>
    {
    };

    TEST_P (UnchangedScreen, ShowsNoTextAndKeepsTheButtons)
    {
        MainComponentProbe::setVersionsOfAcceptedFile (*component, "1.00", "1.05");
        show (STS_CONFIRM);
        // Showing any of these statuses after the confirmation clears the text but leaves Start
        // and Close as they were.
        show (GetParam());

        EXPECT_TRUE (shownText().isEmpty());
        EXPECT_TRUE (ok().isVisible());
        EXPECT_EQ (ok().getButtonText(), "Start");
        EXPECT_TRUE (cancel().isVisible());
        EXPECT_EQ (cancel().getButtonText(), "Close");
    }

    INSTANTIATE_TEST_SUITE_P (Statuses, UnchangedScreen, testing::Values (STS_PREPARE, STS_WRITTEN, 9, 0xE00, 0xE42));

    struct LanguageScreen
    {
        int lang, status;
    };

    // Names a case by its language, taken from plangList, followed by its status.
    std::ostream& operator<< (std::ostream& os, const LanguageScreen& c) { return os << plangList[c.lang] << " " << c.status; }

    class TextAboveTheWidgetRow : public ScreenDrawing, public testing::WithParamInterface<LanguageScreen>
    {
    };

    TEST_P (TextAboveTheWidgetRow, IsWholeAndNeverUnderTheListOrTheBar)
    {
        // The list id is the language index plus one.
        component->languageList().setSelectedId (GetParam().lang + 1, juce::sendNotificationSync);
        show (GetParam().status);

        auto& l = *TxtLoader::getInstance();
        const auto product = l.getString (STRID_NAME_001).toStdString();
        char heading[256];
        // snprintf fills the product name into the heading template, and the 256-byte buffer cuts
        // off anything longer.
        std::snprintf (heading, sizeof (heading), l.getString (STRID_STR_0012).toRawUTF8(), product.c_str());
        const auto expected = GetParam().status == STS_IDLE ? l.getString (STRID_STR_0005) + l.getString (STRID_STR_0006)
                                                            : juce::String::fromUTF8 (heading) + l.getString (STRID_STR_0013);

        EXPECT_EQ (shownText(), asLaidOut (expected));
        // The box of the non-whitespace glyphs must end at or above 46, the top of the list and
        // the bar.
        EXPECT_LE (MainComponentProbe::laidOutText (*component).getBoundingBox (0, -1, false).getBottom(), 46.0f);
    }

    std::vector<LanguageScreen> everyLanguageAt (std::initializer_list<int> statuses)
    {
        // Makes one case for each language from LANG_EN up to, but not including, LANG_MAX, for
        // each status, so two statuses give twice as many cases as there are languages.
        std::vector<LanguageScreen> cases;

        for (int status : statuses)
            for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
                cases.push_back ({ lang, status });

        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Languages, TextAboveTheWidgetRow, testing::ValuesIn (everyLanguageAt ({ STS_IDLE, STS_SEND_DATA })));

    TEST_F (ScreenDrawing, ALanguageChangeRedrawsTextCaptionsAndTitle)
    {
        show (STS_IDLE);
        component->languageList().setSelectedId (LANG_DE + 1, juce::sendNotificationSync);

        EXPECT_EQ (TxtLoader::getInstance()->m_langId, LANG_DE);
        // The title, the captions and the text all follow the selected language; only the start of
        // the text is compared, against the German prompt.
        EXPECT_EQ (window.getName(), "Aktualisierungsprogramm");
        EXPECT_EQ (cancel().getButtonText(), "Abbrechen");
        EXPECT_TRUE (shownText().startsWith (asLaidOut (StrRes::STR_0005[LANG_DE])));
    }
}
