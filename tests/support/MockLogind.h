#pragma once

#include "tests/support/PrivateSystemBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

/**
    logind as python-dbusmock's template plays it, on a private system bus of its own. Its
    Inhibit hands out one end of a pipe, and ListInhibitors lists every lock whose end is still
    open somewhere: the mock drops a lock once it sees that end closed. Inhibit answers at once,
    unless the test tells it to take its time or to refuse.
*/
class MockLogind
{
public:
    /** One lock as ListInhibitors lists it. */
    struct Inhibitor
    {
        std::string what, who, why, mode;
    };

    /** Starts the bus and the mock, and waits until the mock owns logind's name there. */
    MockLogind();
    ~MockLogind();

    bool isRunning() const noexcept { return running; }

    /** How Inhibit answers from now on: after delay (a real logind waits for polkit), and with
        the D-Bus error named refusal unless that is empty. */
    void answerInhibit (std::chrono::milliseconds delay, const std::string& refusal = {}) const;

    /** How many Inhibit requests have come since the mock started; a failed call is a test
        failure and gives 0. */
    unsigned inhibitRequests() const;

    /** The locks held now; a failed call is a test failure and lists none. */
    std::vector<Inhibitor> inhibitors() const;

    /** Waits until no lock is listed; true if that happened within timeoutMs. */
    bool waitUntilNoneHeld (int timeoutMs) const;

private:
    std::optional<std::vector<Inhibitor>> listInhibitors (std::string& failure) const;

    PrivateSystemBus bus;
    juce::ChildProcess mock;
    bool running = false;

    MockLogind (const MockLogind&) = delete;
    MockLogind& operator= (const MockLogind&) = delete;
};

/** A fixture whose suite shares one mock logind: started before the suite's first test, stopped
    after its last. A test does not start unless the mock is up. */
template <typename Fixture>
class WithMockLogind : public Fixture
{
protected:
    static void SetUpTestSuite() { logind = std::make_unique<MockLogind>(); }
    static void TearDownTestSuite() { logind.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (logind->isRunning()) << "no dbus-daemon with python3-dbusmock's logind on it";
        logind->answerInhibit (std::chrono::milliseconds (0));
        Fixture::SetUp();
    }

    static inline std::unique_ptr<MockLogind> logind;
};
