#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Renders into an image like any software context, and also writes down the font of every
    glyph it draws, so that a test sees the typeface and height a reader gets. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    // The one call through which glyphs reach a context: one at a time in JUCE 7, in runs in JUCE 8.
#if JUCE_MAJOR_VERSION >= 8
    void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        fonts.insert (fonts.end(), glyphs.size(), getFont());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }
#else
    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        fonts.push_back (getFont());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }
#endif

    /** The fonts of the drawn glyphs, in drawing order. */
    std::vector<juce::Font> fonts;
};
