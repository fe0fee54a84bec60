/*
 * Answers only the "AppleLanguages" preference. The helpers turn the environment into a list of
 * raw locale names, and the exported function wraps each name as a string in a new array.
 */
#include "platform/CFPreferences.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    std::string environment (const char* name)
    {
        const char* value = std::getenv (name);
        // An unset variable and an empty one are treated alike, so an empty LC_ALL falls through
        // to LC_MESSAGES.
        return value != nullptr ? value : "";
    }

    /** The message locale as the C library would take it from the environment. */
    std::string messageLocale()
    {
        for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            auto value = environment (name);

            if (! value.empty())
                return value;
        }

        return "C";
    }

    /** "C", "POSIX" and "C.UTF-8" name no language. */
    bool isPlainCLocale (const std::string& locale)
    {
        // rfind with position 0 is a prefix test: "C.UTF-8" matches, while "ca_ES" does not.
        return locale == "POSIX" || locale == "C" || locale.rfind ("C.", 0) == 0;
    }

    std::vector<std::string> splitAtColons (const std::string& text)
    {
        std::vector<std::string> parts;
        std::string::size_type start = 0;

        for (;;)
        {
            const auto colon = text.find (':', start);
            // With no colon left, colon is npos and substr takes the rest. "a::b" gives "a", ""
            // and "b", and an empty text gives one empty part; the caller drops the empty parts.
            parts.push_back (text.substr (start, colon - start));

            if (colon == std::string::npos)
                return parts;

            start = colon + 1;
        }
    }

    std::vector<std::string> preferredLanguages()
    {
        const auto locale = messageLocale();
        std::vector<std::string> entries;

        if (isPlainCLocale (locale))
            return entries;

        for (auto& part : splitAtColons (environment ("LANGUAGE")))
            if (! part.empty() && ! isPlainCLocale (part))
                entries.push_back (part);

        // The locale is added last even when LANGUAGE already named it, so the same name can
        // appear twice.
        entries.push_back (locale);
        return entries;
    }
}

CFPropertyListRef CFPreferencesCopyAppValue (CFStringRef key, CFStringRef)
{
    auto* wanted = cf::objectOfType<cf::String> (key, cf::stringTypeId);

    if (wanted == nullptr || wanted->utf8 != "AppleLanguages")
        return nullptr;

    auto* languages = CFArrayCreateMutable (kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);

    for (auto& entry : preferredLanguages())
    {
        // An entry that is not valid text for a string is left out, as the system would.
        if (auto* s = CFStringCreateWithCString (kCFAllocatorDefault, entry.c_str(), kCFStringEncodingUTF8))
        {
            CFArrayAppendValue (languages, s);
            // The array holds its own reference through kCFTypeArrayCallBacks, so ours is dropped
            // here.
            CFRelease (s);
        }
    }

    return languages;
}
