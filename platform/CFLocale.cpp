#include "platform/CFLocale.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace
{
    /** The parts of a locale name: language, then script, region and any variants. */
    struct LocaleParts
    {
        std::string language, script, region;
        std::vector<std::string> variants;
    };

    bool isAsciiAlpha (const std::string& s)
    {
        return std::all_of (s.begin(), s.end(), [] (unsigned char c) { return c < 0x80 && std::isalpha (c) != 0; });
    }

    bool isAsciiDigits (const std::string& s)
    {
        return std::all_of (s.begin(), s.end(), [] (unsigned char c) { return std::isdigit (c) != 0; });
    }

    /** Only ASCII letters change: anything else is left for the ASCII conversion to refuse. */
    std::string withCase (std::string s, bool upper)
    {
        for (auto& c : s)
            if (static_cast<unsigned char> (c) < 0x80)
                c = static_cast<char> (upper ? std::toupper (static_cast<unsigned char> (c))
                                             : std::tolower (static_cast<unsigned char> (c)));

        return s;
    }

    /** Users write "zh-TW", "zh_tw", "zh-Hant" or "pt-BR" as well as the C library's "zh_TW" and
        "pt_BR": hyphens and underscores both separate the parts, and a part is told by its form
        (as in BCP 47): four letters are a script, two letters or three digits a region. A name
        that does not begin with its language has none. */
    LocaleParts partsOf (const std::string& name)
    {
        auto hyphenated = name;
        std::replace (hyphenated.begin(), hyphenated.end(), '_', '-');
        std::istringstream in (hyphenated);

        LocaleParts parts;
        std::string part;
        std::getline (in, part, '-');
        parts.language = withCase (part, false);

        while (std::getline (in, part, '-'))
        {
            if (part.empty())
                continue;

            if (parts.script.empty() && parts.region.empty() && part.size() == 4 && isAsciiAlpha (part))
                parts.script = withCase (part.substr (0, 1), true) + withCase (part.substr (1), false);
            else if (parts.region.empty() && ((part.size() == 2 && isAsciiAlpha (part)) || (part.size() == 3 && isAsciiDigits (part))))
                parts.region = withCase (part, true);
            else
                parts.variants.push_back (part);
        }

        return parts;
    }

    /** Chinese is written in one of two scripts, which the region decides where no script is named. */
    std::string chineseScriptOf (const std::string& region)
    {
        for (auto* simplified : { "CN", "SG" })
            if (region == simplified)
                return "Hans";

        for (auto* traditional : { "TW", "HK", "MO" })
            if (region == traditional)
                return "Hant";

        return {};
    }

    std::string canonicalFormOf (const LocaleParts& parts)
    {
        auto script = parts.script;

        if (parts.language == "zh" && script.empty())
            script = chineseScriptOf (parts.region);

        auto identifier = parts.language;

        if (! script.empty())
            identifier += "-" + script;

        if (! parts.region.empty())
            identifier += "_" + parts.region;

        for (auto& variant : parts.variants)
            identifier += "_" + variant;

        return identifier;
    }
}

CFStringRef CFLocaleCreateCanonicalLocaleIdentifierFromString (CFAllocatorRef allocator, CFStringRef localeIdentifier)
{
    auto* s = cf::objectOfType<cf::String> (localeIdentifier, cf::stringTypeId);

    if (s == nullptr)
        return nullptr;

    // language[_territory][.codeset][@modifier]
    auto name = s->utf8.substr (0, s->utf8.find_first_of (".@"));

    if (name == "C" || name == "POSIX")
        return nullptr;

    const auto parts = partsOf (name);

    if (parts.language.empty())
        return nullptr;

    return CFStringCreateWithCString (allocator, canonicalFormOf (parts).c_str(), kCFStringEncodingUTF8);
}
