#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

/**
    Holds off sleep, shutdown and idle for as long as it lives: a "block" lock of logind
    (org.freedesktop.login1.Manager.Inhibit on the system bus), which lasts while the descriptor
    that logind hands out stays open.

    logind may take seconds to grant the lock: it asks polkit, and polkitd is started on its
    first use after boot. So the request is made on a thread of its own as soon as the lock may
    be wanted, ahead of need: a grant that comes before the lock is needed (hold) is let go at
    once, since nothing is at stake yet, and at hold logind is asked again, from a polkit that is
    running by then. The answer that hold waits for is kept until the caller decides (settle)
    whether to go on.

    Where the system bus or logind does not answer, or refuses (a container, a build machine, a
    user without an active local session), no lock is held: at settle, one line on the standard
    error stream says what failed, and the caller goes on without it.
*/
class SleepInhibitor
{
public:
    /** Asks logind for the lock and returns at once, but holds nothing until hold(). who names
        the program and why gives the reason, as the system shows them to a user who tries to
        suspend or shut down. answered is called once, on a request's own thread, when the answer
        that counts is in (logind's refusal, a failure, or a grant from hold() on), not for a grant
        let go: it should do no more than wake whoever waits for it. */
    SleepInhibitor (std::string who, std::string why, std::function<void()> answered = {});

    /** Lets go of the lock, or gives up a request still unanswered: nothing is held afterwards,
        and nothing waits for logind. */
    ~SleepInhibitor();

    /** From now on a grant is held. When one came before and was let go, logind is asked again;
        a request still unanswered goes on, and its grant is held. hold, settle and the destructor
        are called from one thread. */
    void hold();

    /** Whether the answer that counts, or a failure, is in: a grant let go before hold() is none. */
    bool hasAnswered() const;

    /** Whether logind granted the lock. */
    bool isHeld() const;

    /** The caller goes on now: whether the lock is held. When it is not, one line on the
        standard error stream says why, once. A request still unanswered stays open, and a grant
        that comes later is held from then on. */
    bool settle();

private:
    void ask();

    const std::string who, why;
    const std::function<void()> onAnswered;
    const int cancelFd; ///< an eventfd that ends the request's wait

    mutable std::mutex stateLock;
    bool wanted = false;     ///< hold() was called: a grant is kept
    bool grantLetGo = false; ///< a grant came before hold() and was let go; its thread has ended
    bool answerIn = false;
    int lockFd = -1;
    std::string failure;
    bool settled = false;

    std::thread request;

    SleepInhibitor (const SleepInhibitor&) = delete;
    SleepInhibitor& operator= (const SleepInhibitor&) = delete;
};
