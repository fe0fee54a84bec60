/*
 * Tests HidUtil against virtual devices: which vendor and product it accepts, how arrivals and
 * removals reach its handler, how input reports are filtered and recorded, how the version word
 * becomes a decimal, and how output reports go out. start calls initialize, which registers the
 * single instance and the handler, and then deviceMatching, which reports whether an acceptable
 * device is already attached. Events arrive through the GUI loop, so each test pumps it until the
 * counts in the HandlerRecorder change or the wait times out.
 */
#include "tests/hid/HandlerRecorder.h"
#include "tests/support/GuiTestEnvironment.h"

#include "hid/HidUtil.h"

#include <array>
#include <cstring>

namespace
{
    constexpr int loopMs = 3000;

    /** Long enough for an event that should not come to have come. */
    void settle() { GuiTestEnvironment::pump (100); }

    //==============================================================================
    class HidUtilTest : public testing::Test
    {
    protected:
        bool start()
        {
            // If initialize fails, && skips deviceMatching, so start is false then too.
            return util.initialize (&handler, 1) && util.deviceMatching();
        }

        HandlerRecorder handler;
        HidUtil util;
    };

    struct ProductCase
    {
        std::optional<std::int64_t> vendor, product;
        bool accepted;
    };

    std::ostream& operator<< (std::ostream& out, const ProductCase& c)
    {
        // A missing id prints as -1, shown in hex as ffffffffffffffff.
        return out << std::hex << "vendor " << c.vendor.value_or (-1) << " product " << c.product.value_or (-1);
    }

    class ProductAcceptanceTest : public HidUtilTest, public testing::WithParamInterface<ProductCase>
    {
    };

    TEST_P (ProductAcceptanceTest, TakesOnlyTheControllersProducts)
    {
        // An absent vendor or product is given as nullopt, so the device has no such property at
        // all.
        VirtualHidDevice device ({ GetParam().vendor, GetParam().product, 0x0102, 0x01400000 });
        device.attach();

        // start is true only for vendor 0x2B73 with product 0x4C, 0x52, 0x53, 0x54 or no product;
        // 0x55, another vendor or no vendor is refused.
        EXPECT_EQ (start(), GetParam().accepted);
        settle();
        EXPECT_EQ (handler.matchings, 0) << "a device found at start is not announced";
    }

    const ProductCase vendorsAndProducts[] {
        { 0x2B73, 0x4C, true },
        { 0x2B73, 0x52, true },
        { 0x2B73, 0x53, true },
        { 0x2B73, 0x54, true },
        { 0x2B73, std::nullopt, true },
        { 0x2B73, 0x55, false },
        { 0x1234, 0x4C, false },
        { std::nullopt, 0x4C, false },
    };

    INSTANTIATE_TEST_SUITE_P (VendorsAndProducts, ProductAcceptanceTest, testing::ValuesIn (vendorsAndProducts));

    TEST_F (HidUtilTest, ArrivalAndRemovalReachTheHandlerOnceEach)
    {
        VirtualHidDevice first (kpxController (0x01100000)), second (kpxController (0x01200000));

        // False with nothing attached, but the registration made by initialize still hears the
        // arrival below.
        EXPECT_FALSE (start());

        first.attach();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return handler.matchings == 1; }, loopMs));

        second.attach();
        settle();
        // While the first controller is held, a second one's arrival is not passed on.
        EXPECT_EQ (handler.matchings, 1) << "a second controller while one is held";

        first.detach();
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return handler.removals == 1; }, loopMs));
        // The extra settle shows that no second removal follows.
        settle();
        EXPECT_EQ (handler.removals, 1);
        // The version reads 0 once the held device is gone.
        EXPECT_EQ (util.deviceVersion(), 0);

        first.attach();
        // Re-attaching the first controller is announced again, taking the count to 2.
        EXPECT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return handler.matchings == 2; }, loopMs));
    }

    TEST_F (HidUtilTest, ASecondInstanceCannotRegister)
    {
        ASSERT_TRUE (util.initialize (&handler, 1));

        HandlerRecorder otherHandler;
        HidUtil other;
        EXPECT_FALSE (other.initialize (&otherHandler, 1));
        // The refused instance leaves m_pinstance pointing at the first one.
        EXPECT_EQ (HidUtil::m_pinstance, &util);
    }

    //==============================================================================
    struct InputCase
    {
        std::uint8_t firstByte;
        std::size_t length;
        bool passedOn;
        unsigned long recorded;
    };

    std::ostream& operator<< (std::ostream& out, const InputCase& c)
    {
        return out << std::hex << "first byte " << (int) c.firstByte << std::dec << " length " << c.length;
    }

    class InputFilterTest : public HidUtilTest, public testing::WithParamInterface<InputCase>
    {
    };

    TEST_P (InputFilterTest, PassesOnOnlyReportsFromF0AndRecordsEveryLength)
    {
        const auto c = GetParam();
        VirtualHidDevice device (kpxController());
        device.attach();
        ASSERT_TRUE (start());

        // Every byte but the first is 0x5A; only the first byte decides the filter.
        std::vector<std::uint8_t> report (c.length, 0x5A);
        report[0] = c.firstByte;
        ASSERT_TRUE (device.sendInputReport (report.data(), report.size()));

        // The buffer starts zeroed: the report's first byte in it shows that the report was handled.
        std::array<unsigned char, 64> copy {};
        // Polls deviceInput, since a filtered-out report never raises inputs; no case has a first
        // byte of 0, so the zeroed copy's first byte changes only once the report is recorded.
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { util.deviceInput (copy.data(), 64, 0); return copy[0] == c.firstByte; }, loopMs));

        // The recorded length is capped at 64: a 100-byte report records 64, a 10-byte one 10.
        EXPECT_EQ (util.deviceInput (copy.data(), 64, 0), c.recorded);
        // Reports whose first byte is 0xF0 or above are passed on; 0x7F and 0xEF are recorded but
        // not passed on.
        EXPECT_EQ (handler.inputs, c.passedOn ? 1 : 0);
    }

    const InputCase firstBytesAndLengths[] {
        { 0xF0, 64, true, 64 },
        { 0x7F, 64, false, 64 },
        { 0xEF, 64, false, 64 },
        { 0xF5, 10, true, 10 },
        { 0xFF, 100, true, 64 },
    };

    INSTANTIATE_TEST_SUITE_P (FirstBytesAndLengths, InputFilterTest, testing::ValuesIn (firstBytesAndLengths));

    TEST_F (HidUtilTest, InputCopiesAtMostTheAskedLengthAndRefusesWithoutBufferOrDevice)
    {
        std::array<unsigned char, 64> copy {};
        // With no device held, nothing is copied.
        EXPECT_EQ (util.deviceInput (copy.data(), 64, 0), 0u) << "no device held";

        VirtualHidDevice device (kpxController());
        device.attach();
        ASSERT_TRUE (start());

        std::array<std::uint8_t, 64> report {};
        report.fill (0xF1);
        ASSERT_TRUE (device.sendInputReport (report.data(), report.size()));
        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return handler.inputs == 1; }, loopMs));

        // A null buffer or a zero length copies nothing.
        EXPECT_EQ (util.deviceInput (nullptr, 64, 0), 0u);
        EXPECT_EQ (util.deviceInput (copy.data(), 0, 0), 0u);
        // Asking for 8 copies 8 of the 64 recorded bytes.
        EXPECT_EQ (util.deviceInput (copy.data(), 8, 0), 8u);
        // Reading does not consume the report.
        EXPECT_EQ (util.deviceInput (copy.data(), 64, 0), 64u) << "the report stays for a second read";
    }

    //==============================================================================
    struct VersionCase
    {
        std::int64_t word;
        int decimal;
    };

    std::ostream& operator<< (std::ostream& out, const VersionCase& c)
    {
        return out << std::hex << "word " << c.word;
    }

    class DeviceVersionTest : public HidUtilTest, public testing::WithParamInterface<VersionCase>
    {
    };

    // Each hex digit is multiplied by its decimal place value: 0x0102 gives 100 + 2 = 102, 0x00A0
    // gives 10 × 10 = 100, 0xA000 gives 10 × 1000 = 10000.
    TEST_P (DeviceVersionTest, ReadsTheWordDigitByDigit)
    {
        VirtualHidDevice device ({ 0x2B73, 0x4C, GetParam().word, 0x01400000 });
        device.attach();
        ASSERT_TRUE (start());
        EXPECT_EQ (util.deviceVersion(), GetParam().decimal);
    }

    const VersionCase versionWords[] {
        { 0x0102, 102 },
        { 0x00A0, 100 },
        { 0x0123, 123 },
        { 0x1000, 1000 },
        { 0xA000, 10000 },
    };

    INSTANTIATE_TEST_SUITE_P (VersionWords, DeviceVersionTest, testing::ValuesIn (versionWords));

    //==============================================================================
    TEST_F (HidUtilTest, OutputGoesOutAsReportZeroAndThenTheBytes)
    {
        VirtualHidDevice device (kpxController());
        device.attach();
        ASSERT_TRUE (start());

        std::array<unsigned char, 64> report {};
        // Bytes 1 to 64, so a missing, shifted or dropped byte fails the comparison.
        for (size_t i = 0; i < report.size(); ++i)
            report[i] = (unsigned char) (i + 1);

        ASSERT_TRUE (util.deviceOutput (report.data(), report.size()));

        std::array<std::uint8_t, 128> received {};
        // The device gets report number 0 followed by the 64 bytes, 65 in all.
        ASSERT_EQ (device.receiveOutputReport (received.data(), received.size(), loopMs), 65u);
        EXPECT_EQ (received[0], 0);
        EXPECT_EQ (std::memcmp (received.data() + 1, report.data(), report.size()), 0);
    }

    TEST_F (HidUtilTest, OutputIsRefusedWithoutDataLengthOrDevice)
    {
        std::array<unsigned char, 64> report {};
        // With no device held, output is refused.
        EXPECT_FALSE (util.deviceOutput (report.data(), report.size())) << "no device held";

        VirtualHidDevice device (kpxController());
        device.attach();
        ASSERT_TRUE (start());

        EXPECT_FALSE (util.deviceOutput (nullptr, 64));
        EXPECT_FALSE (util.deviceOutput (report.data(), 0));

        std::array<std::uint8_t, 128> received {};
        // A 100 ms wait that yields no bytes shows that the refused calls sent nothing.
        EXPECT_EQ (device.receiveOutputReport (received.data(), received.size(), 100), 0u) << "nothing reached the device";
    }

    TEST_F (HidUtilTest, OutputToADetachedDeviceFailsAndTheDeviceIsLetGoOnce)
    {
        VirtualHidDevice device (kpxController());
        device.attach();
        ASSERT_TRUE (start());

        device.detach();
        std::array<unsigned char, 64> report {};
        // The send fails at once because the node is gone, before the loop delivers the removal.
        EXPECT_FALSE (util.deviceOutput (report.data(), report.size())) << "the node hung up before the loop noticed";

        ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return handler.removals == 1; }, loopMs));
        // After the removal, sends keep failing.
        EXPECT_FALSE (util.deviceOutput (report.data(), report.size()));
    }
}
