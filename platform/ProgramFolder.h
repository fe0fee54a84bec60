#pragma once

#include <juce_core/juce_core.h>

/**
    The folder that holds the running program's own file, as the kernel knows it.

    JUCE builds its executable location from argv[0] and the working folder, which names the
    working folder when the program was started through a link on the PATH or from the desktop
    menu. The kernel's /proc/self/exe is the real file, links resolved, however the program was
    started. Only when that link cannot be read does this fall back to JUCE's answer, saying so
    on the standard error stream.
*/
namespace ProgramFolder
{
    /** The program's own folder. */
    juce::File get();

    /** The folder of the file that the link names, or of the fallback when the link cannot be
        read; the seam through which the fallback is tested. */
    juce::File fromExecutableLink (const char* linkPath, const juce::File& fallbackExecutable);
}
