#include "ui/EnlargedTypeface.h"

EnlargedTypeface::EnlargedTypeface (juce::Typeface::Ptr faceToEnlarge, const juce::String& style, float enlargement)
    : juce::Typeface (faceToEnlarge->getName(), style),
      face (std::move (faceToEnlarge)),
      factor (enlargement)
{
}

//==============================================================================
float EnlargedTypeface::getAscent() const { return face->getAscent(); }
float EnlargedTypeface::getDescent() const { return face->getDescent(); }
float EnlargedTypeface::getHeightToPointsFactor() const { return face->getHeightToPointsFactor() * factor; }

float EnlargedTypeface::getStringWidth (const juce::String& text)
{
    return face->getStringWidth (text) * factor;
}

void EnlargedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    face->getGlyphPositions (text, glyphs, xOffsets);

    for (auto& x : xOffsets)
        x *= factor;
}

bool EnlargedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! face->getOutlineForGlyph (glyphNumber, path))
        return false;

    // About the origin, which is on the baseline at the glyph's start.
    path.applyTransform (juce::AffineTransform::scale (factor));
    return true;
}

bool EnlargedTypeface::isSuitableForFont (const juce::Font& font) const
{
    // A new height or horizontal scale keeps the face; a font of another family or style gets
    // a face of its own from JUCE, by name.
    return font.getTypefaceName() == getName() && font.getTypefaceStyle() == getStyle();
}
