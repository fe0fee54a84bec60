#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Turns a typeface name of the string tables into a font that draws real glyphs here. The
    tables name faces that a Linux desktop seldom has ("Hiragino Sans W5", "Heiti SC", …); a name
    that is not installed is replaced by an installed family, found once through fontconfig and
    remembered: the family that writes all of the languages the name stands for, of the style the
    tables name (sans-serif), with a bold face for headings where one is installed, and among
    those the one fontconfig prefers, which gives each script its own glyph forms (the Simplified
    and Traditional Chinese faces of a CJK family, not its Japanese one). A family that comes only
    in font collections (.ttc), which JUCE's own scan passes over, is made known to JUCE then.

    A name that stands for no language gets the installed family that covers the most of all
    twelve, among the faces JUCE loads as they are, and the first use makes that family JUCE's
    fallback font as well: JUCE draws every glyph of a face it cannot find from the fallback.
*/
class TypefaceResolver
{
public:
    /** The installed family to draw with for a typeface name. */
    static juce::String familyFor (const juce::String& typefaceName);

    /** A font of that family with the given height and juce::Font style flags. Where the
        family leaves room above and below its em, its glyphs are enlarged to fill the line, as
        those of the face the tables name would (see JuceText::enlarged). Each family and style
        is one face for the whole run, whose glyphs are loaded once. */
    static juce::Font font (const juce::String& typefaceName, float height, int styleFlags);
};
