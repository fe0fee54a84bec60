#include "app/CheckedUpdateFile.h"

#include "app/UpdateStatus.h"

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** An open descriptor, closed when it goes. */
    class OpenFile
    {
    public:
        // Not blocking: a pipe put in the file's place opens at once, and is then refused as no
        // plain file.
        explicit OpenFile (const juce::String& path)
            : fd (::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)),
              openError (fd < 0 ? errno : 0)
        {
        }

        ~OpenFile()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isOpen() const noexcept { return fd >= 0; }

        bool status (struct stat& st) const noexcept { return ::fstat (fd, &st) == 0; }

        /** Reads up to length bytes from offset, until the end of the file; the number read, or
            -1 on an error. */
        juce::int64 read (juce::int64 offset, unsigned char* into, size_t length) const noexcept
        {
            size_t done = 0;

            while (done < length)
            {
                const auto n = ::pread (fd, into + done, length - done, (off_t) offset + (off_t) done);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                    return -1;

                if (n == 0)
                    break;

                done += (size_t) n;
            }

            return (juce::int64) done;
        }

        const int fd;
        const int openError;

        JUCE_DECLARE_NON_COPYABLE (OpenFile)
    };
}

//==============================================================================
bool CheckedUpdateFile::Identity::operator== (const Identity& other) const noexcept
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

juce::uint32 CheckedUpdateFile::pageCrc (const unsigned char* bytes, size_t length) noexcept
{
    return (juce::uint32)::crc32 (::crc32 (0, nullptr, 0), bytes, (uInt) length);
}

//==============================================================================
int CheckedUpdateFile::load (const juce::File& file, juce::int64 expectedSize, juce::MemoryBlock& contents)
{
    m_path = file.getFullPathName();
    m_identity = Identity();
    m_pageCrcs.clear();

    // What is checked and what is noted come through this one descriptor, so that both are
    // the same file even if another takes its name meanwhile.
    const OpenFile opened (m_path);

    if (! opened.isOpen())
        return opened.openError == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_LOAD;

    struct stat st = {};

    if (! opened.status (st) || ! S_ISREG (st.st_mode))
        return ERR_FILE_LOAD;

    // The size is checked before anything is loaded, so that a large file with a fitting name
    // is never read into memory.
    if (st.st_size != expectedSize)
        return ERR_FILE_SIZE;

    contents.setSize ((size_t) st.st_size, false);
    auto* bytes = static_cast<unsigned char*> (contents.getData());

    const auto loaded = opened.read (0, bytes, contents.getSize());

    if (loaded < 0)
        return ERR_FILE_LOAD;

    // Cut short while it was read.
    if (loaded != st.st_size)
        return ERR_FILE_SIZE;

    for (juce::int64 page = 0; page < st.st_size; page += pageSize)
        m_pageCrcs.push_back (pageCrc (bytes + page, (size_t) std::min (pageSize, st.st_size - page)));

    m_identity = { st.st_dev, st.st_ino, st.st_size, st.st_mtim };
    return 1;
}

bool CheckedUpdateFile::readBlock (juce::int64 offset, unsigned char* block, size_t length) const
{
    const auto end = offset + (juce::int64) length;

    if (m_identity.size < 0 || offset < 0 || end > m_identity.size
        || offset % pageSize != 0 || (end % pageSize != 0 && end != m_identity.size))
        return false;

    // Opened anew for every block: a file deleted since the checks gives no block.
    const OpenFile opened (m_path);
    struct stat st = {};

    if (! opened.isOpen() || ! opened.status (st))
        return false;

    const Identity now { st.st_dev, st.st_ino, st.st_size, st.st_mtim };

    if (! (now == m_identity) || opened.read (offset, block, length) != (juce::int64) length)
        return false;

    // Same file, same time: yet a copy that keeps the time may have put other bytes in it.
    for (juce::int64 at = offset; at < end; at += pageSize)
    {
        const auto pageLength = (size_t) std::min (pageSize, end - at);

        if (pageCrc (block + (at - offset), pageLength) != m_pageCrcs[(size_t) (at / pageSize)])
            return false;
    }

    return true;
}
