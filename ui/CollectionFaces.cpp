#include "ui/CollectionFaces.h"

#include <cstdlib>

namespace
{
    /** The user's runtime directory: private to the user and emptied when the session ends, so a
        folder left behind by a crash does not outlive it. */
    juce::File runtimeDirectory()
    {
        const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

        if (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
            return juce::File (runtime);

        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
}

//==============================================================================
CollectionFaces::~CollectionFaces()
{
    if (folder != juce::File())
        folder.deleteRecursively (false);
}

bool CollectionFaces::add (const juce::File& collection)
{
    const auto path = collection.getFullPathName();

    if (added.contains (path))
        return true;

    if (! collection.existsAsFile())
        return false;

    const auto parent = linkFolder();

    if (parent == juce::File())
        return false;

    // One folder per collection: JUCE scans a whole folder, and would take the collections
    // linked before a second time.
    const auto ownFolder = parent.getChildFile (juce::String (added.size()));
    const auto link = ownFolder.getChildFile (collection.getFileNameWithoutExtension() + ".otf");

    if (! ownFolder.createDirectory() || ! collection.createSymbolicLink (link, true))
        return false;

    juce::Typeface::scanFolderForFonts (ownFolder);
    added.add (path);
    return true;
}

juce::File CollectionFaces::linkFolder()
{
    if (folder == juce::File())
    {
        // mkdtemp makes the folder the user's alone, under a name no other process has.
        auto pattern = runtimeDirectory().getChildFile ("kpx-tlk4-faces-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    return folder;
}
