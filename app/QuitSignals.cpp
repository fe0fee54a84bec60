/*
 * Routes SIGINT, SIGTERM and SIGHUP through a non-blocking pipe: the handler writes one byte, and
 * the watch on the read end drains it and calls the quit callback. The destructor undoes the
 * set-up in reverse order.
 */
#include "app/QuitSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    const int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

    // A signal handler may do almost nothing: it writes one byte into a pipe whose other end the
    // message thread watches.
    int wakePipe[2] = { -1, -1 };

    void onSignal (int)
    {
        const char byte = 1;
        const auto written = ::write (wakePipe[1], &byte, 1);
        (void) written;
    }

    void setHandler (void (*handler) (int))
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;

        for (int sig : handledSignals)
            sigaction (sig, &action, nullptr);
    }
}

QuitSignals::QuitSignals (std::function<void()> onQuitRequest)
    : onQuit (std::move (onQuitRequest))
{
    // Without a pipe no handler is installed, the signals keep their defaults, and the destructor
    // returns at once.
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    wakeWatch.emplace (wakePipe[0], [this] {
        char drained[16];

        // Drains all waiting bytes, since several signals may come before the watch runs.
        while (::read (wakePipe[0], drained, sizeof (drained)) > 0)
        {
        }

        onQuit();
    });

    setHandler (onSignal);
}

QuitSignals::~QuitSignals()
{
    if (wakePipe[0] < 0)
        return;

    setHandler (SIG_DFL);
    wakeWatch.reset();
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}
