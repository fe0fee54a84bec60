/*
 * Opens a font file with FreeType, compares the face's line box (its ascender and descender) with
 * its OS/2 typographic em box, and returns how far the em may grow before touching the line. Any
 * failure to load the library, face or OS/2 table gives 1. The library and the face are released
 * by their owners on every return.
 */
#include "ui/FaceMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <memory>

namespace
{
    struct LibraryDeleter
    {
        void operator() (FT_Library l) const { FT_Done_FreeType (l); }
    };
    struct FaceDeleter
    {
        void operator() (FT_Face f) const { FT_Done_Face (f); }
    };

    using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
    using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;
}

float FaceMetrics::emGrowthWithinLine (const juce::File& file, int faceIndex)
{
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return 1.0f;

    LibraryPtr libraryOwner (library);
    FT_Face face = nullptr;

    // FreeType maps the file and reads only the tables asked for.
    if (FT_New_Face (library, file.getFullPathName().toRawUTF8(), faceIndex, &face) != 0)
        return 1.0f;

    // Declared after libraryOwner, so the face is freed before the library, as FreeType requires.
    FacePtr faceOwner (face);
    const auto* os2 = static_cast<const TT_OS2*> (FT_Get_Sfnt_Table (face, FT_SFNT_OS2));

    // The same ascender and descender that JUCE scales a face's glyphs by.
    if (os2 == nullptr || os2->version == 0xffff || os2->sTypoAscender <= 0 || os2->sTypoDescender >= 0
        || face->ascender <= 0 || face->descender >= 0)
        return 1.0f;

    // Ascender 1100 over typographic ascender 880 gives 1.25, descender -300 over -120 gives 2.5;
    // the smaller, 1.25, is where the em first reaches the line.
    const auto growth = juce::jmin ((float) face->ascender / (float) os2->sTypoAscender,
                                    (float) face->descender / (float) os2->sTypoDescender);
    // A line box shorter than the em never shrinks the glyphs.
    return juce::jmax (1.0f, growth);
}
