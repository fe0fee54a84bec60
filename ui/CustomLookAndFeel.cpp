/*
 * Three look-and-feels share this code. LangLookAndFeel shows each language's name in that
 * language's typeface, in combo boxes and their pop-up menus. ProgressLookAndFeel fills a progress
 * bar with a vertical grey gradient. BtnLookAndFeel draws buttons as outlined shapes whose corners
 * round only where no neighbour is connected, and whose gradient turns blue while pressed. Fonts
 * come through TypefaceResolver, and the language tables through TxtLoader and StrRes.
 */
#include "ui/CustomLookAndFeel.h"

#include "ui/TypefaceResolver.h"

#include "text/Loader.h"
#include "text/StrRes.h"

namespace juce
{
    //==============================================================================
    LangLookAndFeel::LangLookAndFeel()
    {
        // The list's own dark blue behind the item under the pointer or the arrow keys.
        setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xff000040));
    }

    LangLookAndFeel::~LangLookAndFeel() = default;

    Font LangLookAndFeel::getComboBoxFont (ComboBox& box)
    {
        // Selected ids start at 1 and language indices at 0, so id 1 picks the language with index
        // 0. The font height is 85% of the box's height up to 15 px, e.g. 13.6 px for a 16 px box.
        const auto language = static_cast<LangIdTable_t> (box.getSelectedId() - 1);
        const auto height = jmin (0.85f * (float) box.getHeight(), 15.0f);

        return TypefaceResolver::font (TxtLoader::getInstance()->getFont (language), height, Font::plain);
    }

    // JUCE 7.0.5's LookAndFeel_V2::drawPopupMenuItem, line for line, but for what no colour id
    // or font of the look-and-feel can do: an item that is a language's name is drawn in that
    // language's own face, 17 px high, where JUCE draws every item in the menu's one font. Keep
    // it in step with JUCE's body when the framework moves.
    void LangLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                             bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                             const String& shortcutKeyText, const Drawable* icon, const Colour* textColour)
    {
        if (isSeparator)
        {
            // The separator is a one-pixel dark line over a one-pixel light line at the middle of
            // the item, kept 5 px from each side.
            auto r = area.reduced (5, 0);
            r.removeFromTop (r.getHeight() / 2 - 1);

            g.setColour (Colour (0x33000000));
            g.fillRect (r.removeFromTop (1));

            g.setColour (Colour (0x66ffffff));
            g.fillRect (r.removeFromTop (1));
            return;
        }

        auto r = area.reduced (1);

        if (isHighlighted)
        {
            g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (findColour (PopupMenu::highlightedTextColourId));
        }
        else
        {
            g.setColour (textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId));
        }

        // An inactive item keeps its colour but is drawn at 30% opacity, icon and text alike.
        if (! isActive)
            g.setOpacity (0.3f);

        // Each language's name is shown in that language's own typeface, so that a reader finds
        // their language in a script they can read, whatever language is current.
        auto font = getPopupMenuFont();

        // Items whose text equals no language name keep the menu's own font.
        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
        {
            if (text == StrRes::LANGUAGE_SELECTION[lang])
            {
                font = TypefaceResolver::font (StrRes::DEFAULT_FONT_MAC[lang], 17.0f, Font::plain);
                break;
            }
        }

        // The font is capped to the item's height: in a 22 px item it is at most 16.9 px, so even
        // the 17 px language font shrinks slightly.
        const auto maxFontHeight = (float) area.getHeight() / 1.3f;

        if (font.getHeight() > maxFontHeight)
            font.setHeight (maxFontHeight);

        g.setFont (font);

        // The icon or tick gets a slot on the left 5/4 of the row's height wide, shrunk 3 px all
        // round. A 20 px row gives a 25 px slot and a 19 by 14 area. The text starts after the
        // slot whether or not anything is drawn in it.
        const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();

        if (icon != nullptr)
        {
            icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
        }
        else if (isTicked)
        {
            const auto tick = getTickShape (1.0f);
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
        }

        if (hasSubMenu)
        {
            // Sized from the menu's own font, so that arrows line up whatever the item's script.
            const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
            // The slot is arrowH wide, while the right-pointing triangle is 0.6 of arrowH deep and
            // centred on the row.
            const auto x = (float) r.removeFromRight ((int) arrowH).getX();
            const auto halfH = (float) r.getCentreY();

            Path arrow;
            arrow.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
            g.fillPath (arrow);
        }

        // A 3 px gap keeps the text off the right edge or the arrow.
        r.removeFromRight (3);
        g.drawFittedText (text, r, Justification::centredLeft, 1);

        if (shortcutKeyText.isNotEmpty())
        {
            auto shortcutFont = font;
            shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
            shortcutFont.setHorizontalScale (0.95f);
            g.setFont (shortcutFont);

            // The shortcut shares the text's rectangle, right-aligned, at 75% of the item font's
            // height and 95% of its width.
            g.drawText (shortcutKeyText, r, Justification::centredRight, true);
        }
    }
}

//==============================================================================
ProgressLookAndFeel::~ProgressLookAndFeel() = default;

void ProgressLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                           double progress, const juce::String& textToShow)
{
    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));

    const juce::Colour light (167, 167, 167), dark (100, 100, 100), bottom (108, 108, 108);

    // The gradient runs from light grey at the top, through dark at the middle, to a slightly
    // lighter grey at the bottom, inside a 2 px margin.
    juce::ColourGradient gradient (light, 2.0f, 2.0f, bottom, 2.0f, (float) (height - 4), false);
    gradient.addColour (0.0, light);
    gradient.addColour (0.5, dark);
    gradient.addColour (1.0, bottom);
    g.setGradientFill (gradient);

    // A progress outside 0…1 (the bar's "indeterminate" value is -1) must not paint past the
    // frame, nor a bar of negative width.
    const auto track = (double) (width - 4);
    // With width 104 the track is 100 px, so progress 0.25 fills 25 px. A bar narrower than 4 px
    // gets a track of 0 and fills nothing.
    const auto filled = juce::jlimit (0.0, juce::jmax (0.0, track), progress * track);
    g.fillRect (juce::Rectangle<double> (2.0, 2.0, filled, (double) (height - 4)).toFloat());

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (JuceText::font (juce::Font::getDefaultSansSerifFontName(), 0.8f * (float) height, juce::Font::plain));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

//==============================================================================
BtnLookAndFeel::~BtnLookAndFeel() = default;

void BtnLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool /*shouldDrawButtonAsHighlighted*/, bool shouldDrawButtonAsDown)
{
    const bool flatOnLeft = button.isConnectedOnLeft();
    const bool flatOnRight = button.isConnectedOnRight();
    const bool flatOnTop = button.isConnectedOnTop();
    const bool flatOnBottom = button.isConnectedOnBottom();

    // A connected edge runs on into its neighbour, so it is hardly inset at all.
    const auto inset = [] (bool connected) { return connected ? 0.1f : 0.5f; };

    // An 80 by 24 button with no connected edge is drawn at 0.5, 0.5 as 79 by 23. Its corner size
    // of -1 lets drawBackground round both ends into half-circles of radius 11.5 px.
    const auto left = inset (flatOnLeft), right = inset (flatOnRight);
    const auto top = inset (flatOnTop), bottom = inset (flatOnBottom);

    drawBackground (g, left, top, (float) button.getWidth() - left - right, (float) button.getHeight() - top - bottom,
                    backgroundColour, 1.0f, -1.0f, flatOnLeft, flatOnRight, flatOnTop, flatOnBottom, shouldDrawButtonAsDown);
}

void BtnLookAndFeel::drawBackground (juce::Graphics& g, float x, float y, float width, float height,
                                     const juce::Colour& colour, float outlineThickness, float cornerSize,
                                     bool flatOnLeft, bool flatOnRight, bool flatOnTop, bool flatOnBottom, bool isDown)
{
    // A shape too small to outline is not drawn at all.
    if (width <= outlineThickness || height <= outlineThickness)
        return;

    // A negative cornerSize asks for the largest rounding, half the shorter side.
    const auto cs = cornerSize >= 0.0f ? cornerSize : juce::jmin (width * 0.5f, height * 0.5f);
    const auto cs2 = cs * 2.0f;
    const auto pi = juce::MathConstants<float>::pi;

    juce::Path outline;

    // Each corner is square when either of its two edges is connected, and otherwise a quarter arc
    // of radius cs. The path runs clockwise from the top-left.
    if (flatOnLeft || flatOnTop)
    {
        outline.startNewSubPath (x, y);
    }
    else
    {
        outline.startNewSubPath (x, y + cs);
        outline.addArc (x, y, cs2, cs2, pi * 1.5f, pi * 2.0f);
    }

    if (flatOnRight || flatOnTop)
    {
        outline.lineTo (x + width, y);
    }
    else
    {
        outline.lineTo (x + width - cs, y);
        outline.addArc (x + width - cs2, y, cs2, cs2, 0.0f, pi * 0.5f);
    }

    if (flatOnRight || flatOnBottom)
    {
        outline.lineTo (x + width, y + height);
    }
    else
    {
        outline.lineTo (x + width, y + height - cs);
        outline.addArc (x + width - cs2, y + height - cs2, cs2, cs2, pi * 0.5f, pi);
    }

    if (flatOnLeft || flatOnBottom)
    {
        outline.lineTo (x, y + height);
    }
    else
    {
        outline.lineTo (x + cs, y + height);
        outline.addArc (x, y + height - cs2, cs2, cs2, pi, pi * 1.5f);
    }

    outline.closeSubPath();

    // Pressed, the button gets fixed blue tones whatever its colour. Released, it shows white at
    // both ends around the colour darkened by 0.2.
    const auto topColour = isDown ? juce::Colour (185, 200, 240) : juce::Colours::white;
    const auto middleColour = isDown ? juce::Colour (82, 156, 231) : colour.darker (0.2f);
    const auto bottomColour = isDown ? juce::Colour (140, 222, 253) : juce::Colours::white;

    juce::ColourGradient gradient (topColour, 0.0f, y, bottomColour, 0.0f, y + height, false);
    gradient.addColour (0.0, topColour);
    gradient.addColour (0.5, middleColour);
    gradient.addColour (1.0, bottomColour);
    g.setGradientFill (gradient);
    g.fillPath (outline);

    // The outline uses the colour darkened by 0.7, at outlineThickness, which drawButtonBackground
    // sets to 1 px.
    g.setColour (colour.darker (0.7f));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness));
}
