#include "platform/SleepInhibitor.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    // Sleep in every form and power-off or reboot wait, rather than only being delayed, until
    // the lock goes (man org.freedesktop.login1).
    constexpr const char* what = "sleep:shutdown:idle";
    constexpr const char* mode = "block";

    struct BusCloser
    {
        void operator() (sd_bus* bus) const noexcept { sd_bus_close_unref (bus); }
    };

    using Bus = std::unique_ptr<sd_bus, BusCloser>;

    /** What came of the request: the lock's descriptor, or what failed. */
    struct Outcome
    {
        bool answered = false;
        int lockFd = -1;
        std::string failure;
    };

    Outcome failed (const char* operation, int negativeErrno)
    {
        Outcome outcome;
        outcome.failure = std::string (operation) + ": " + std::strerror (-negativeErrno);
        return outcome;
    }

    int takeAnswer (sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        auto& outcome = *static_cast<Outcome*> (userdata);
        outcome.answered = true;

        if (const auto* error = sd_bus_message_get_error (reply))
        {
            outcome.failure = std::string ("Inhibit: ") + (error->message != nullptr ? error->message : error->name);
            return 0;
        }

        int fd = -1;

        if (const int r = sd_bus_message_read (reply, "h", &fd); r < 0)
        {
            outcome.failure = std::string ("read logind's answer: ") + std::strerror (-r);
            return 0;
        }

        // The answer owns its descriptor and closes it when it goes: the lock needs one of its own.
        outcome.lockFd = fcntl (fd, F_DUPFD_CLOEXEC, 3);

        if (outcome.lockFd < 0)
            outcome.failure = std::string ("keep the lock's descriptor: ") + std::strerror (errno);

        return 0;
    }

    Outcome askLogind (const std::string& who, const std::string& why, std::chrono::milliseconds timeout)
    {
        // sd-bus's blocking call first waits for the connection to be set up, with no time limit
        // of its own: so the call is made asynchronously, and the whole wait is bounded here.
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        sd_bus* opened = nullptr;

        if (const int r = sd_bus_open_system (&opened); r < 0)
            return failed ("connect to the system bus", r);

        // Declared before the bus, which holds the reply handler that writes to it.
        Outcome outcome;
        const Bus bus (opened);
        sd_bus_set_method_call_timeout (bus.get(), (uint64_t) std::chrono::microseconds (timeout).count());

        if (const int r = sd_bus_call_method_async (bus.get(), nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                    "org.freedesktop.login1.Manager", "Inhibit", takeAnswer, &outcome,
                                                    "ssss", what, who.c_str(), why.c_str(), mode); r < 0)
            return failed ("send Inhibit", r);

        while (! outcome.answered)
        {
            const int processed = sd_bus_process (bus.get(), nullptr);

            if (processed < 0)
                return failed ("talk to the system bus", processed);

            if (outcome.answered)
                break;

            const auto left = std::chrono::duration_cast<std::chrono::microseconds> (deadline - std::chrono::steady_clock::now());

            if (left.count() <= 0)
            {
                outcome.failure = "no answer from logind within " + std::to_string (timeout.count()) + " ms";
                break;
            }

            // A signal for another part of the program (a quit request) cuts the wait short; the
            // deadline still holds.
            if (processed == 0)
                if (const int r = sd_bus_wait (bus.get(), (uint64_t) left.count()); r < 0 && r != -EINTR)
                    return failed ("wait for logind", r);
        }

        return outcome;
    }
}

//==============================================================================
SleepInhibitor::SleepInhibitor (const std::string& who, const std::string& why, std::chrono::milliseconds timeout)
{
    const auto outcome = askLogind (who, why, timeout);
    m_lockFd = outcome.lockFd;

    if (! isHeld())
        std::fprintf (stderr, "Cannot hold off sleep and shutdown (%s): the update goes on without it\n", outcome.failure.c_str());
}

SleepInhibitor::~SleepInhibitor()
{
    if (isHeld())
        close (m_lockFd);
}
