#pragma once

#include <juce_core/juce_core.h>

#include <systemd/sd-bus.h>

#include <string>

namespace atspi
{
    /** One event, as screen readers receive them: org.a11y.atspi.Event.<kind>.<member> from the
        object at path, with (detail, detail1, detail2, any data, {}); appendData appends the
        variant. What cannot be sent is dropped: a screen reader misses one event, the program
        goes on. */
    template <typename AppendData>
    void signal (sd_bus* bus, const std::string& path, const char* kind, const char* member, const char* detail,
                 int detail1, int detail2, AppendData&& appendData)
    {
        sd_bus_message* m = nullptr;
        const auto interface = std::string ("org.a11y.atspi.Event.") + kind;

        if (sd_bus_message_new_signal (bus, &m, path.c_str(), interface.c_str(), member) < 0)
            return;

        sd_bus_message_append (m, "sii", detail, detail1, detail2);
        appendData (m);
        sd_bus_message_append (m, "a{sv}", 0);
        sd_bus_send (bus, m, nullptr);
        sd_bus_message_unref (m);
    }

    inline auto noData()
    {
        return [] (sd_bus_message* m) { sd_bus_message_append (m, "v", "i", 0); };
    }

    inline auto textData (const juce::String& s)
    {
        return [s] (sd_bus_message* m) { sd_bus_message_append (m, "v", "s", s.toRawUTF8()); };
    }

    inline auto numberData (double v)
    {
        return [v] (sd_bus_message* m) { sd_bus_message_append (m, "v", "d", v); };
    }

    /** An object of the program's, as the bus names it: its owner's name and its path. */
    inline auto objectData (const std::string& busName, const std::string& path)
    {
        return [busName, path] (sd_bus_message* m) { sd_bus_message_append (m, "v", "(so)", busName.c_str(), path.c_str()); };
    }
}
