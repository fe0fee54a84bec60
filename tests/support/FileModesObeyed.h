#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/**
    While it lives, the calling thread and every thread it starts meet file modes as an ordinary
    user does, even when the tests run as root: the capabilities that let root read and search
    past a file's mode leave the thread's effective set, and come back when this goes.
    Capabilities are the thread's own, and a new thread starts with its creator's.
*/
class FileModesObeyed
{
public:
    FileModesObeyed()
    {
        if (::syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~(CAP_TO_MASK (CAP_DAC_OVERRIDE) | CAP_TO_MASK (CAP_DAC_READ_SEARCH));
        active = ::syscall (SYS_capset, &header, reduced) == 0;
    }

    ~FileModesObeyed()
    {
        if (active)
            ::syscall (SYS_capset, &header, saved);
    }

    FileModesObeyed (const FileModesObeyed&) = delete;
    FileModesObeyed& operator= (const FileModesObeyed&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool active = false;
};
