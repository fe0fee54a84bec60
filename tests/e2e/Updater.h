#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

/**
    The updater as a user starts it, run as its own process on the test's X display, and driven
    with real input through xdotool: either the built program copied into a folder of its own
    (the update file goes beside it), or an installed tree, started by a command from a working
    folder of the test's choice.
*/
class Updater
{
public:
    /** The built program, copied into a folder of its own and started by its absolute path. */
    Updater();

    /** A copy of the unpacked package below installedRoot, with its usr/bin on the PATH; or, for
        the root folder itself, the package as apt installed it, where it is. */
    explicit Updater (const juce::File& installedRoot);

    ~Updater();

    /** The folder that holds the program's file (for a package: usr/lib/kpx-tlk4-updater). */
    juce::File folder() const { return programFolder; }

    /** The root of the copy (the program's folder, or the unpacked package's root), or of the system. */
    juce::File root() const { return rootFolder; }

    /** Starts the program in English by this command (a name on the PATH, or a path) with
        this working folder, through the shell as a launcher does. */
    bool startAs (const juce::String& command, const juce::File& workingFolder);

    /** Writes an update file beside the program with the update-file maker. */
    void placeUpdateFile (const juce::StringArray& makerOptions, const juce::String& name = "kpxtlk4__v105.bin");

    /** Writes an update file into any folder. */
    static void placeUpdateFile (const juce::File& folder, const juce::StringArray& makerOptions, const juce::String& name);

    /** Starts the program in a language (English unless told), as LANG names it. */
    bool start (const char* locale = "en_US.UTF-8");

    /** Waits for the program's visible window with this title; false on time-out. */
    bool waitForWindow (const juce::String& title, int timeoutMs = 20000);

    /** The window's title as the X server has it. */
    juce::String windowTitle() const;

    /** The window's size as the X server has it. */
    juce::Rectangle<int> windowGeometry() const;

    /** Clicks the showing button with this caption in its middle, where the accessibility tree
        places it on the screen, as the user sees it; waits for it to show, at most timeoutMs.
        Needs accessibility switched on (switchAccessibilityOn) before the program starts. */
    ::testing::AssertionResult clickButton (const juce::String& caption, int timeoutMs = 20000);

    /** Switches accessibility on in the test's session, as a screen reader does when it starts,
        so that the program puts its window on the accessibility bus. */
    static ::testing::AssertionResult switchAccessibilityOn();

    /** Presses and releases a key (xdotool's key names) in the window. */
    void pressKey (const juce::String& key);

    juce::String window() const { return windowId; }

    /** Saves what the screen shows. */
    void screenshot (const juce::String& name) const;

    /** Asks the program to quit as the system does at shutdown: SIGTERM. */
    void sendQuitSignal() const;

    /** Waits for the program to end; false on time-out. */
    bool waitForExit (int timeoutMs);

    int exitCode() const { return code; }

    /** Whether any process still runs the program's file. */
    bool anythingLeftRunning() const;

    /** For a program that did not end when asked: saves a screenshot by this name and tells
        whether its window still shows, and where each of its threads waits. An input that never
        arrived leaves the window as it was; a quit that stalled shows in the threads. */
    juce::String describeStillRunning (const juce::String& screenshotName) const;

    /** Runs a command and returns what it printed. */
    static juce::String run (const juce::StringArray& command, int timeoutMs = 20000);

    static juce::File screenshotFolder();

    /** The processes that run the program's file, as /proc has them (/proc/PID). */
    juce::Array<juce::File> processesRunningTheProgram() const;

private:
    juce::TemporaryFile home { "updater-home" };
    juce::File rootFolder, programFolder, executable;
    juce::ChildProcess process;
    juce::String windowId;
    int code = -1;
};
