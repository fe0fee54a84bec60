#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A face drawn with its glyphs enlarged by a fixed factor within the same line: its ascent and
    descent, and so the line a juce::Font of a given height takes, stay those of the face, while
    every glyph and advance grows about the baseline.

    For faces whose line box is much taller than their em (Noto Sans CJK's is nearly one and a
    half times as tall), so that at the screens' text height their glyphs come out as large as
    those of the faces the string tables name, without moving a line.
*/
class EnlargedTypeface : public juce::Typeface
{
public:
    /** Draws the glyphs of face, factor times as large, under the face's family name and the style given. */
    EnlargedTypeface (juce::Typeface::Ptr face, const juce::String& style, float factor);

    //==============================================================================
    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    bool isSuitableForFont (const juce::Font& font) const override;

private:
    const juce::Typeface::Ptr face;
    const float factor;

    // Without the leak detector: the faces are kept for the whole run and freed with the other
    // static objects, after the detector's own count has gone.
    JUCE_DECLARE_NON_COPYABLE (EnlargedTypeface)
};
