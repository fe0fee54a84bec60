#pragma once

#include "text/StrRes.h"
#include "ui/JuceText.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

/** What a reader sees of a face: whether it has real glyphs for a text, and the style of its strokes. */
namespace FaceChecks
{
    /** Every table a screen, a caption or the language list draws from. */
    inline std::vector<const juce::String*> drawnTables()
    {
        std::vector<const juce::String*> tables { StrRes::LANGUAGE_SELECTION };

        for (int id = STRID_NAME_000; id < STRID_MAX; ++id)
            tables.push_back (StrRes::textTables[id].entries);

        return tables;
    }

    inline juce::Path glyphOutline (juce::Typeface& typeface, juce::juce_wchar character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        JuceText::glyphPositions (typeface, juce::String::charToString (character), glyphs, offsets);

        return glyphs.isEmpty() ? juce::Path() : JuceText::glyphOutline (typeface, glyphs.getFirst());
    }

    inline juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
    {
        return glyphOutline (typeface, character).toString();
    }

    /** The characters of the text that the font draws as nothing or as its missing-glyph box.
        The box has an outline and an advance of its own, so it is recognised by its shape: the
        shape of a private-use character, which no face here has. */
    inline juce::String charactersWithoutGlyphs (const juce::Font& font, const juce::String& text)
    {
        auto typeface = font.getTypefacePtr();
        const auto box = outlineOf (*typeface, 0xe000);
        juce::String missing;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (juce::CharacterFunctions::isWhitespace (c))
                continue;

            const auto outline = outlineOf (*typeface, c);

            if (outline.isEmpty() || outline == box)
                missing += c;
        }

        return missing;
    }

    /** How much a straight stroke swells towards its ends: the widest cross-section of the
        glyph over its median one, measured across the stroke (rows of a vertical stroke such as
        "I", columns of a horizontal one such as "一"). A sans-serif stroke keeps its width, so
        this is 1; serifs, the triangular ends of Song and Ming strokes and the brush ends of a
        Myeongjo make it two or three times as wide. */
    inline float strokeSwell (juce::Typeface& typeface, juce::juce_wchar character, bool strokeIsVertical)
    {
        const auto outline = glyphOutline (typeface, character);

        if (outline.isEmpty())
            return 0.0f;

        constexpr int size = 400;
        juce::Image image (juce::Image::SingleChannel, size, size, true);
        {
            const auto bounds = outline.getBounds();
            juce::Graphics g (image);
            g.fillPath (outline, juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                     .scaled (0.9f * (float) size / juce::jmax (bounds.getWidth(), bounds.getHeight())));
        }

        std::vector<int> sections;

        for (int i = 0; i < size; ++i)
        {
            int ink = 0;

            for (int j = 0; j < size; ++j)
                if ((strokeIsVertical ? image.getPixelAt (j, i) : image.getPixelAt (i, j)).getAlpha() > 127)
                    ++ink;

            if (ink > 0)
                sections.push_back (ink);
        }

        if (sections.empty())
            return 0.0f;

        std::sort (sections.begin(), sections.end());
        return (float) sections.back() / (float) sections[sections.size() / 2];
    }
}
