#include "ui/TypefaceResolver.h"

#include "ui/CollectionFaces.h"
#include "ui/FaceMetrics.h"
#include "ui/JuceText.h"

#include "text/StrRes.h"
#include "text/Table.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
    /** fontconfig's codes for our languages, in LangIdTable_t order. fontconfig knows each
        language by the characters its writing needs, which is what a face must have here. */
    const char* const fontconfigLanguages[LANG_MAX] = {
        "en", "fr", "de", "es", "it", "nl", "ru", "pt", "zh-cn", "zh-tw", "ko", "ja"
    };

    struct PatternDeleter
    {
        void operator() (FcPattern* p) const { FcPatternDestroy (p); }
    };
    struct FontSetDeleter
    {
        void operator() (FcFontSet* s) const { FcFontSetDestroy (s); }
    };

    using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
    using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

    //==============================================================================
    /** The languages whose typeface the tables give as this name; none for any other name.
        English comes with any of them: every language's texts carry Latin letters and digits
        ("Ver.", "USB", "Error ID:"), and a Chinese face without them draws those as boxes. */
    juce::Array<int> languagesNamedBy (const juce::String& typefaceName)
    {
        juce::Array<int> languages;

        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            if (StrRes::DEFAULT_FONT_MAC[lang] == typefaceName || StrRes::DEFAULT_FONT_WIN[lang] == typefaceName)
                languages.add (lang);

        if (! languages.isEmpty())
            languages.addIfNotAlreadyThere (LANG_EN);

        return languages;
    }

    juce::StringArray stringsOf (const FcPattern& pattern, const char* object)
    {
        juce::StringArray values;
        FcChar8* value = nullptr;

        for (int i = 0; FcPatternGetString (&pattern, object, i, &value) == FcResultMatch; ++i)
            values.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (value)));

        return values;
    }

    /** A pattern for a family name, with the languages its texts are written in, as fontconfig's
        configuration completes it: the name's own aliases first, then the families it prefers
        for the generic name given, for those languages. */
    PatternPtr configuredPattern (const juce::String& family, const char* generic, const juce::Array<int>& languages)
    {
        PatternPtr pattern (FcPatternCreate());
        FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
        FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (generic));

        for (auto lang : languages)
            FcPatternAddString (pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*> (fontconfigLanguages[lang]));

        FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute (pattern.get());
        return pattern;
    }

    /** The families fontconfig's configuration names for a generic family in these languages. */
    juce::StringArray familiesConfiguredAs (const char* generic, const juce::Array<int>& languages)
    {
        return stringsOf (*configuredPattern (generic, generic, languages), FC_FAMILY);
    }

    /** How many of the languages fontconfig finds the face able to write completely. */
    int languagesWritten (const FcPattern& face, const juce::Array<int>& languages)
    {
        FcLangSet* written = nullptr;

        if (FcPatternGetLangSet (&face, FC_LANG, 0, &written) != FcResultMatch)
            return 0;

        int count = 0;

        for (auto lang : languages)
            if (FcLangSetHasLang (written, reinterpret_cast<const FcChar8*> (fontconfigLanguages[lang])) == FcLangEqual)
                ++count;

        return count;
    }

    bool isScalable (const FcPattern& face)
    {
        FcBool scalable = FcFalse;
        return FcPatternGetBool (&face, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable == FcTrue;
    }

    //==============================================================================
    /** One family as the faces fontconfig lists for a request show it. */
    struct Family
    {
        juce::StringArray names; ///< fontconfig's names for it, in every language it has
        int languagesWritten = 0;
        bool sansSerif = false;
        bool bold = false;             ///< has a face whose style JUCE asks for in a bold font
        bool inFileJuceLoads = false;  ///< has a face in a single-face file, which JUCE scans itself
        juce::StringArray collections; ///< collection files that hold its plain and bold faces
        juce::File file;               ///< where its best-placed face is
        int faceIndex = 0;             ///< which face of that file it is
    };

    /** The faces' families in fontconfig's order of preference, with what decides between them. */
    std::vector<Family> familiesOf (const FcFontSet& faces, const juce::Array<int>& languages, bool withCollections)
    {
        const auto sansSerif = familiesConfiguredAs ("sans-serif", languages);
        const auto serif = familiesConfiguredAs ("serif", languages);

        std::vector<Family> families;

        for (int i = 0; i < faces.nfont; ++i)
        {
            const auto& face = *faces.fonts[i];
            const auto file = juce::File (stringsOf (face, FC_FILE)[0]);
            const bool juceLoads = file.hasFileExtension ("ttf;otf;pfb;pcf");
            const bool collection = file.hasFileExtension ("ttc;otc");
            const auto names = stringsOf (face, FC_FAMILY);

            if (names.isEmpty() || ! isScalable (face) || ! (juceLoads || (collection && withCollections)))
                continue;

            auto family = std::find_if (families.begin(), families.end(),
                                        [&] (const Family& f) { return f.names[0] == names[0]; });

            if (family == families.end())
            {
                // Its best-placed face speaks for the family. fontconfig's configuration lists
                // some faces among the sans-serif and the serif families alike; only a family it
                // names as sans-serif alone counts as one.
                Family f;
                f.names = names;
                f.file = file;
                FcPatternGetInteger (&face, FC_INDEX, 0, &f.faceIndex);
                f.languagesWritten = languagesWritten (face, languages);
                f.sansSerif = std::any_of (names.begin(), names.end(), [&] (auto& n) { return sansSerif.contains (n); })
                           && std::none_of (names.begin(), names.end(), [&] (auto& n) { return serif.contains (n); });
                families.push_back (f);
                family = families.end() - 1;

                if (collection)
                    family->collections.add (file.getFullPathName());
            }

            const auto styles = stringsOf (face, FC_STYLE);
            const bool isBold = styles.contains ("Bold", true);
            family->bold = family->bold || isBold;
            family->inFileJuceLoads = family->inFileJuceLoads || juceLoads;

            if (collection && (isBold || styles.contains ("Regular", true)))
                family->collections.addIfNotAlreadyThere (file.getFullPathName());
        }

        return families;
    }

    /** Best first: the family that writes the most of the languages, then one of the style the
        tables name (all of them sans-serif faces), then one that draws headings really bold;
        among equals, fontconfig's order of preference, which puts the face of each language's
        own glyph forms first (Simplified or Traditional Chinese, Japanese, Korean). */
    void sortBestFirst (std::vector<Family>& families)
    {
        std::stable_sort (families.begin(), families.end(), [] (const Family& a, const Family& b) {
            return std::make_tuple (a.languagesWritten, a.sansSerif, a.bold)
                 > std::make_tuple (b.languagesWritten, b.sansSerif, b.bold);
        });
    }

    //==============================================================================
    /** An installed family to draw a typeface name with, and how much to enlarge its glyphs. */
    struct Resolution
    {
        juce::String family;
        float growth = 1.0f;
    };

    /** The answers found so far, so that painting never waits for fontconfig twice. */
    class Resolutions
    {
    public:
        static Resolutions& get()
        {
            static Resolutions resolutions;
            return resolutions;
        }

        juce::String familyFor (const juce::String& typefaceName)
        {
            const juce::ScopedLock sl (lock);
            return resolutionFor (typefaceName).family;
        }

        juce::Font font (const juce::String& typefaceName, float height, int styleFlags)
        {
            const juce::ScopedLock sl (lock);
            const auto& resolution = resolutionFor (typefaceName);

            if (isPlaceholder (resolution.family))
                return JuceText::font (resolution.family, height, styleFlags);

            return JuceText::font (faceFor (resolution, styleFlags), height);
        }

    private:
        Resolutions()
            : juceFamilies (juce::Font::findAllTypefaceNames())
        {
            juce::Array<int> everyLanguage;

            for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
                everyLanguage.add (lang);

            // Among the faces JUCE loads as they are: opening a collection here would cost every
            // start, whatever its language, the time to scan a large file.
            broadestFamily = bestInstalledFamily (juce::Font::getDefaultSansSerifFontName(), everyLanguage, false).family;

            // JUCE draws the glyphs a face lacks from this family; by default from the plain
            // sans-serif, which has no Chinese, Japanese or Korean at all.
            if (broadestFamily.isNotEmpty())
                JuceText::setFallbackFamily (broadestFamily);
        }

        const Resolution& resolutionFor (const juce::String& typefaceName)
        {
            auto known = resolutions.find (typefaceName);

            if (known == resolutions.end())
                known = resolutions.emplace (typefaceName, resolve (typefaceName)).first;

            return known->second;
        }

        /** One face per family and style, made once and kept for the run: JUCE works out a
            face's hinting the first time it draws with it, and loads each glyph with its kerning
            against the whole character map, long for a Chinese, Japanese or Korean face. Its own
            cache of faces is emptied whenever a look-and-feel takes a default face, which every
            new main component does. */
        juce::Typeface::Ptr faceFor (const Resolution& resolution, int styleFlags)
        {
            const auto font = JuceText::font (resolution.family, 13.0f, styleFlags);
            const auto key = resolution.family + "/" + font.getTypefaceStyle();
            auto known = faces.find (key);

            if (known == faces.end())
            {
                juce::Typeface::Ptr face = font.getTypefacePtr();

                if (resolution.growth > 1.0f)
                    if (auto enlarged = JuceText::enlarged (face, font.getTypefaceStyle(), resolution.growth))
                        face = enlarged;

                known = faces.emplace (key, face).first;
            }

            return known->second;
        }

        /** The names that stand for a look-and-feel's default faces: each look-and-feel resolves
            them in its own way, so they are not fixed to a face here. */
        static bool isPlaceholder (const juce::String& family)
        {
            return family == juce::Font::getDefaultSansSerifFontName()
                || family == juce::Font::getDefaultSerifFontName()
                || family == juce::Font::getDefaultMonospacedFontName();
        }

        Resolution resolve (const juce::String& typefaceName)
        {
            // The placeholders for the look-and-feel's default faces are the look-and-feel's to resolve.
            if (juceFamilies.contains (typefaceName) || isPlaceholder (typefaceName))
                return { typefaceName };

            const auto languages = languagesNamedBy (typefaceName);

            if (languages.isEmpty())
                return { broadestFamily.isNotEmpty() ? broadestFamily : typefaceName };

            const auto resolution = bestInstalledFamily (typefaceName, languages, true);
            return resolution.family.isNotEmpty() ? resolution : Resolution { typefaceName };
        }

        /** Asks fontconfig for the faces in its order of preference for the name and languages,
            and takes the best family that JUCE can draw with, making the faces of a collection
            known to JUCE when the best family has no others. The faces the tables name fill their
            line with their em, as most faces made for Chinese, Japanese and Korean do; a face
            that leaves room above and below its em (Noto Sans CJK) has its glyphs enlarged to
            fill the line as well. */
        Resolution bestInstalledFamily (const juce::String& typefaceName, const juce::Array<int>& languages,
                                        bool withCollections)
        {
            const auto pattern = configuredPattern (typefaceName, "sans-serif", languages);

            FcResult result = FcResultNoMatch;
            FontSetPtr sorted (FcFontSort (nullptr, pattern.get(), FcFalse, nullptr, &result));

            if (sorted == nullptr)
                return {};

            auto candidates = familiesOf (*sorted, languages, withCollections);
            sortBestFirst (candidates);

            for (const auto& candidate : candidates)
            {
                if (! candidate.inFileJuceLoads && addCollections (candidate.collections))
                    juceFamilies = juce::Font::findAllTypefaceNames();

                // JUCE knows a family by one of the names fontconfig lists ("IPAGothic" beside
                // "IPAゴシック").
                for (const auto& name : candidate.names)
                    if (juceFamilies.contains (name))
                        return { name, FaceMetrics::emGrowthWithinLine (candidate.file, candidate.faceIndex) };
            }

            return {};
        }

        bool addCollections (const juce::StringArray& files)
        {
            bool anyAdded = false;

            for (const auto& file : files)
                anyAdded = collectionFaces.add (juce::File (file)) || anyAdded;

            return anyAdded;
        }

        juce::CriticalSection lock;
        CollectionFaces collectionFaces;
        juce::StringArray juceFamilies;
        juce::String broadestFamily;
        std::map<juce::String, Resolution> resolutions;
        std::map<juce::String, juce::Typeface::Ptr> faces;
    };
}

//==============================================================================
juce::String TypefaceResolver::familyFor (const juce::String& typefaceName)
{
    return Resolutions::get().familyFor (typefaceName);
}

juce::Font TypefaceResolver::font (const juce::String& typefaceName, float height, int styleFlags)
{
    return Resolutions::get().font (typefaceName, height, styleFlags);
}
