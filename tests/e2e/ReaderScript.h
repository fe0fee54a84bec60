#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>

/** What the reader's scripts print last, once they have done all they were to do. */
inline constexpr const char* lastWord = "reader script: done";

/** Runs one of the reader's scripts to its end, shows what it printed and hands it back in said,
    and succeeds when it exits 0 having said its last word: the scripts say themselves what they
    did not read or hear, and one that crashed says nothing more (JUCE gives a process killed by a
    signal the exit code 0). */
inline ::testing::AssertionResult runReaderScript (const juce::StringArray& command, juce::String& said, int timeoutMs = 240000)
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

    said = output.toString();
    std::cout << said;

    if (reader.getExitCode() != 0 || ! said.contains (lastWord))
        return ::testing::AssertionFailure() << command.joinIntoString (" ") << " failed:\n"
                                             << said;

    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult runReaderScript (const juce::StringArray& command, int timeoutMs = 240000)
{
    juce::String said;
    return runReaderScript (command, said, timeoutMs);
}
