// Starts a program on the X display and prints, as a number of seconds on a line of its own, how
// long it took until the program's window was on the screen: until a top-level window with the
// given title had been exposed, which is the server asking the program to paint it. Then it
// waits for the program and exits with its status:
//
//   first-paint TITLE PROGRAM [ARGS...]
//
// Until the window is there it takes the window manager's part, so the display must have none
// (the bare X server of a benchmark has none). Every top-level window is then mapped by this
// tool on the program's request, after the tool has asked for the expose events of the window
// and of the windows inside it: none can come before it listens, as it could if the program
// mapped its window itself. The title is
// looked at when the window is mapped and whenever it changes, since a program may name its
// window only after showing it. The program writes to this tool's standard error; its standard
// output carries the figure alone.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr auto patience = std::chrono::seconds (60);
    constexpr int pollSliceMs = 100;

    bool managerRefused = false;

    /** A window may go between its map request and this tool's look at it; the only error that
        matters is the one that says another client manages the windows already. */
    int noteError (Display*, XErrorEvent* error)
    {
        if (error->error_code == BadAccess)
            managerRefused = true;

        return 0;
    }

    std::string titleOf (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &remaining, &data)
                != Success
            || data == nullptr)
            return {};

        const std::string title (reinterpret_cast<const char*> (data), format == 8 ? count : 0);
        XFree (data);
        return title;
    }

    struct TopLevel
    {
        bool exposed = false, titled = false;
    };

    /** The windows the program has shown, and every window watched, by the one it belongs to. */
    struct Watched
    {
        std::map<Window, TopLevel> topLevels;
        std::map<Window, Window> topLevelOf;
    };

    /** Listens for the expose events of a window about to be shown and of the windows already
        inside it: a program may paint its window through windows of its own within, and the
        window itself is then never exposed. */
    void watch (Display* display, Window window, Window topLevel, Watched& watched)
    {
        XSelectInput (display, window, window == topLevel ? ExposureMask | PropertyChangeMask : ExposureMask);
        watched.topLevelOf[window] = topLevel;

        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
            watch (display, children[i], topLevel, watched);

        if (children != nullptr)
            XFree (children);
    }

    /** Starts the program with this tool's standard error as its standard output too. */
    pid_t start (char* argv[])
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, STDERR_FILENO, STDOUT_FILENO);

        pid_t program = 0;
        const int failed = posix_spawnp (&program, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);
        return failed == 0 ? program : -1;
    }

    int exitStatusOf (pid_t program)
    {
        int status = 0;

        if (waitpid (program, &status, 0) != program)
            return 1;

        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    /** Whether the program has ended; it is left to be waited for. */
    bool hasEnded (pid_t program)
    {
        siginfo_t info {};
        return waitid (P_PID, (id_t) program, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    }

    /** Waits for the next event while the program runs and time is left; false otherwise. */
    bool nextEvent (Display* display, pid_t program, Clock::time_point deadline, XEvent& event)
    {
        while (XPending (display) == 0)
        {
            if (Clock::now() > deadline || hasEnded (program))
                return false;

            pollfd p { ConnectionNumber (display), POLLIN, 0 };
            poll (&p, 1, pollSliceMs);
        }

        XNextEvent (display, &event);
        return true;
    }

    /** Maps the windows that the program asks for and passes on its changes to them, until one
        titled so has been exposed; the seconds since started, or a negative number if the program
        ended first or took too long. */
    double secondsToWindow (Display* display, pid_t program, const std::string& title, Clock::time_point started)
    {
        Watched watched;
        XEvent event;

        while (nextEvent (display, program, started + patience, event))
        {
            const auto owner = watched.topLevelOf.find (event.xany.window);
            TopLevel* shown = owner != watched.topLevelOf.end() ? &watched.topLevels[owner->second] : nullptr;

            switch (event.type)
            {
                case MapRequest:
                {
                    const auto window = event.xmaprequest.window;
                    watch (display, window, window, watched);
                    watched.topLevels[window].titled = titleOf (display, window) == title;
                    XMapWindow (display, window);
                    break;
                }

                case ConfigureRequest:
                {
                    const auto& request = event.xconfigurerequest;
                    XWindowChanges changes { request.x, request.y, request.width, request.height,
                                             request.border_width, request.above, request.detail };
                    XConfigureWindow (display, request.window, (unsigned int) request.value_mask, &changes);
                    break;
                }

                case Expose:
                    if (shown != nullptr)
                        shown->exposed = true;
                    break;

                case PropertyNotify:
                    if (shown != nullptr && event.xproperty.atom == XA_WM_NAME)
                        shown->titled = titleOf (display, owner->second) == title;
                    break;

                default:
                    break;
            }

            if (shown != nullptr && shown->exposed && shown->titled)
                return std::chrono::duration<double> (Clock::now() - started).count();
        }

        return -1;
    }
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: first-paint TITLE PROGRAM [ARGS...]\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "first-paint: cannot open the display\n");
        return 2;
    }

    XSetErrorHandler (noteError);
    const auto root = DefaultRootWindow (display);
    XSelectInput (display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (display, False);

    if (managerRefused)
    {
        std::fprintf (stderr, "first-paint: a window manager runs on this display; it needs one without\n");
        return 2;
    }

    const auto started = Clock::now();
    const pid_t program = start (argv + 2);

    if (program < 0)
    {
        std::fprintf (stderr, "first-paint: cannot start %s\n", argv[2]);
        return 2;
    }

    const double seconds = secondsToWindow (display, program, argv[1], started);

    // The program keeps running on a display without a window manager, as it would have alone.
    XSelectInput (display, root, NoEventMask);
    XCloseDisplay (display);

    if (seconds < 0)
    {
        if (hasEnded (program))
            std::fprintf (stderr, "first-paint: %s ended before it showed a window titled \"%s\"\n", argv[2], argv[1]);
        else
            std::fprintf (stderr, "first-paint: %s showed no window titled \"%s\" in %d s\n", argv[2], argv[1], (int) patience.count());

        kill (program, SIGTERM);
        exitStatusOf (program);
        return 1;
    }

    std::printf ("%.3f\n", seconds);
    std::fflush (stdout);
    return exitStatusOf (program);
}
