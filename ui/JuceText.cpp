#include "ui/JuceText.h"

#if JUCE_MAJOR_VERSION >= 8
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#endif

// The two releases differ here, and only here: JUCE 7 measures a face through virtual functions
// that a face of our own may answer, JUCE 8 through the HarfBuzz font and the metrics that
// FreeType read from the face's file, both out of reach of a subclass. So on JUCE 8 an enlarged
// face is a copy of the face's tables whose ascender and descender (hhea) are divided by the
// factor: a font's height then spans a smaller part of the face's units, and every glyph and
// advance grows by the factor about the baseline, while ascent and descent keep their
// proportions. JUCE 8 takes such a face from memory only, at the cost of its size (16 MB for a
// Noto Sans CJK face, most of it the glyphs' outlines), and while it lives it also answers a font
// of its family and style asked for by name: the program draws those families only through
// TypefaceResolver, which enlarges them all.

namespace
{
#if JUCE_MAJOR_VERSION < 8
    /** Draws the glyphs of a face factor times as large under its name and style, keeping its
        ascent and descent. */
    class EnlargedTypeface final : public juce::Typeface
    {
    public:
        EnlargedTypeface (juce::Typeface::Ptr faceToEnlarge, const juce::String& style, float enlargement)
            : juce::Typeface (faceToEnlarge->getName(), style),
              face (std::move (faceToEnlarge)),
              factor (enlargement)
        {
        }

        float getAscent() const override { return face->getAscent(); }
        float getDescent() const override { return face->getDescent(); }
        float getHeightToPointsFactor() const override { return face->getHeightToPointsFactor() * factor; }
        float getStringWidth (const juce::String& text) override { return face->getStringWidth (text) * factor; }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            face->getGlyphPositions (text, glyphs, xOffsets);

            for (auto& x : xOffsets)
                x *= factor;
        }

        bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
        {
            if (! face->getOutlineForGlyph (glyphNumber, path))
                return false;

            // About the origin, which is on the baseline at the glyph's start.
            path.applyTransform (juce::AffineTransform::scale (factor));
            return true;
        }

        bool isSuitableForFont (const juce::Font& font) const override
        {
            // A new height or horizontal scale keeps the face; a font of another family or style
            // gets a face of its own from JUCE, by name.
            return font.getTypefaceName() == getName() && font.getTypefaceStyle() == getStyle();
        }

    private:
        const juce::Typeface::Ptr face;
        const float factor;

        // Without the leak detector: the faces are kept for the whole run and freed with the
        // other static objects, after the detector's own count has gone.
        JUCE_DECLARE_NON_COPYABLE (EnlargedTypeface)
    };
#else
    constexpr auto legacy = juce::TypefaceMetricsKind::legacy;

    /** Set on the message thread before the first font is made, read there afterwards. */
    juce::String& fallback()
    {
        static juce::String family;
        return family;
    }

    //==============================================================================
    /** Big-endian fields of an OpenType file (sfnt), as its tables store them. */
    uint32_t read32 (const uint8_t* p) { return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]; }
    uint16_t read16 (const uint8_t* p) { return (uint16_t) (p[0] << 8 | p[1]); }

    void write32 (uint8_t* p, uint32_t v)
    {
        p[0] = (uint8_t) (v >> 24);
        p[1] = (uint8_t) (v >> 16);
        p[2] = (uint8_t) (v >> 8);
        p[3] = (uint8_t) v;
    }

    void write16 (uint8_t* p, uint16_t v)
    {
        p[0] = (uint8_t) (v >> 8);
        p[1] = (uint8_t) v;
    }

    /** A metric in font units divided by the factor, rounded to the nearest unit. */
    void divide16 (uint8_t* p, float factor)
    {
        write16 (p, (uint16_t) (int16_t) std::lround ((float) (int16_t) read16 (p) / factor));
    }

    uint32_t tableChecksum (const uint8_t* table, size_t length)
    {
        uint32_t sum = 0;

        for (size_t i = 0; i < length; i += 4)
        {
            uint8_t word[4] = {};
            std::memcpy (word, table + i, std::min<size_t> (4, length - i));
            sum += read32 (word);
        }

        return sum;
    }

    /** One face of a font file or collection as a file of its own, its line metrics divided by
        the factor: hhea's ascender and descender, which FreeType reads, and OS/2's typographic
        ones where the face asks for those to be used instead. Empty when the data is no sfnt. */
    std::vector<std::byte> faceWithLineDividedBy (const uint8_t* data, size_t size, int faceIndex, float factor)
    {
        constexpr size_t header = 12, record = 16;
        size_t directory = 0;

        if (size >= 12 && std::memcmp (data, "ttcf", 4) == 0)
        {
            if (faceIndex < 0 || (uint32_t) faceIndex >= read32 (data + 8) || size < 12 + 4 * ((size_t) faceIndex + 1))
                return {};

            directory = read32 (data + 12 + 4 * (size_t) faceIndex);
        }

        if (directory + header > size)
            return {};

        const auto tables = read16 (data + directory + 4);

        if (directory + header + tables * record > size)
            return {};

        // The directory, then each table at an offset of a multiple of four.
        std::vector<uint8_t> out (header + tables * record);
        std::memcpy (out.data(), data + directory, header);

        for (size_t t = 0; t < tables; ++t)
        {
            const auto* in = data + directory + header + t * record;
            const auto offset = read32 (in + 8), length = read32 (in + 12);

            if ((size_t) offset + length > size)
                return {};

            const auto at = out.size();
            out.insert (out.end(), data + offset, data + offset + length);
            out.resize ((out.size() + 3) & ~(size_t) 3);

            auto* written = out.data() + header + t * record;
            std::memcpy (written, in, record);
            write32 (written + 8, (uint32_t) at);
        }

        auto* hhea = static_cast<uint8_t*> (nullptr);
        auto* os2 = static_cast<uint8_t*> (nullptr);

        for (size_t t = 0; t < tables; ++t)
        {
            auto* entry = out.data() + header + t * record;
            auto* table = out.data() + read32 (entry + 8);
            const auto length = read32 (entry + 12);

            if (std::memcmp (entry, "hhea", 4) == 0 && length >= 8)
                hhea = table;
            else if (std::memcmp (entry, "OS/2", 4) == 0 && length >= 72)
                os2 = table;
        }

        if (hhea == nullptr)
            return {};

        divide16 (hhea + 4, factor);
        divide16 (hhea + 6, factor);

        constexpr uint16_t useTypoMetrics = 1 << 7;

        if (os2 != nullptr && (read16 (os2 + 62) & useTypoMetrics) != 0)
        {
            divide16 (os2 + 68, factor);
            divide16 (os2 + 70, factor);
        }

        for (size_t t = 0; t < tables; ++t)
        {
            auto* entry = out.data() + header + t * record;
            auto* table = out.data() + read32 (entry + 8);

            if (table == hhea || table == os2)
                write32 (entry + 4, tableChecksum (table, read32 (entry + 12)));
        }

        std::vector<std::byte> bytes (out.size());
        std::memcpy (bytes.data(), out.data(), out.size());
        return bytes;
    }

    /** The file and face index that fontconfig lists for a family and style. */
    bool findFaceFile (const juce::String& family, const juce::String& style, juce::File& file, int& faceIndex)
    {
        std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> pattern (FcPatternCreate(), FcPatternDestroy);
        FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
        FcPatternAddString (pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*> (style.toRawUTF8()));
        std::unique_ptr<FcObjectSet, decltype (&FcObjectSetDestroy)> objects (FcObjectSetBuild (FC_FILE, FC_INDEX, nullptr),
                                                                              FcObjectSetDestroy);
        std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> faces (FcFontList (nullptr, pattern.get(), objects.get()),
                                                                        FcFontSetDestroy);

        FcChar8* path = nullptr;

        if (faces == nullptr || faces->nfont == 0 || FcPatternGetString (faces->fonts[0], FC_FILE, 0, &path) != FcResultMatch)
            return false;

        faceIndex = 0;
        FcPatternGetInteger (faces->fonts[0], FC_INDEX, 0, &faceIndex);
        file = juce::File (juce::String::fromUTF8 (reinterpret_cast<const char*> (path)));
        return true;
    }
#endif
}

//==============================================================================
#if JUCE_MAJOR_VERSION < 8

juce::Font JuceText::font (const juce::String& family, float height, int styleFlags)
{
    return juce::Font (family, height, styleFlags);
}

juce::Font JuceText::font (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}

void JuceText::setFallbackFamily (const juce::String& family)
{
    // JUCE 7 draws every glyph that a face lacks, and every glyph of a face it cannot find, from
    // one font for all.
    juce::Font::setFallbackFontName (family);
}

juce::String JuceText::fallbackFamily()
{
    return juce::Font::getFallbackFontName();
}

float JuceText::ascent (const juce::Typeface& face) { return face.getAscent(); }
float JuceText::descent (const juce::Typeface& face) { return face.getDescent(); }
float JuceText::stringWidth (juce::Typeface& face, const juce::String& text) { return face.getStringWidth (text); }

void JuceText::glyphPositions (juce::Typeface& face, const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    face.getGlyphPositions (text, glyphs, xOffsets);
}

juce::Path JuceText::glyphOutline (juce::Typeface& face, int glyph)
{
    juce::Path outline;
    face.getOutlineForGlyph (glyph, outline);
    return outline;
}

juce::Typeface::Ptr JuceText::enlarged (const juce::Typeface::Ptr& face, const juce::String& style, float factor)
{
    return face != nullptr ? new EnlargedTypeface (face, style, factor) : nullptr;
}

#else

juce::Font JuceText::font (const juce::String& family, float height, int styleFlags)
{
    auto options = juce::FontOptions (family, height, styleFlags).withMetricsKind (legacy);

    // JUCE 8 looks for a glyph a face lacks in the font's own fallbacks first, then asks fontconfig.
    if (fallback().isNotEmpty())
        options = options.withFallbacks ({ fallback() });

    return juce::Font (options);
}

juce::Font JuceText::font (const juce::Typeface::Ptr& face, float height)
{
    auto options = juce::FontOptions (face).withHeight (height).withMetricsKind (legacy);

    if (fallback().isNotEmpty())
        options = options.withFallbacks ({ fallback() });

    return juce::Font (options);
}

void JuceText::setFallbackFamily (const juce::String& family)
{
    fallback() = family;
}

juce::String JuceText::fallbackFamily()
{
    return fallback();
}

float JuceText::ascent (const juce::Typeface& face) { return face.getMetrics (legacy).ascent; }
float JuceText::descent (const juce::Typeface& face) { return 1.0f - face.getMetrics (legacy).ascent; }
float JuceText::stringWidth (juce::Typeface& face, const juce::String& text) { return face.getStringWidth (legacy, text); }

void JuceText::glyphPositions (juce::Typeface& face, const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    face.getGlyphPositions (legacy, text, glyphs, xOffsets);
}

juce::Path JuceText::glyphOutline (juce::Typeface& face, int glyph)
{
    juce::Path outline;
    face.getOutlineForGlyph (legacy, glyph, outline);
    return outline;
}

juce::Typeface::Ptr JuceText::enlarged (const juce::Typeface::Ptr& face, const juce::String&, float factor)
{
    juce::File file;
    int faceIndex = 0;

    if (face == nullptr || ! findFaceFile (face->getName(), face->getStyle(), file, faceIndex))
        return nullptr;

    juce::MemoryMappedFile mapped (file, juce::MemoryMappedFile::readOnly);

    if (mapped.getData() == nullptr)
        return nullptr;

    const auto bytes = faceWithLineDividedBy (static_cast<const uint8_t*> (mapped.getData()), mapped.getSize(), faceIndex, factor);

    if (bytes.empty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (juce::Span<const std::byte> (bytes.data(), bytes.size()));
}

#endif
