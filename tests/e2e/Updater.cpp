#include "tests/e2e/Updater.h"

#include "tests/e2e/ReaderScript.h"
#include "tests/support/UpdateFileMaker.h"

#include <gtest/gtest.h>

namespace
{
    void setLanguage (const char* locale)
    {
        setenv ("LANG", locale, 1);
        unsetenv ("LANGUAGE");
        unsetenv ("LC_ALL");
        unsetenv ("LC_MESSAGES");
    }
}

Updater::Updater()
{
    home.getFile().createDirectory();

    // The program looks for its update file beside its own executable, so it runs from a copy.
    const juce::File built (UPDATER_EXECUTABLE);
    programFolder = home.getFile();
    executable = programFolder.getChildFile (built.getFileName());
    built.copyFileTo (executable);
    executable.setExecutePermission (true);
    rootFolder = programFolder;
}

Updater::Updater (const juce::File& installedRoot)
{
    if (installedRoot != juce::File ("/"))
    {
        // cp keeps the package's relative link on the PATH pointing into the copy.
        run ({ "cp", "-a", installedRoot.getFullPathName(), home.getFile().getFullPathName() });
        rootFolder = home.getFile();

        const auto path = juce::String (std::getenv ("PATH"));
        setenv ("PATH", (rootFolder.getChildFile ("usr/bin").getFullPathName() + ":" + path).toRawUTF8(), 1);
    }

    programFolder = rootFolder.getChildFile ("usr/lib/kpx-tlk4-updater");
    executable = programFolder.getChildFile (juce::File (UPDATER_EXECUTABLE).getFileName());
}

Updater::~Updater()
{
    if (process.isRunning())
        process.kill();

    home.getFile().deleteRecursively();
}

void Updater::placeUpdateFile (const juce::StringArray& makerOptions, const juce::String& name)
{
    placeUpdateFile (programFolder, makerOptions, name);
}

void Updater::placeUpdateFile (const juce::File& folder, const juce::StringArray& makerOptions, const juce::String& name)
{
    ASSERT_TRUE (UpdateFileMaker::write (folder.getChildFile (name), makerOptions)) << "the update-file maker failed for " << name;
}

bool Updater::start (const char* locale)
{
    setLanguage (locale);
    return process.start (executable.getFullPathName(), 0);
}

bool Updater::startAs (const juce::String& command, const juce::File& workingFolder)
{
    setLanguage ("en_US.UTF-8");
    return process.start ({ "/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", workingFolder.getFullPathName(), command }, 0);
}

bool Updater::waitForWindow (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        windowId = run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }).trim().upToFirstOccurrenceOf ("\n", false, false);

        if (windowId.isNotEmpty())
            return true;

        juce::Thread::sleep (100);
    }

    return false;
}

juce::String Updater::windowTitle() const
{
    return run ({ "xdotool", "getwindowname", windowId }).trim();
}

juce::Rectangle<int> Updater::windowGeometry() const
{
    const auto lines = juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", windowId }));
    auto value = [&] (const char* key) { for (auto& l : lines) if (l.startsWith (juce::String (key) + "=")) return l.fromFirstOccurrenceOf ("=", false, false).getIntValue(); return -1; };

    return { value ("X"), value ("Y"), value ("WIDTH"), value ("HEIGHT") };
}

namespace
{
    /** The suite's AT-SPI client, with these arguments, run to its end. */
    ::testing::AssertionResult readerSays (const juce::StringArray& arguments, juce::String& said)
    {
        juce::StringArray command { "/usr/bin/python3", SCREEN_READER_SCRIPT };
        command.addArray (arguments);
        return runReaderScript (command, said, 60000);
    }
}

::testing::AssertionResult Updater::switchAccessibilityOn()
{
    juce::String output;
    return readerSays ({ "enable" }, output);
}

::testing::AssertionResult Updater::clickButton (const juce::String& caption, int timeoutMs)
{
    juce::String output;

    if (auto said = readerSays ({ "where", caption, juce::String (timeoutMs / 1000.0) }, output); ! said)
        return said;

    // Its answer is the line "X Y", the button's middle on the screen.
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto xy = juce::StringArray::fromTokens (line, false);

        if (xy.size() == 2 && xy[0].containsOnly ("-0123456789") && xy[1].containsOnly ("-0123456789"))
        {
            // No --sync: xdotool then waits 15 s for a pointer that is already there to move,
            // as it is when a screen's next button stands where the last one was.
            run ({ "xdotool", "mousemove", xy[0], xy[1], "click", "1" });
            return ::testing::AssertionSuccess();
        }
    }

    return ::testing::AssertionFailure() << "the screen reader gave no place for the button " << caption << ":\n"
                                         << output;
}

void Updater::pressKey (const juce::String& key)
{
    run ({ "xdotool", "key", "--window", windowId, key });
}

void Updater::screenshot (const juce::String& name) const
{
    run ({ "import", "-window", "root", screenshotFolder().getChildFile (name + ".png").getFullPathName() });
}

void Updater::sendQuitSignal() const
{
    // The program runs from a folder of its own, which names it alone.
    run ({ "pkill", "-TERM", "-f", executable.getFullPathName() });
}

bool Updater::waitForExit (int timeoutMs)
{
    if (! process.waitForProcessToFinish (timeoutMs))
        return false;

    code = (int) process.getExitCode();
    return true;
}

juce::Array<juce::File> Updater::processesRunningTheProgram() const
{
    juce::Array<juce::File> processes;

    // By the file each process runs, as the kernel has it: a command line may name a link.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        if (entry.getFile().getFileName().containsOnly ("0123456789")
            && entry.getFile().getChildFile ("exe").getLinkedTarget() == executable)
            processes.add (entry.getFile());

    return processes;
}

bool Updater::anythingLeftRunning() const
{
    return ! processesRunningTheProgram().isEmpty();
}

juce::String Updater::describeStillRunning (const juce::String& screenshotName) const
{
    screenshot (screenshotName);

    const auto shown = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "^Updater Program$" }));
    juce::String said;
    said << "screenshot " << screenshotName << ".png; the window " << (shown.contains (windowId) ? "still shows" : "is gone");

    for (const auto& process : processesRunningTheProgram())
        for (const auto& task : juce::RangedDirectoryIterator (process.getChildFile ("task"), false, "*", juce::File::findDirectories))
        {
            // The state is the field after the name, which is in parentheses and may hold spaces.
            const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
            said << "\n  thread " << task.getFile().getChildFile ("comm").loadFileAsString().trim()
                 << ": " << stat.fromLastOccurrenceOf (") ", false, false).substring (0, 1)
                 << ", waits in " << task.getFile().getChildFile ("wchan").loadFileAsString().trim();
        }

    return said;
}

juce::String Updater::run (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return {};

    // The helpers print a few lines at most, which the pipe holds until they end; a helper that
    // hangs (an X server gone away, say) is ended, so that no scenario waits on it for ever.
    if (! child.waitForProcessToFinish (timeoutMs))
        child.kill();

    return child.readAllProcessOutput();
}

juce::File Updater::screenshotFolder()
{
    auto folder = juce::File (SCREENSHOT_FOLDER);
    folder.createDirectory();
    return folder;
}
