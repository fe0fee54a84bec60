/*
 * Drives HidCtrl against a VirtualHidDevice that shows the controller, with a HandlerRecorder as
 * its owner, and checks the controller's state fields and the owner's counts after each event.
 * Each test attaches the device, calls initialize, then has the device send, detach or read. It
 * then pumps the GUI environment's loop until the expected callback count appears, because the
 * callbacks are delivered through that loop. The fixture's fields are built in declaration order,
 * so the owner exists before the controller, and they are destroyed in reverse, the device first.
 */
#include "tests/hid/HandlerRecorder.h"
#include "tests/support/GuiTestEnvironment.h"

#include "hid/HidCtrl.h"

#include <array>
#include <atomic>
#include <thread>

namespace
{
    // Upper bound for each wait on the loop; pumpUntil returns false if its condition is still
    // unmet by then, which makes the ASSERT fail.
    constexpr int loopMs = 3000;

    // True only when every byte of m_input is zero and m_inputLength is zero, the state a removal
    // must leave behind.
    bool isCleared (const HidCtrl& ctrl)
    {
        for (auto b : ctrl.m_input)
            if (b != 0)
                return false;

        return ctrl.m_inputLength == 0;
    }

    //==============================================================================
    class HidCtrlTest : public testing::Test
    {
    protected:
        HandlerRecorder owner;
        HidCtrl ctrl;
        VirtualHidDevice device { kpxController() };
        std::array<unsigned char, 64> report {};
    };

    TEST_F (HidCtrlTest, AControllerPresentAtStartIsHeldWithoutTellingTheOwner)
    {
        device.attach();

        // initialize returns true here only because a matching device is already attached; 102 is
        // the word 0x0102 read digit by digit.
        EXPECT_TRUE (ctrl.initialize (&owner, 1));
        EXPECT_EQ (ctrl.m_connected, 1);
        EXPECT_EQ (ctrl.m_version, 102);

        // Pumping gives any queued arrival callback the chance to run; a device found during
        // initialize must not produce one.
        GuiTestEnvironment::pump (100);
        EXPECT_EQ (owner.matchings, 0);
    }

    TEST_F (HidCtrlTest, AControllerArrivingLaterIsAnnouncedOnceWithNoInput)
    {
        // With nothing attached initialize fails, yet the controller keeps listening, as the
        // announced arrival below shows.
        EXPECT_FALSE (ctrl.initialize (&owner, 1));
        EXPECT_EQ (ctrl.m_connected, 0);

        device.attach();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return owner.matchings == 1; }, loopMs));
        EXPECT_EQ (ctrl.m_connected, 1);
        EXPECT_EQ (ctrl.m_version, 102);
        EXPECT_EQ (ctrl.m_inputLength, 0u);
    }

    TEST_F (HidCtrlTest, ARemovalClearsEverythingAndStopsSending)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));

        // 0xF3 as the first byte is at least 0xF0, so the report passes the input filter and
        // reaches the owner.
        report.fill (0xF3);
        ASSERT_TRUE (device.sendInputReport (report.data(), report.size()));
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return owner.inputs == 1; }, loopMs));

        device.detach();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return owner.removals == 1; }, loopMs));
        EXPECT_EQ (ctrl.m_connected, 0);
        EXPECT_EQ (ctrl.m_version, 0);
        EXPECT_TRUE (isCleared (ctrl));
        // With no device held, sendData refuses.
        EXPECT_FALSE (ctrl.sendData (report.data(), report.size()));
    }

    TEST_F (HidCtrlTest, AnAcceptedReportIsInPlaceBeforeTheOwnerIsTold)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));

        // Bytes cycle from 0xF0 to 0xFF, so the first byte passes the filter and a shifted copy
        // would not compare equal.
        for (size_t i = 0; i < report.size(); ++i)
            report[i] = (unsigned char) (0xF0 + i % 16);

        bool seenInPlace = false;
        // Runs inside inputCallBack, so it sees m_input and m_inputLength as they are when the
        // owner is told.
        owner.onInput = [&] { seenInPlace = ctrl.m_inputLength == 64 && std::equal (report.begin(), report.end(), ctrl.m_input); };

        ASSERT_TRUE (device.sendInputReport (report.data(), report.size()));
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return owner.inputs == 1; }, loopMs));
        EXPECT_TRUE (seenInPlace);
    }

    TEST_F (HidCtrlTest, SendingWhileConnectedReachesTheDevice)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));

        report.fill (0x42);
        EXPECT_TRUE (ctrl.sendData (report.data(), report.size()));

        std::array<std::uint8_t, 128> received {};
        // 65 bytes arrive: report number 0 first, then the 64 data bytes, so the last byte sent
        // lands at index 64.
        EXPECT_EQ (device.receiveOutputReport (received.data(), received.size(), loopMs), 65u);
        EXPECT_EQ (received[64], 0x42);
    }

    TEST_F (HidCtrlTest, AfterFinalizeNoEventReachesTheControllerOrItsOwner)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));
        ctrl.finalize();

        report.fill (0xF0);
        device.sendInputReport (report.data(), report.size());
        device.detach();
        GuiTestEnvironment::pump (200);

        EXPECT_EQ (owner.inputs + owner.removals + owner.matchings, 0);
        // finalize stops the callbacks without resetting the fields, so m_connected stays 1 after
        // the detach.
        EXPECT_EQ (ctrl.m_connected, 1) << "the state is kept as it was";

        // Succeeds only because finalize gave up the single registration that otherwise makes a
        // second object's initialize fail.
        HidCtrl next;
        device.attach();
        EXPECT_TRUE (next.initialize (&owner, 1)) << "a new controller object takes the device again";
    }

    TEST_F (HidCtrlTest, ASecondControllerObjectStaysOutWhileTheFirstIsRegistered)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));

        HandlerRecorder otherOwner;
        HidCtrl other;
        // The refused object keeps no util or handler pointer, and its owner never hears of the
        // report that follows.
        EXPECT_FALSE (other.initialize (&otherOwner, 1));
        EXPECT_EQ (other.m_pHidUtil, nullptr);
        EXPECT_EQ (other.m_pHandler, nullptr);

        report.fill (0xF0);
        ASSERT_TRUE (device.sendInputReport (report.data(), report.size()));
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return owner.inputs == 1; }, loopMs));
        EXPECT_EQ (otherOwner.inputs, 0);
    }

    TEST_F (HidCtrlTest, SendingOnTheWorkerWhileTheControllerGoesEndsInAFailure)
    {
        device.attach();
        ASSERT_TRUE (ctrl.initialize (&owner, 1));

        // The device side keeps reading, so that only the unplug can make a send fail.
        std::atomic<bool> failed { false };
        std::thread reader ([&] {
            std::array<std::uint8_t, 128> received {};

            while (! failed)
                device.receiveOutputReport (received.data(), received.size(), 10);
        });

        // Sends back to back until one fails; setting failed also ends the reader's loop.
        std::thread worker ([&] {
            std::array<unsigned char, 64> bytes {};

            while (! failed)
                failed = ! ctrl.sendData (bytes.data(), bytes.size());
        });

        // Lets some sends succeed before the unplug.
        GuiTestEnvironment::pump (50);
        device.detach();
        const bool removed = GuiTestEnvironment::pumpUntil ([&] { return owner.removals == 1; }, loopMs);
        const bool stopped = GuiTestEnvironment::pumpUntil ([&] { return failed.load(); }, loopMs);
        // Both waits are bounded; failed is forced true so that both threads leave their loops
        // even after a timeout, before they are joined.
        failed = true;
        worker.join();
        reader.join();

        EXPECT_TRUE (removed);
        EXPECT_TRUE (stopped);
    }
}
