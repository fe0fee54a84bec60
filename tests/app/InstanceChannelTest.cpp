// A second start reaches the running instance through the channel, and nothing else does.

#include "app/InstanceChannel.h"
#include "tools/simulator/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** Sends one datagram to an abstract socket name; true when all of it went. */
    bool sendDatagram (const std::string& abstractName, const char* bytes, size_t length)
    {
        sockaddr_un to {};
        to.sun_family = AF_UNIX;
        std::memcpy (to.sun_path + 1, abstractName.data(), abstractName.size());

        const int fd = ::socket (AF_UNIX, SOCK_DGRAM, 0);
        // An abstract address is sun_path's leading zero byte, left there by the zero
        // initialisation, followed by the name with no terminator; the length counts only those
        // bytes, so a 10-character name gives offsetof (sun_path) + 11.
        const auto toLength = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + abstractName.size());
        const bool sent = fd >= 0 && ::sendto (fd, bytes, length, 0, reinterpret_cast<sockaddr*> (&to), toLength) == (ssize_t) length;
        ::close (fd);
        return sent;
    }

    class InstanceChannelTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Every come-forward that the channel delivers adds one to the counter the tests
            // check.
            channel.listen (name, [this] { ++comeForwardCalls; });
        }

        /** Where the running instance listens. */
        std::string listeningName() const { return std::string (name.toRawUTF8()) + "-instance-" + std::to_string (getuid()); }

        // The process id in the name keeps concurrent test runs from sharing a channel.
        const juce::String name = "instance-channel-test-" + juce::String (getpid());
        InstanceChannel channel;
        int comeForwardCalls = 0;
    };

    TEST_F (InstanceChannelTest, ASecondStartIsHeardOnTheMessageThreadEachTime)
    {
        for (int start = 1; start <= 3; ++start)
        {
            // Each of three successive starts must reach the listener exactly once, and this is
            // awaited on the message loop.
            InstanceChannel::askRunningInstanceToComeForward (name);
            EXPECT_TRUE (MessageLoop::runUntil ([&] { return comeForwardCalls == start; }, 5000)) << "start " << start;
        }
    }

    TEST_F (InstanceChannelTest, OtherMessagesAreIgnored)
    {
        const std::string longer = "come forward, and more";
        // Both datagrams go to the listener's own address: a four-byte prefix and a longer text
        // are both dropped, so the count stays 0, while a proper ask afterwards still gets
        // through.
        ASSERT_TRUE (sendDatagram (listeningName(), "come", 4));
        ASSERT_TRUE (sendDatagram (listeningName(), longer.data(), longer.size()));
        MessageLoop::run (200);
        EXPECT_EQ (comeForwardCalls, 0);

        InstanceChannel::askRunningInstanceToComeForward (name);
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return comeForwardCalls == 1; }, 5000));
    }

    TEST_F (InstanceChannelTest, AClosedChannelHearsNothingAndAnotherProgramIsNotReached)
    {
        // Once the channel is closed, the ask reaches no listener and the count stays 0.
        channel.close();
        InstanceChannel::askRunningInstanceToComeForward (name);
        MessageLoop::run (200);
        EXPECT_EQ (comeForwardCalls, 0);

        // Another program's name is another channel.
        InstanceChannel::askRunningInstanceToComeForward (name + "-other");
        MessageLoop::run (200);
        EXPECT_EQ (comeForwardCalls, 0);
    }

    TEST_F (InstanceChannelTest, AnotherUsersStartIsIgnored)
    {
        // Changing to another user id needs root, so the test is skipped for any other user.
        if (getuid() != 0)
            GTEST_SKIP() << "becoming another user needs root";

        // The other user's start, with this user's channel name: only the kernel's credentials
        // on the datagram tell them apart.
        const auto address = listeningName();
        // fork lets only the child change its user id; the parent keeps its own and goes on
        // listening.
        const pid_t child = fork();

        if (child == 0)
            _exit (setuid (65534) == 0 && sendDatagram (address, "come forward", 12) ? 0 : 1);

        int status = -1;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        // If the send had failed, a zero count would prove nothing, so a failed send stops the
        // test.
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the other user could not send";

        // The datagram did reach the socket, but the listener must drop it because of the sender's
        // credentials.
        MessageLoop::run (200);
        EXPECT_EQ (comeForwardCalls, 0);
    }
}
