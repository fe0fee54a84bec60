#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>
#include <time.h>

#include <vector>

/**
    The update file as its checks saw it, and the only way the worker reads it again.

    The checks read the file whole through one descriptor, and note what that descriptor
    showed: the file's identity in the file system (device and inode), its size and modification
    time, and a CRC-32 of each page of its bytes as stored. Every block is read later through a
    descriptor of its own, and is handed out only when that descriptor shows the same file and
    the block holds the same bytes: a file cut short, overwritten in place (even with its time
    kept), replaced, made unreadable or deleted gives no block at all. So the controller never
    gets bytes that did not pass the checks.

    One thread at a time: the worker's.
*/
class CheckedUpdateFile
{
public:
    /** The granularity of the byte comparison; every block of the file's areas is whole pages. */
    static constexpr juce::int64 pageSize = 0x1000;

    /** Reads the file into contents and notes what it is. Returns 1, or ERR_FILE_NOT_FOUND when
        the file is not there, ERR_FILE_SIZE when it is not expectedSize bytes (then nothing is
        read), or ERR_FILE_LOAD when it is no plain file or cannot be read. On failure nothing is
        noted, and no block can be read. */
    int load (const juce::File& file, juce::int64 expectedSize, juce::MemoryBlock& contents);

    /** Reads length bytes from offset, as stored, into block. True only when the whole range
        was read from the file that was loaded, unchanged; block's contents are undefined
        otherwise. The range must start on a page and end on a page or at the end of the file. */
    bool readBlock (juce::int64 offset, unsigned char* block, size_t length) const;

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified {};

        bool operator== (const Identity& other) const noexcept;
    };

    static juce::uint32 pageCrc (const unsigned char* bytes, size_t length) noexcept;

    juce::String m_path;
    Identity m_identity;
    std::vector<juce::uint32> m_pageCrcs;
};
