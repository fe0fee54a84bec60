/*
 * Gives a test its own empty XDG_RUNTIME_DIR for as long as the object lives. The constructor
 * creates a fresh folder under the temporary directory and points the variable at it. The
 * destructor puts back the earlier value, or unsets the variable when there was none, and then
 * deletes the folder with everything in it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>

/** Points XDG_RUNTIME_DIR at an empty folder of the test's own for its length. */
class OwnRuntimeDirectory
{
public:
    OwnRuntimeDirectory()
    {
        folder.createDirectory();
        setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~OwnRuntimeDirectory()
    {
        if (saved != nullptr)
            setenv ("XDG_RUNTIME_DIR", saved->toRawUTF8(), 1);
        else
            unsetenv ("XDG_RUNTIME_DIR");

        folder.deleteRecursively();
    }

    /* Counts direct children only, files and folders alike. */
    int entries() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories); }

    /* Unlike entries(), this searches every level below the folder, and it counts only files
       ending in .otf. */
    int links() const { return folder.findChildFiles (juce::File::findFiles, true, "*.otf").size(); }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("collection-faces-test", {}, false) };

private:
    /* Member initialisers run before the constructor body, so this holds the value from before the
       override. It is null when the variable was unset, which tells the destructor to unset it
       again. */
    const std::unique_ptr<juce::String> saved { std::getenv ("XDG_RUNTIME_DIR") != nullptr
                                                    ? std::make_unique<juce::String> (std::getenv ("XDG_RUNTIME_DIR"))
                                                    : nullptr };
};
