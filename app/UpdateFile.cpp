// The update file: finding it beside the program, checking size, CRC, scrambling and version,
// and setting up the three update areas. Runs on the worker thread.

#include "app/MainComponent.h"
#include "app/UpdateFileFormat.h"

#include "platform/ProgramFolder.h"

namespace
{
    using namespace UpdateFileFormat;

    const char* const namePattern = "kpxtlk4__v*.bin";
    const char* const namePrefix = "kpxtlk4__";
    constexpr int nameLength = 17;

    /** The update file beside the program's own file, however the program was started: of the
        names that fit the pattern, the last one the directory lists. The pattern is matched
        without regard to letter case, the prefix with it. */
    juce::File findUpdateFile()
    {
        const auto folder = ProgramFolder::get();
        juce::File chosen;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            const auto name = entry.getFile().getFileName();

            if (name.matchesWildcard (namePattern, true) && name.length() == nameLength && name.startsWith (namePrefix))
                chosen = entry.getFile();
        }

        return chosen;
    }
}

//==============================================================================
void MainComponent::CheckUpdFile()
{
    const auto file = findUpdateFile();

    if (file == juce::File() || ! file.existsAsFile())
    {
        m_updFileState = 0;
        m_status.store (ERR_FILE_NOT_FOUND);
        return;
    }

    const int result = ParseUpdFile (file, fileSize, &m_updSysVer, m_updVersion);

    for (auto& area : m_updArea)
        area.status = result;

    if (result == ERR_FILE_NOT_FOUND)
    {
        // The file was there a moment ago.
        m_status.store (ERR_GENERAL);
        return;
    }

    if (result != 1)
    {
        m_status.store (result);
        return;
    }

    for (int i = 0; i < 3; ++i)
    {
        m_updArea[i].file = file;
        m_updArea[i].size = areas[i].size;
        m_updArea[i].offset = areas[i].offset;
        m_updArea[i].address = areas[i].address;
        m_updArea[i].id = areas[i].id;
    }

    m_updFileState = 8;
}

int MainComponent::ParseUpdFile (const juce::File& file, int expectedSize, unsigned int* sysVer, juce::String& version)
{
    if (! file.exists())
        return ERR_FILE_NOT_FOUND;

    juce::MemoryBlock contents;
    const int loaded = m_checkedFile.load (file, expectedSize, contents);

    if (loaded != 1)
        return loaded;

    const auto check = checkContents (static_cast<unsigned char*> (contents.getData()), contents.getSize(), expectedSize, m_crcTable);

    if (check.storedCrc)
    {
        m_fileCrc = *check.storedCrc;
        m_scrambled = check.scrambled;
    }

    if (check.versionWord)
        *sysVer = *check.versionWord;

    if (check.versionText)
        version = *check.versionText;

    return check.result;
}

bool MainComponent::CheckSysVer (juce::String& text)
{
    return isVersionText (text);
}

unsigned short MainComponent::CalcCRC (const unsigned char* data, long length)
{
    return crc16 (data, length);
}

void MainComponent::Descramble (unsigned char* buf, long words, unsigned short storedCrc, const juce::uint64* crcTable)
{
    applyScrambleMask (buf, words, scrambleMask (storedCrc, crcTable));
}
