/*
 * Lets a refused second start wake the running instance. The running one binds a nonblocking
 * datagram socket at a per-user abstract address, and the event loop calls receive, which drains
 * the waiting datagrams and calls the callback for each exact "come forward" sent by this user;
 * the second start sends that text once from a fresh socket.
 */
#include "app/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
    const char comeForward[] = "come forward";

    /** An abstract socket address (no file to clean up), one per user as the framework's
        instance lock is. */
    socklen_t addressFor (const juce::String& appName, sockaddr_un& address)
    {
        const auto name = appName + "-instance-" + juce::String ((int) getuid());
        // Capped at sun_path's size less one, since its first byte is the zero that makes the name
        // abstract; a longer name is cut, and both sides cut it alike.
        const auto length = std::min (name.getNumBytesAsUTF8(), sizeof (address.sun_path) - 1);

        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path + 1, name.toRawUTF8(), length); // sun_path[0] == 0: abstract
        // The length counts only the bytes used: for an abstract name, trailing zeros would be
        // part of the name, and both sides must give the same length.
        return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + length);
    }
}

InstanceChannel::~InstanceChannel()
{
    close();
}

void InstanceChannel::listen (const juce::String& appName, std::function<void()> callback)
{
    close();

    sockaddr_un address;
    const auto length = addressFor (appName, address);
    const int fd = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;

    // Abstract names carry no file permissions: the kernel's credentials on each datagram say
    // who sent it.
    if (fd < 0 || ::setsockopt (fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof (on)) != 0
        || ::bind (fd, reinterpret_cast<const sockaddr*> (&address), length) != 0)
    {
        if (fd >= 0)
            ::close (fd);

        return;
    }

    socketFd = fd;
    onAnotherStart = std::move (callback);
    socketWatch.emplace (socketFd, [this] { receive(); });
}

void InstanceChannel::receive()
{
    for (;;)
    {
        // One byte more than the text: "come forward" is 12 bytes and the buffer 13, so a longer
        // datagram comes back as 13 bytes, not 12, and is refused.
        char message[sizeof (comeForward)] {};
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (ucred))];
        iovec part { message, sizeof (message) };
        msghdr header {};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof (control);

        // Ends the drain on any failure, including when no datagram waits.
        const auto received = ::recvmsg (socketFd, &header, MSG_DONTWAIT);

        if (received < 0)
            return;

        const auto* credentials = CMSG_FIRSTHDR (&header);
        const bool fromThisUser = credentials != nullptr && credentials->cmsg_type == SCM_CREDENTIALS
                               && reinterpret_cast<const ucred*> (CMSG_DATA (credentials))->uid == getuid();

        if (fromThisUser && received == (ssize_t) std::strlen (comeForward)
            && std::memcmp (message, comeForward, (size_t) received) == 0)
            onAnotherStart();
    }
}

void InstanceChannel::close()
{
    if (socketFd < 0)
        return;

    socketWatch.reset();
    ::close (socketFd);
    socketFd = -1;
}

void InstanceChannel::askRunningInstanceToComeForward (const juce::String& appName)
{
    sockaddr_un address;
    const auto length = addressFor (appName, address);
    const int fd = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return;

    // One datagram; nobody listening (the first instance still starting) is no error.
    ::sendto (fd, comeForward, std::strlen (comeForward), MSG_DONTWAIT,
              reinterpret_cast<const sockaddr*> (&address), length);
    ::close (fd);
}
