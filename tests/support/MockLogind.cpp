/*
 * Runs python-dbusmock's logind template as a child process on a PrivateSystemBus, and talks to it
 * over a fresh sd-bus connection per call. The constructor starts bus then mock, and running is
 * true only once logind's name has an owner. answerInhibit and inhibitRequests call the mock's own
 * interface; inhibitors and waitUntilNoneHeld go through listInhibitors and ListInhibitors.
 * Failures become googletest failures, except in waitUntilNoneHeld, which keeps polling.
 */
#include "tests/support/MockLogind.h"

#include <cstring>

namespace
{
    constexpr int startTimeoutMs = 20000;
    constexpr const char* logind = "org.freedesktop.login1";
}

MockLogind::MockLogind()
{
    // Debian's own interpreter, which has the mock among its packages, whatever else the PATH
    // offers; the template beside this file, which answers Inhibit as the test tells it.
    const auto logindTemplate = juce::File (__FILE__).getSiblingFile ("logind_answering_as_told.py");
    // The template file's path is found from this source file's own path.
    const juce::StringArray command { "/usr/bin/python3", "-m", "dbusmock", "--system", "--template", logindTemplate.getFullPathName() };

    // Short-circuits: the mock starts only if the bus runs, and the wait happens only if the mock
    // started. The bus member is built before this body, so the child inherits
    // DBUS_SYSTEM_BUS_ADDRESS pointing at it.
    running = bus.isRunning() && mock.start (command, 0)
           && pollUntil ([] { return PrivateSystemBus::hasOwner (logind); }, startTimeoutMs);
}

MockLogind::~MockLogind()
{
    if (mock.isRunning())
    {
        // Killed, then waited for within the same bound used for starting.
        mock.kill();
        mock.waitForProcessToFinish (startTimeoutMs);
    }
}

void MockLogind::answerInhibit (std::chrono::milliseconds delay, const std::string& refusal) const
{
    // A connection of its own, closed when it goes out of scope at return.
    const auto bus = PrivateSystemBus::connect();
    ASSERT_NE (bus, nullptr) << "no connection to the bus";

    sd_bus_error error = SD_BUS_ERROR_NULL;
    // "us": the delay as a uint32 count of milliseconds, and the refusal name, empty for a grant.
    const int r = sd_bus_call_method (bus.get(), logind, "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                                      "SetInhibitAnswer", &error, nullptr, "us", (uint32_t) delay.count(), refusal.c_str());
    // r is a negative errno on failure; the D-Bus error message is preferred when there is one.
    EXPECT_GE (r, 0) << "SetInhibitAnswer: " << (error.message != nullptr ? error.message : std::strerror (-r));
    sd_bus_error_free (&error);
}

unsigned MockLogind::inhibitRequests() const
{
    const auto bus = PrivateSystemBus::connect();

    if (bus == nullptr)
    {
        ADD_FAILURE() << "no connection to the bus";
        return 0;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    uint32_t count = 0;

    int r = sd_bus_call_method (bus.get(), logind, "/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "InhibitRequests",
                                &error, &reply, "");

    if (r >= 0)
        r = sd_bus_message_read (reply, "u", &count);

    EXPECT_GE (r, 0) << "InhibitRequests: " << (error.message != nullptr ? error.message : std::strerror (-r));
    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);
    // count stays 0 when the call or the read failed.
    return count;
}

std::vector<MockLogind::Inhibitor> MockLogind::inhibitors() const
{
    std::string failure;
    auto listed = listInhibitors (failure);

    if (! listed)
    {
        ADD_FAILURE() << "ListInhibitors: " << failure;
        return {};
    }

    return *listed;
}

bool MockLogind::waitUntilNoneHeld (int timeoutMs) const
{
    std::string failure;

    // The failure text is discarded; a failed listing counts as not empty, so polling goes on
    // until the timeout.
    return pollUntil ([&] {
        const auto listed = listInhibitors (failure);
        return listed && listed->empty();
    },
                      timeoutMs);
}

std::optional<std::vector<MockLogind::Inhibitor>> MockLogind::listInhibitors (std::string& failure) const
{
    const auto bus = PrivateSystemBus::connect();

    if (bus == nullptr)
    {
        failure = "no connection to the bus";
        return std::nullopt;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::vector<Inhibitor> listed;

    int r = sd_bus_call_method (bus.get(), logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                "ListInhibitors", &error, &reply, "");

    if (r >= 0)
        r = sd_bus_message_enter_container (reply, 'a', "(ssssuu)");

    const char *what, *who, *why, *mode;
    uint32_t uid, pid;

    // Each struct is what, who, why, mode, uid, pid; uid and pid are read to move past them and
    // not kept. The strings point into reply and are copied into Inhibitor before it is
    // unreferenced.
    while (r > 0 && (r = sd_bus_message_read (reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid)) > 0)
        listed.push_back ({ what, who, why, mode });

    if (r < 0)
        failure = error.message != nullptr ? error.message : std::strerror (-r);

    sd_bus_message_unref (reply);
    sd_bus_error_free (&error);

    // Both error and reply are freed before this return.
    if (r < 0)
        return std::nullopt;

    return listed;
}
