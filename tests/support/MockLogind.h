#pragma once

#include "PrivateSystemBus.h"

#include <optional>
#include <string>
#include <vector>

/**
    logind as python-dbusmock's template plays it, on a private system bus. Its Inhibit hands out
    one end of a pipe, and ListInhibitors lists every lock whose end is still open somewhere:
    the mock drops a lock once it sees that end closed.
*/
class MockLogind
{
public:
    /** One lock as ListInhibitors lists it. */
    struct Inhibitor
    {
        std::string what, who, why, mode;
    };

    /** Starts the mock on the bus and waits until it owns logind's name there. */
    explicit MockLogind (const PrivateSystemBus& bus);
    ~MockLogind();

    bool isRunning() const noexcept { return running; }

    /** The locks held now; a failed call is a test failure and lists none. */
    std::vector<Inhibitor> inhibitors() const;

    /** Waits until no lock is listed; true if that happened within timeoutMs. */
    bool waitUntilNoneHeld (int timeoutMs) const;

private:
    std::optional<std::vector<Inhibitor>> listInhibitors (std::string& failure) const;

    juce::ChildProcess mock;
    bool running = false;

    MockLogind (const MockLogind&) = delete;
    MockLogind& operator= (const MockLogind&) = delete;
};
