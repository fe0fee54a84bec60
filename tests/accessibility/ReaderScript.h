#pragma once

#include "tools/simulator/ControllerTestbed.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>

/** Runs one of the reader's scripts to its end, shows what it printed, and succeeds when it
    exits 0 having said its last word: the scripts say themselves what they did not read or hear,
    and one that crashed says nothing more (JUCE gives a process killed by a signal the exit
    code 0). */
inline ::testing::AssertionResult runReaderScript (const juce::StringArray& command, int timeoutMs = 240000)
{
    juce::ChildProcess reader;

    if (! reader.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return ::testing::AssertionFailure() << "cannot start " << command.joinIntoString (" ");

    // Read until the reader has ended: a read cut short by a signal is no end of its output.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        char buffer[512];
        const int n = reader.readProcessOutput (buffer, sizeof (buffer));

        if (n > 0)
            output.write (buffer, (size_t) n);
        else if (! reader.isRunning())
            break;
        else if (juce::Time::getMillisecondCounter() > deadline)
            reader.kill();
        else
            juce::Thread::sleep (20);
    }

    std::cout << output.toString();

    if (reader.getExitCode() != 0)
        return ::testing::AssertionFailure() << command.joinIntoString (" ") << " failed:\n"
                                             << output.toString();

    return ::testing::AssertionSuccess();
}

/** What a reader's test runs in: faked devices, an X server and a session bus of its own. */
inline void assertReaderSurroundings()
{
    ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run on an X server";
    ASSERT_NE (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run on a session bus (dbus-run-session)";
}
