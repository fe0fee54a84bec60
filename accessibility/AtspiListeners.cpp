/*
 * Tracks which events screen readers have registered with the AT-SPI registry. The constructor
 * matches the registry's registered and deregistered signals and asks once; each of those signals
 * asks GetRegisteredEvents again. Each answer replaces the stored events and calls onChange, and
 * wantAnnouncements checks whether any stored event covers an announcement. The destructor
 * releases the pending call and both matches.
 */
#include "accessibility/AtspiListeners.h"

#include <algorithm>
#include <cctype>

namespace
{
    const char* const registryName = "org.a11y.atspi.Registry";
    const char* const registryPath = "/org/a11y/atspi/registry";

    bool sameWord (const std::string& a, const char* b)
    {
        // The four-iterator std::equal also compares lengths, so the words must match whole,
        // ignoring case: "object" does not match "objects".
        return std::equal (a.begin(), a.end(), b, b + std::char_traits<char>::length (b),
                           [] (char x, char y) { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
    }
}

atspi::Listeners::Listeners (sd_bus* busToFollow, std::function<void()> onListenersChange)
    : bus (busToFollow), onChange (std::move (onListenersChange))
{
    sd_bus_match_signal_async (bus, &registered, nullptr, registryPath, registryName, "EventListenerRegistered",
                               onListenersChanged, nullptr, this);
    sd_bus_match_signal_async (bus, &deregistered, nullptr, registryPath, registryName, "EventListenerDeregistered",
                               onListenersChanged, nullptr, this);
    ask();
}

atspi::Listeners::~Listeners()
{
    sd_bus_slot_unref (pending);
    sd_bus_slot_unref (deregistered);
    sd_bus_slot_unref (registered);
}

void atspi::Listeners::ask()
{
    // A newer answer replaces the one still awaited.
    pending = sd_bus_slot_unref (pending);
    sd_bus_call_method_async (bus, &pending, registryName, registryPath, registryName, "GetRegisteredEvents", onAnswer, this, "");
}

bool atspi::Listeners::wantAnnouncements() const
{
    return std::any_of (events.begin(), events.end(), coversAnnouncement);
}

bool atspi::Listeners::coversAnnouncement (const std::string& registered)
{
    // "Kind:Event:Detail", each part empty for all of it.
    const auto kindEnd = registered.find (':');
    const auto kind = registered.substr (0, kindEnd);
    // For "object:announcement:" the event is "announcement"; for "object:" or plain "object" it
    // stays empty, which covers every object event.
    const auto event = kindEnd == std::string::npos ? std::string() : registered.substr (kindEnd + 1, registered.find (':', kindEnd + 1) - kindEnd - 1);

    return kind.empty() || (sameWord (kind, "object") && (event.empty() || sameWord (event, "announcement")));
}

int atspi::Listeners::onListenersChanged (sd_bus_message*, void* listeners, sd_bus_error*)
{
    static_cast<Listeners*> (listeners)->ask();
    // Returning 0 leaves the signal to any other matches on this bus.
    return 0;
}

int atspi::Listeners::onAnswer (sd_bus_message* reply, void* toListeners, sd_bus_error*)
{
    auto& listeners = *static_cast<Listeners*> (toListeners);
    // This call's slot is released and cleared first, so a later ask() does not release it again.
    listeners.pending = sd_bus_slot_unref (listeners.pending);

    // An error answer (no registry yet) leaves nobody listening.
    std::vector<std::string> events;

    if (! sd_bus_message_is_method_error (reply, nullptr) && sd_bus_message_enter_container (reply, 'a', "(ss)") >= 0)
    {
        const char* listener = nullptr;
        const char* event = nullptr;

        // Each entry pairs a listener's bus name with its event string; only the event is kept.
        while (sd_bus_message_read (reply, "(ss)", &listener, &event) > 0)
            events.emplace_back (event);
    }

    listeners.events = std::move (events);
    // Called after every answer, errors included, whether or not the events differ.
    listeners.onChange();
    return 1;
}
