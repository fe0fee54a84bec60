#include "accessibility/AtspiConnection.h"

#include <string>

namespace
{
    constexpr uint64_t callTimeoutUs = 500 * 1000;

    // D-Bus's own default. The message thread's calls on the accessibility bus never wait for
    // their answers, so a long limit costs it nothing, while a registry slowed by a loaded
    // machine takes seconds: a call given up after half a second would leave the program off
    // the desktop, or think that no screen reader listens, for as long as it runs.
    constexpr uint64_t answerLimitUs = 25 * 1000 * 1000;

    const char* const launcherName = "org.a11y.Bus";
    const char* const launcherPath = "/org/a11y/bus";

    bool statusSays (sd_bus* session, const char* property)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int value = 0;
        const int r = sd_bus_get_property_trivial (session, launcherName, launcherPath, "org.a11y.Status",
                                                   property, &error, 'b', &value);
        sd_bus_error_free (&error);
        return r >= 0 && value != 0;
    }

    std::string accessibilityBusAddress (sd_bus* session)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        std::string address;

        if (sd_bus_call_method (session, launcherName, launcherPath, "org.a11y.Bus", "GetAddress", &error, &reply, "") >= 0)
        {
            const char* text = nullptr;

            if (sd_bus_message_read (reply, "s", &text) >= 0 && text != nullptr)
                address = text;
        }

        sd_bus_message_unref (reply);
        sd_bus_error_free (&error);
        return address;
    }
}

atspi::Bus atspi::connectWhereAccessibilityIsOn()
{
    sd_bus* raw = nullptr;

    if (sd_bus_open_user (&raw) < 0)
        return {};

    Bus session (raw);
    sd_bus_set_method_call_timeout (session.get(), callTimeoutUs);

    if (! statusSays (session.get(), "IsEnabled") && ! statusSays (session.get(), "ScreenReaderEnabled"))
        return {};

    const auto address = accessibilityBusAddress (session.get());

    if (address.empty() || sd_bus_new (&raw) < 0)
        return {};

    Bus accessibility (raw);
    sd_bus_set_method_call_timeout (accessibility.get(), callTimeoutUs);

    // The unique name is asked for here so that the connection's greeting is over before the
    // bus is handed to the message thread, which then never waits for it.
    const char* unique = nullptr;

    if (sd_bus_set_address (accessibility.get(), address.c_str()) < 0
        || sd_bus_set_bus_client (accessibility.get(), 1) < 0
        || sd_bus_start (accessibility.get()) < 0
        || sd_bus_get_unique_name (accessibility.get(), &unique) < 0
        || sd_bus_set_method_call_timeout (accessibility.get(), answerLimitUs) < 0)
        return {};

    return accessibility;
}
