#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ProgramFolder
{
    juce::File fromExecutableLink (const char* linkPath, const juce::File& fallbackExecutable)
    {
        // realpath resolves the link and every link in the path it names, and unlike readlink
        // needs no guess at the length of the answer.
        const std::unique_ptr<char, decltype (&std::free)> real (realpath (linkPath, nullptr), &std::free);

        if (real == nullptr)
        {
            const int error = errno;
            std::fprintf (stderr, "Cannot resolve %s (%s): looking for the update file beside %s\n",
                          linkPath, std::strerror (error), fallbackExecutable.getFullPathName().toRawUTF8());
            return fallbackExecutable.getParentDirectory();
        }

        return juce::File (juce::String::fromUTF8 (real.get())).getParentDirectory();
    }

    juce::File get()
    {
        return fromExecutableLink ("/proc/self/exe", juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    }
}
