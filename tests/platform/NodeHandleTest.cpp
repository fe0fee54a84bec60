#include "platform/NodeHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    using namespace std::chrono_literals;

    /** A node and the device behind it, a socket pair that keeps report boundaries; the device
        reads when the test says so. */
    class NodeHandleTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            int ends[2];
            ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
            node = ends[0];
            device = ends[1];
            writer = std::make_unique<NodeHandle> (node, sendReport);
        }

        void TearDown() override
        {
            writer.reset();

            if (device >= 0)
                ::close (device);
        }

        /** A datagram per report; a device that hung up gives an error, not SIGPIPE. */
        static ssize_t sendReport (int fd, const void* bytes, std::size_t length)
        {
            return ::send (fd, bytes, length, MSG_NOSIGNAL);
        }

        /** The device stops reading: the wire fills until a write to the node waits. */
        void fillTheWire()
        {
            const std::array<std::uint8_t, 65> unread {};

            while (::send (node, unread.data(), unread.size(), MSG_DONTWAIT) == (ssize_t) unread.size())
            {
            }
        }

        /** The device reads all that waits; the last report read, if any. */
        std::array<std::uint8_t, 65> drain()
        {
            std::array<std::uint8_t, 65> last {}, buffer {};

            while (::recv (device, buffer.data(), buffer.size(), MSG_DONTWAIT) > 0)
                last = buffer;

            return last;
        }

        /** The markers of the reports the device reads now, in their order. */
        std::vector<std::uint8_t> drainMarkers()
        {
            std::vector<std::uint8_t> markers;
            std::array<std::uint8_t, 65> buffer {};

            while (::recv (device, buffer.data(), buffer.size(), MSG_DONTWAIT) > 0)
                markers.push_back (buffer[1]);

            return markers;
        }

        NodeHandle::Outcome send (std::uint8_t marker, std::chrono::milliseconds timeout,
                                  NodeHandle::Wait wait = NodeHandle::Wait::untilWritten)
        {
            std::array<std::uint8_t, 65> report {};
            report[1] = marker;
            return writer->write (report.data(), report.size(), timeout, wait);
        }

        /** Whether the descriptor is still open. */
        static bool isOpen (int fd) { return ::fcntl (fd, F_GETFD) != -1 || errno != EBADF; }

        int node = -1, device = -1;
        std::unique_ptr<NodeHandle> writer;
    };

    TEST_F (NodeHandleTest, AReportGoesOutWholeAsOneWrite)
    {
        EXPECT_EQ (send (0xA5, 1000ms), NodeHandle::Outcome::written);
        EXPECT_EQ (drain()[1], 0xA5);
    }

    TEST_F (NodeHandleTest, AReportLongerThanTheReportNumberAndSixtyFourBytesFailsAndNothingGoesOut)
    {
        std::array<std::uint8_t, NodeHandle::maximumLength + 1> tooLong {};
        tooLong.fill (0x5A);
        EXPECT_EQ (writer->write (tooLong.data(), tooLong.size(), 1000ms), NodeHandle::Outcome::failed);

        std::array<std::uint8_t, 128> buffer {};
        EXPECT_LT (::recv (device, buffer.data(), buffer.size(), MSG_DONTWAIT), 0);
    }

    TEST_F (NodeHandleTest, AReportTheNodeDoesNotTakeTimesOutAndTheWriterGoesOnOnceTheNodeTakesAgain)
    {
        fillTheWire();
        EXPECT_EQ (send (1, 100ms), NodeHandle::Outcome::timedOut);

        // The first report still waits to be written: the second waits for it, in vain.
        EXPECT_EQ (send (2, 100ms), NodeHandle::Outcome::timedOut);

        drain();
        EXPECT_EQ (send (3, 2000ms), NodeHandle::Outcome::written);
        EXPECT_EQ (drain()[1], 3);
    }

    TEST_F (NodeHandleTest, AReportHandedOverReturnsWithoutItsWriteWhichGoesOutAloneBeforeTheNext)
    {
        EXPECT_EQ (send (1, 1000ms, NodeHandle::Wait::untilHandedOver), NodeHandle::Outcome::handedOver);
        EXPECT_EQ (send (2, 1000ms), NodeHandle::Outcome::written);
        EXPECT_EQ (drainMarkers(), (std::vector<std::uint8_t> { 1, 2 }));

        // The wire holds the write: the sender does not wait for it, and the next report waits
        // for it within its own bound.
        fillTheWire();
        EXPECT_EQ (send (3, 100ms, NodeHandle::Wait::untilHandedOver), NodeHandle::Outcome::handedOver);
        EXPECT_EQ (send (4, 100ms, NodeHandle::Wait::untilHandedOver), NodeHandle::Outcome::timedOut);

        auto read = drainMarkers();
        EXPECT_EQ (send (5, 2000ms), NodeHandle::Outcome::written);

        for (auto marker : drainMarkers())
            read.push_back (marker);

        read.erase (std::remove (read.begin(), read.end(), 0), read.end());
        EXPECT_EQ (read, (std::vector<std::uint8_t> { 3, 5 })) << "the report given up on went out, or the one handed over did not";
    }

    TEST_F (NodeHandleTest, ANodeOpenedNotBlockingThatStaysFullFailsTheReportBeforeTheSenderGivesUp)
    {
        // As a pseudo-terminal whose other side is not read: the write finds no room, and waits
        // for it only a while.
        ::fcntl (node, F_SETFL, ::fcntl (node, F_GETFL) | O_NONBLOCK);
        fillTheWire();

        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ (send (1, 10s), NodeHandle::Outcome::timedOut);
        EXPECT_LT (std::chrono::steady_clock::now() - sent, 10s);

        drain();
        EXPECT_EQ (send (2, 2000ms), NodeHandle::Outcome::written);
        EXPECT_EQ (drain()[1], 2);
    }

    TEST_F (NodeHandleTest, ClosingDoesNotWaitForAStuckWriteAndTheDescriptorGoesWhenTheWriteEnds)
    {
        fillTheWire();
        EXPECT_EQ (send (1, 100ms), NodeHandle::Outcome::timedOut);

        writer->close();
        EXPECT_EQ (writer->descriptor(), -1);
        EXPECT_EQ (send (2, 100ms), NodeHandle::Outcome::closed);
        EXPECT_TRUE (isOpen (node)) << "closed under the write that is still under way";

        // The device goes: the stuck write fails, and the descriptor is closed after it.
        ::close (device);
        device = -1;

        const auto until = std::chrono::steady_clock::now() + 5s;
        while (isOpen (node) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (10ms);

        EXPECT_FALSE (isOpen (node));
    }

    TEST_F (NodeHandleTest, AReportToADeviceThatHasGoneFails)
    {
        ::close (device);
        device = -1;

        EXPECT_EQ (send (1, 1000ms), NodeHandle::Outcome::failed);
    }

    TEST_F (NodeHandleTest, ClosingAWriterThatNeverWroteClosesTheDescriptor)
    {
        writer->close();
        EXPECT_FALSE (isOpen (node));
    }
}
