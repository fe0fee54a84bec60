#include "platform/SleepInhibitor.h"
#include "platform/SdBusHandles.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    // Sleep in every form and power-off or reboot wait, rather than only being delayed, until
    // the lock goes (man org.freedesktop.login1).
    constexpr const char* what = "sleep:shutdown:idle";
    constexpr const char* mode = "block";

    // D-Bus's own default for a call. logind answers only once polkit has, and polkitd may first
    // have to start: seconds on a slow machine, never this long unless something hangs.
    constexpr std::chrono::microseconds answerLimit = std::chrono::seconds (25);

    using Bus = sd_bus_handles::Bus;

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
        outcome.answered = true;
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

    /** sd-bus's next deadline as a poll() time-out in milliseconds; -1 when it has none. */
    int msUntilDeadline (sd_bus* bus)
    {
        uint64_t deadlineUs = 0;

        if (sd_bus_get_timeout (bus, &deadlineUs) < 0 || deadlineUs == UINT64_MAX)
            return -1;

        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);
        const uint64_t nowUs = (uint64_t) now.tv_sec * 1000000u + (uint64_t) now.tv_nsec / 1000u;

        return deadlineUs <= nowUs ? 0 : (int) ((deadlineUs - nowUs + 999u) / 1000u);
    }

    /** Asks logind and waits for its answer, or until cancelFd becomes readable: then the
        outcome is unanswered, and the connection, with any answer still on its way, is dropped. */
    Outcome askLogind (const std::string& who, const std::string& why, int cancelFd)
    {
        sd_bus* opened = nullptr;

        if (const int r = sd_bus_open_system (&opened); r < 0)
            return failed ("connect to the system bus", r);

        // Declared before the bus, which holds the reply handler that writes to it.
        Outcome outcome;
        const Bus bus (opened);
        sd_bus_set_method_call_timeout (bus.get(), (uint64_t) answerLimit.count());

        if (const int r = sd_bus_call_method_async (bus.get(), nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                    "org.freedesktop.login1.Manager", "Inhibit", takeAnswer, &outcome,
                                                    "ssss", what, who.c_str(), why.c_str(), mode);
            r < 0)
            return failed ("send Inhibit", r);

        // sd-bus's own wait has no way to be cut short: poll its descriptor beside ours.
        for (;;)
        {
            const int processed = sd_bus_process (bus.get(), nullptr);

            if (processed < 0)
                return failed ("talk to the system bus", processed);

            if (outcome.answered)
                return outcome;

            if (processed > 0)
                continue;

            const int events = sd_bus_get_events (bus.get());

            if (events < 0)
                return failed ("talk to the system bus", events);

            pollfd watched[] { { sd_bus_get_fd (bus.get()), (short) events, 0 }, { cancelFd, POLLIN, 0 } };

            // A signal for another part of the program (a quit request) only interrupts the poll.
            if (poll (watched, 2, msUntilDeadline (bus.get())) < 0 && errno != EINTR)
                return failed ("wait for logind", -errno);

            if (watched[1].revents != 0)
                return {};
        }
    }
}

//==============================================================================
SleepInhibitor::SleepInhibitor (std::string who, std::string why, std::function<void()> answered)
    : who (std::move (who)),
      why (std::move (why)),
      onAnswered (std::move (answered)),
      cancelFd (eventfd (0, EFD_CLOEXEC))
{
    if (cancelFd < 0)
    {
        answerIn = true;
        failure = std::string ("make the request's stop: ") + std::strerror (errno);
        return;
    }

    request = std::thread ([this] { ask(); });
}

SleepInhibitor::~SleepInhibitor()
{
    const uint64_t one = 1;

    if (cancelFd >= 0)
        (void) write (cancelFd, &one, sizeof (one));

    if (request.joinable())
        request.join();

    if (lockFd >= 0)
        close (lockFd);

    if (cancelFd >= 0)
        close (cancelFd);
}

void SleepInhibitor::hold()
{
    {
        const std::lock_guard<std::mutex> guard (stateLock);
        wanted = true;

        if (! grantLetGo)
            return;

        grantLetGo = false;
    }

    // The request that let go of its grant has ended with it: polkit, started for it, now
    // answers the second one at once.
    request.join();
    request = std::thread ([this] { ask(); });
}

bool SleepInhibitor::hasAnswered() const
{
    const std::lock_guard<std::mutex> guard (stateLock);
    return answerIn;
}

bool SleepInhibitor::isHeld() const
{
    const std::lock_guard<std::mutex> guard (stateLock);
    return lockFd >= 0;
}

bool SleepInhibitor::settle()
{
    std::string reason;

    {
        const std::lock_guard<std::mutex> guard (stateLock);

        if (lockFd >= 0 || settled)
            return lockFd >= 0;

        settled = true;
        reason = answerIn ? failure : "no answer from logind yet";
    }

    std::fprintf (stderr, "Cannot hold off sleep and shutdown (%s): the update goes on without it\n", reason.c_str());
    return false;
}

void SleepInhibitor::ask()
{
    ::pthread_setname_np (::pthread_self(), "logind lock");

    const auto outcome = askLogind (who, why, cancelFd);

    if (! outcome.answered)
        return;

    {
        const std::lock_guard<std::mutex> guard (stateLock);

        // Until the lock is needed, holding it would only keep the machine from sleeping while
        // nothing is written: the grant has done its work, polkit is running.
        if (! wanted && outcome.lockFd >= 0)
        {
            close (outcome.lockFd);
            grantLetGo = true;
            return;
        }

        answerIn = true;
        lockFd = outcome.lockFd;
        failure = outcome.failure;
    }

    if (onAnswered)
        onAnswered();
}
