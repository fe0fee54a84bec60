/*
 * Chooses and serves the program's language. createInstance builds the loader, whose constructor
 * fills the typeface and language-name arrays. It then asks chkLocale for a language from the
 * AppleLanguages preference and loads that language's texts. setLocale reloads the texts for
 * another language. The getters return references into member arrays, falling back to an empty
 * member string for values out of range. Locale matching walks the preference list in order and
 * takes the first entry whose canonical identifier starts with a supported language code.
 */
#include "text/Loader.h"

#include "text/StrRes.h"

#include "platform/CoreFoundation.h"

// Null until createInstance runs and again after releaseInstance; getInstance builds a new one on
// demand.
TxtLoader* TxtLoader::m_pinstance = nullptr;

namespace
{
    /** The language whose code begins the locale identifier, or -1. */
    int languageOfIdentifier (const char* identifier)
    {
        const juce::String id (identifier);

        // Tests the languages in enumeration order and returns the first prefix match,
        // case-insensitively. Where one code is a prefix of another, the earlier language wins.
        for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
            if (id.startsWithIgnoreCase (plangList[lang]))
                return lang;

        return -1;
    }

    /** The language of one entry of the preference, or -1 when it names none that we offer. */
    int languageOfEntry (CFTypeRef entry)
    {
        // The preference array can hold any property-list type, so anything that is not a string
        // counts as no language instead of being cast.
        if (entry == nullptr || CFGetTypeID (entry) != CFStringGetTypeID())
            return -1;

        // The identifier is canonicalised first, so the prefix test sees one spelling of it.
        auto identifier = CFLocaleCreateCanonicalLocaleIdentifierFromString (kCFAllocatorDefault, static_cast<CFStringRef> (entry));

        if (identifier == nullptr)
            return -1;

        // An identifier of 16 bytes or more, terminator included, fails to convert. That entry
        // then counts as no language.
        char ascii[16];
        const bool converted = CFStringGetCString (identifier, ascii, sizeof (ascii), kCFStringEncodingASCII);
        // The identifier was created by this function and is released here whether or not the
        // conversion worked.
        CFRelease (identifier);

        return converted ? languageOfIdentifier (ascii) : -1;
    }
}

//==============================================================================
void TxtLoader::createInstance()
{
    // Later calls return at once, so only the first one chooses the language.
    if (m_pinstance != nullptr)
        return;

    // Registered before the locale check, so that nothing can create a second one meanwhile.
    m_pinstance = new TxtLoader();

    const int lang = m_pinstance->chkLocale();

    // Only a value up to LANG_JA is stored and loaded. Otherwise m_langId keeps the LANG_MAX set
    // by the constructor and no texts are loaded.
    if (lang <= LANG_JA)
    {
        m_pinstance->m_langId = lang;
        m_pinstance->Load (FLG_STRING);
    }
}

TxtLoader* TxtLoader::getInstance()
{
    createInstance();
    return m_pinstance;
}

void TxtLoader::releaseInstance()
{
    // Deleting null does nothing, so releasing twice is harmless.
    delete m_pinstance;
    m_pinstance = nullptr;
}

//==============================================================================
TxtLoader::TxtLoader()
    : m_langId (LANG_MAX)
{
    // Every language starts unavailable; chkLocale later marks them all available.
    for (auto& avail : m_langAvail)
        avail = false;

    // Only the DEFAULT_FONT_MAC names are loaded here; the other table replaces them only on an
    // explicit Load (FLG_FONT_WIN).
    Load (FLG_FONT_MAC);
    Load (FLG_LANG_SELECTION);
}

TxtLoader::~TxtLoader() = default;

//==============================================================================
int TxtLoader::chkLocale()
{
    for (auto& avail : m_langAvail)
        avail = true;

    // Returns a copy owned by this function, which is released at the end whatever its type.
    auto value = CFPreferencesCopyAppValue (CFSTR ("AppleLanguages"), kCFPreferencesCurrentApplication);

    if (value == nullptr)
        return LANG_EN;

    int result = LANG_EN;

    // A value that is not an array leaves the result at English but still reaches the release
    // below.
    if (CFGetTypeID (value) == CFArrayGetTypeID())
    {
        auto languages = static_cast<CFArrayRef> (value);

        // Entries come in the user's order of preference, so the first supported one wins. For
        // example, an unsupported language followed by French yields French.
        for (CFIndex i = 0; i < CFArrayGetCount (languages); ++i)
        {
            const int lang = languageOfEntry (CFArrayGetValueAtIndex (languages, i));

            if (lang >= 0)
            {
                result = lang;
                break;
            }
        }
    }

    CFRelease (value);
    return result;
}

void TxtLoader::setLocale (LangIdTable_t lang)
{
    if (! isLanguage (lang))
        return;

    m_langId = lang;
    Load (FLG_STRING);
}

void TxtLoader::Load (FlgTable_t flag)
{
    switch (flag)
    {
        case FLG_FONT_WIN:
            for (int i = 0; i < LANG_MAX; ++i)
                m_font[i] = StrRes::DEFAULT_FONT_WIN[i];
            break;

        case FLG_FONT_MAC:
            for (int i = 0; i < LANG_MAX; ++i)
                m_font[i] = StrRes::DEFAULT_FONT_MAC[i];
            break;

        case FLG_LANG_SELECTION:
            for (int i = 0; i < LANG_MAX; ++i)
                m_langName[i] = StrRes::LANGUAGE_SELECTION[i];
            break;

        case FLG_STRING:
            // Without this check, a loader whose language is still LANG_MAX would index past the
            // tables. In that case m_str keeps its earlier content, which is empty at first.
            if (isLanguage (m_langId))
                for (int k = 0; k < STRID_MAX; ++k)
                    m_str[k] = StrRes::textTables[k].entries[m_langId];
            break;

        default:
            break;
    }
}

//==============================================================================
const juce::String& TxtLoader::getFont()
{
    // The cast keeps LANG_MAX as it is, so before any language is chosen this returns the empty
    // m_nullStr.
    return getFont (static_cast<LangIdTable_t> (m_langId));
}

const juce::String& TxtLoader::getFont (LangIdTable_t lang)
{
    return isLanguage (lang) ? m_font[lang] : m_nullStr;
}

const juce::String& TxtLoader::getLang (LangIdTable_t lang)
{
    return isLanguage (lang) ? m_langName[lang] : m_nullStr;
}

const juce::String& TxtLoader::getString (StrIdTable_t id)
{
    // Ids outside STRID_NULL_STR to STRID_MAX get the empty m_nullStr rather than an out-of-range
    // slot.
    return id >= STRID_NULL_STR && id < STRID_MAX ? m_str[id] : m_nullStr;
}
