#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Makes the faces of font collections (.ttc, .otc files) known to JUCE's font list, so that a
    juce::Font draws with them by family and style like any other face.

    JUCE's font scan picks files by their extension and passes collections over, although the
    FreeType underneath opens every face of one by its index, and JUCE's scan asks for every
    index of a file it takes. So each collection gets a link under a name the scan takes, alone
    in a folder of its own, and only that folder is scanned. FreeType maps the file itself: no
    face data is copied into memory.

    The links live in a private folder in the user's runtime directory (the temporary folder
    where there is none) for as long as this object does: JUCE opens a face by its path again
    whenever it makes a typeface of it.
*/
class CollectionFaces
{
public:
    CollectionFaces() = default;

    /** Removes the links and their folder. */
    ~CollectionFaces();

    /** Scans the faces of the collection into JUCE's font list, once per file. False when it
        is no file or no link to it can be made. Call on the message thread, where fonts are used. */
    bool add (const juce::File& collection);

private:
    juce::File linkFolder();

    juce::File folder;
    juce::StringArray added;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionFaces)
};
