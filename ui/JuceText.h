#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the program asks of JUCE's text, in one form for the two JUCE releases it is built with
    (7.0.5 on Debian 12, 8.0.6 on Debian 13), measured as JUCE 7 measures it: a font's height
    runs from its face's ascender to its descender, the line box that places the screens' texts.
    JUCE 8 calls that the "legacy" metrics; its default, the "portable" ones, would move lines.
    Everything else of the program draws text through juce::Font and juce::Graphics as usual.
*/
namespace JuceText
{
    /** A font of a family, with a height and juce::Font style flags. Its glyphs that the family
        lacks come from the fallback family (setFallbackFamily). */
    juce::Font font (const juce::String& family, float height, int styleFlags);

    /** A font that draws with the face given, whatever its height or horizontal scale later. */
    juce::Font font (const juce::Typeface::Ptr& face, float height);

    /** The family that the glyphs of every font made here come from when its own face has none. */
    void setFallbackFamily (const juce::String& family);

    /** The family set so, or JUCE's own default before. */
    juce::String fallbackFamily();

    /** The face's ascent and descent, as proportions of a font's height (together 1). */
    float ascent (const juce::Typeface& face);
    float descent (const juce::Typeface& face);

    /** The width of a line of text at a font height of 1, without shaping. */
    float stringWidth (juce::Typeface& face, const juce::String& text);

    /** The glyphs of a line of text and where each starts, at a font height of 1, without shaping. */
    void glyphPositions (juce::Typeface& face, const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets);

    /** A glyph's outline at a font height of 1, its origin on the baseline at the glyph's start. */
    juce::Path glyphOutline (juce::Typeface& face, int glyph);

    /** The face drawn with its glyphs and advances factor times as large, about the baseline,
        in the same line: its ascent and descent stay the face's. Under the face's family name,
        and on JUCE 7 the style of the font it was asked for by (a face stands in for a style it
        lacks, such as bold italic, in JUCE 7's font list). For faces whose line box is much
        taller than their em (Noto Sans CJK), so that their glyphs fill the line as those of the
        faces the string tables name do. Null where it cannot be made. */
    juce::Typeface::Ptr enlarged (const juce::Typeface::Ptr& face, const juce::String& style, float factor);

    /** A look-and-feel whose JUCE widgets (menus, labels, lists) measure their text in the same way. */
    template <typename Base>
    class LookAndFeel : public Base
    {
#if JUCE_MAJOR_VERSION >= 8
    public:
        juce::TypefaceMetricsKind getDefaultMetricsKind() const override { return juce::TypefaceMetricsKind::legacy; }
#endif
    };
}
