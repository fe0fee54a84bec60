/*
 * Tests the global device list built over an IOHIDManager. HIDBuildDeviceList fills
 * gIOHIDManagerRef and gDeviceCFArrayRef, and HIDGetFirstDevice and HIDGetNextDevice walk that
 * array with gDeviceIndex as the cursor. Tests attach VirtualHidDevices of one made-up product at
 * chosen locations, build the list, and compare the walk, the cursor and the property getters with
 * expected values, skipping real devices by vendor and product. TearDown releases the list, closes
 * and releases the manager and zeroes the cursor, so each test starts with no globals set. A
 * parameterised suite checks which keys hu_SetUpMatchingDictionary puts into its dictionary.
 */
#include "tests/hid/HandlerRecorder.h"

#include "hid/HidDeviceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    // Devices of this made-up product are ours; a machine may show real HID devices beside them.
    constexpr std::int64_t testProduct = 0x77;

    // Real devices on the machine may be in the list too; only devices with vendor 0x2B73 and the
    // test product are compared.
    bool isOurs (IOHIDDeviceRef device)
    {
        return IOHIDDevice_GetVendorID (device) == 0x2B73 && IOHIDDevice_GetProductID (device) == testProduct;
    }

    IOHIDDeviceRef listed (CFIndex index)
    {
        // Reads the device ref at a list position, the same position numbering the cursor uses.
        return (IOHIDDeviceRef) CFArrayGetValueAtIndex (gDeviceCFArrayRef, index);
    }

    /** A manager of its own that holds every device, so its handles are not in the list. */
    struct SecondManager
    {
        // nullptr criteria make this manager match every device; its own refs are separate objects
        // from those in the global list.
        SecondManager()
        {
            IOHIDManagerSetDeviceMatchingMultiple (manager, nullptr);
            IOHIDManagerOpen (manager, 0);
            devices = IOHIDManagerCopyDevices (manager);
        }

        // Releases the copied set first, then closes and releases the manager.
        ~SecondManager()
        {
            if (devices != nullptr)
                CFRelease (devices);

            IOHIDManagerClose (manager, 0);
            CFRelease (manager);
        }

        IOHIDDeviceRef anyDevice() const
        {
            IOHIDDeviceRef first = nullptr;
            // Keeps the first element CFSetApplyFunction visits; set order is unspecified, so any
            // one of the set's devices may come back.
            CFSetApplyFunction (
                devices, [] (const void* value, void* context) {
                    auto& found = *static_cast<IOHIDDeviceRef*> (context);
                    if (found == nullptr)
                        found = (IOHIDDeviceRef) value;
                },
                &first);
            return first;
        }

        IOHIDManagerRef manager = IOHIDManagerCreate (kCFAllocatorDefault, 0);
        CFSetRef devices = nullptr;
    };

    //==============================================================================
    class DeviceListTest : public testing::Test
    {
    protected:
        void TearDown() override
        {
            HIDReleaseDeviceList();

            if (gIOHIDManagerRef != nullptr)
            {
                IOHIDManagerClose (gIOHIDManagerRef, 0);
                CFRelease (gIOHIDManagerRef);
                gIOHIDManagerRef = nullptr;
            }

            gDeviceIndex = 0;
        }

        // Each device stays alive in devices until the fixture ends; attaching out of order lets a
        // test show that the list does not follow attach order.
        void attachAt (std::initializer_list<std::int64_t> locations)
        {
            for (auto location : locations)
            {
                devices.push_back (std::make_unique<VirtualHidDevice> (VirtualHidDevice::Properties { 0x2B73, testProduct, 0x0100, location }));
                devices.back()->attach();
            }
        }

        /** The locations of our devices, in the order a whole walk yields them. */
        static std::vector<std::int64_t> walkOurLocations()
        {
            std::vector<std::int64_t> locations;

            // A walk starts at HIDGetFirstDevice and passes each device back to get the next,
            // until null.
            for (auto d = HIDGetFirstDevice(); d != nullptr; d = HIDGetNextDevice (d))
                if (isOurs (d))
                    locations.push_back (IOHIDDevice_GetLocationID (d));

            return locations;
        }

        std::vector<std::unique_ptr<VirtualHidDevice>> devices;
    };

    // Expected order is by ascending location with 0x80000000 after 0x7FFFFFFF: the top bit counts
    // as a large unsigned value, not as a sign.
    TEST_F (DeviceListTest, AWalkYieldsEveryDeviceOnceByLocationWithTheTopBitAsUnsigned)
    {
        attachAt ({ 0x80000000, 0x01400000, 0x7FFFFFFF, 0x01100000 });

        ASSERT_TRUE (HIDBuildDeviceList (0, 0));

        const std::vector<std::int64_t> expected { 0x01100000, 0x01400000, 0x7FFFFFFF, 0x80000000 };
        EXPECT_EQ (walkOurLocations(), expected);
        // HIDGetFirstDevice resets the cursor, so a second walk yields the same list again.
        EXPECT_EQ (walkOurLocations(), expected) << "a second walk starts over";
    }

    TEST_F (DeviceListTest, AfterTheEndTheWalkStaysEndedUntilItStartsAgain)
    {
        attachAt ({ 0x01100000, 0x01200000 });
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));

        const auto count = CFArrayGetCount (gDeviceCFArrayRef);
        auto last = listed (count - 1);

        HIDGetFirstDevice();
        // Puts the cursor on the last device, as if a walk had reached it.
        gDeviceIndex = count - 1;
        EXPECT_EQ (HIDGetNextDevice (last), nullptr);
        // Past the end the cursor equals the count, and later calls return null even for a device
        // that is in the list.
        EXPECT_EQ (gDeviceIndex, count);
        EXPECT_EQ (HIDGetNextDevice (last), nullptr);
        EXPECT_EQ (HIDGetNextDevice (listed (0)), nullptr);

        // Only HIDGetFirstDevice resets the cursor, to 0, and returns position 0 again.
        EXPECT_EQ (HIDGetFirstDevice(), listed (0));
        EXPECT_EQ (gDeviceIndex, 0);
    }

    TEST_F (DeviceListTest, ADeviceAwayFromTheCursorMovesTheCursorToTheOneAfterIt)
    {
        attachAt ({ 0x01100000, 0x01200000, 0x01300000 });
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));
        ASSERT_GE (CFArrayGetCount (gDeviceCFArrayRef), 3);

        HIDGetFirstDevice();
        // From cursor 0, asking for the device after listed(1) finds it at position 1 and returns
        // position 2, leaving the cursor at 2.
        EXPECT_EQ (HIDGetNextDevice (listed (1)), listed (2));
        EXPECT_EQ (gDeviceIndex, 2);
    }

    TEST_F (DeviceListTest, ADeviceNotInTheListEndsTheWalk)
    {
        attachAt ({ 0x01100000, 0x01200000 });
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));

        SecondManager other;
        // A ref from the second manager is a different object, so the list does not contain it.
        auto stranger = other.anyDevice();
        ASSERT_NE (stranger, nullptr);

        HIDGetFirstDevice();
        EXPECT_EQ (HIDGetNextDevice (stranger), nullptr);
        // A device that is not found sets the cursor to -1, after which every call returns null.
        EXPECT_EQ (gDeviceIndex, -1);
        EXPECT_EQ (HIDGetNextDevice (listed (0)), nullptr);
    }

    TEST_F (DeviceListTest, TheFirstDeviceOfNoListOrAnEmptyListIsNone)
    {
        // After TearDown no list exists: HIDGetFirstDevice still resets the cursor from 5 to 0 and
        // returns null, and HIDGetNextDevice of null returns null.
        gDeviceIndex = 5;
        EXPECT_EQ (HIDGetFirstDevice(), nullptr);
        EXPECT_EQ (gDeviceIndex, 0);
        EXPECT_EQ (HIDGetNextDevice (nullptr), nullptr);

        // An empty array gives the same result as no array.
        gDeviceCFArrayRef = CFArrayCreateMutable (kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        gDeviceIndex = 5;
        EXPECT_EQ (HIDGetFirstDevice(), nullptr);
        EXPECT_EQ (gDeviceIndex, 0);
    }

    TEST_F (DeviceListTest, ARebuildKeepsTheListAndCursorWhenTheManagerHasNoDevices)
    {
        attachAt ({ 0x01100000 });
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));
        auto list = gDeviceCFArrayRef;
        gDeviceIndex = 1;

        // A manager whose criteria no device meets reports no device set at all.
        auto full = gIOHIDManagerRef;
        // A new manager, never given criteria or opened, replaces gIOHIDManagerRef for this one
        // build.
        gIOHIDManagerRef = IOHIDManagerCreate (kCFAllocatorDefault, 0);
        // The build still returns true, but with no device set it leaves both the list and the
        // cursor as they were.
        ASSERT_TRUE (HIDBuildDeviceList (0xFF00, 1));
        EXPECT_EQ (IOHIDManagerCopyDevices (gIOHIDManagerRef), nullptr);

        EXPECT_EQ (gDeviceCFArrayRef, list);
        EXPECT_EQ (gDeviceIndex, 1);

        // The temporary manager is released here and the original is restored so that TearDown
        // closes and releases it.
        IOHIDManagerClose (gIOHIDManagerRef, 0);
        CFRelease (gIOHIDManagerRef);
        gIOHIDManagerRef = full;
    }

    TEST_F (DeviceListTest, ASecondBuildKeepsTheManagerAndRebuildsTheList)
    {
        attachAt ({ 0x01100000 });
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));
        auto manager = gIOHIDManagerRef;
        // HIDReleaseDeviceList drops the list but leaves the manager in place.
        HIDReleaseDeviceList();

        // A later build reuses the existing manager rather than creating another, and rebuilds the
        // list from it.
        ASSERT_TRUE (HIDBuildMultiDeviceList (nullptr, nullptr, 0));
        EXPECT_EQ (gIOHIDManagerRef, manager);
        ASSERT_NE (gDeviceCFArrayRef, nullptr);
        EXPECT_EQ (walkOurLocations(), std::vector<std::int64_t> { 0x01100000 });
    }

    TEST_F (DeviceListTest, GettersReadZeroForNoDeviceAndAbsentProperties)
    {
        // bare has no version and no location property; full has both, its location with the top
        // bit set.
        VirtualHidDevice bare ({ 0x2B73, testProduct, std::nullopt, std::nullopt });
        VirtualHidDevice full ({ 0x2B73, testProduct, 0x0102, 0x80000000 });
        bare.attach();
        full.attach();
        ASSERT_TRUE (HIDBuildDeviceList (0, 0));

        IOHIDDeviceRef withAll = nullptr, without = nullptr;

        // Ours are told apart by location: bare reads 0 and full reads non-zero.
        for (auto d = HIDGetFirstDevice(); d != nullptr; d = HIDGetNextDevice (d))
            if (isOurs (d))
                (IOHIDDevice_GetLocationID (d) != 0 ? withAll : without) = d;

        ASSERT_NE (withAll, nullptr);
        ASSERT_NE (without, nullptr);

        struct Getter
        {
            long (*read) (IOHIDDeviceRef);
            long full;
        };
        // 11123 is 0x2B73 and 2147483648L is 0x80000000 in decimal: the location comes back as a
        // positive long, not sign-extended from 32 bits.
        const Getter getters[] = { { IOHIDDevice_GetVendorID, 11123 },
                                   { IOHIDDevice_GetProductID, testProduct },
                                   { IOHIDDevice_GetVersionNumber, 0x0102 },
                                   { IOHIDDevice_GetLocationID, 2147483648L } };

        for (auto& g : getters)
        {
            // Every getter reads 0 for a null device.
            EXPECT_EQ (g.read (nullptr), 0);
            EXPECT_EQ (g.read (withAll), g.full);
        }

        // Absent properties read 0, not an error value.
        EXPECT_EQ (IOHIDDevice_GetVersionNumber (without), 0);
        EXPECT_EQ (IOHIDDevice_GetLocationID (without), 0);
    }

    //==============================================================================
    struct MatchingCase
    {
        UInt32 usagePage, usage;
        // Whether the dictionary must hold PrimaryUsagePage and PrimaryUsage for this case.
        bool hasPage, hasUsage;
    };

    std::ostream& operator<< (std::ostream& out, const MatchingCase& c)
    {
        return out << std::hex << "page " << c.usagePage << " usage " << c.usage;
    }

    class MatchingDictionaryTest : public testing::TestWithParam<MatchingCase>
    {
    };

    TEST_P (MatchingDictionaryTest, HoldsThePageAndUsageThatAreSet)
    {
        const auto c = GetParam();
        auto dict = hu_SetUpMatchingDictionary (c.usagePage, c.usage);
        ASSERT_NE (dict, nullptr);

        // Returns the key's int value, or nullopt if the key is absent or its value does not
        // convert.
        auto read = [dict] (const char* key) -> std::optional<int> {
            auto value = CFDictionaryGetValue (dict, CFSTR (key));
            int n = 0;

            if (value == nullptr || ! CFNumberGetValue (static_cast<CFNumberRef> (value), kCFNumberIntType, &n))
                return std::nullopt;

            return n;
        };

        EXPECT_EQ (read ("PrimaryUsagePage"), c.hasPage ? std::optional<int> ((int) c.usagePage) : std::nullopt);
        EXPECT_EQ (read ("PrimaryUsage"), c.hasUsage ? std::optional<int> ((int) c.usage) : std::nullopt);
        CFRelease (dict);
    }

    // A page of 0 gives neither key, even with usage 5; page 0xFF00 with usage 0 gives only the
    // page; both non-zero give both keys.
    const MatchingCase pagesAndUsages[] {
        { 0, 0, false, false },
        { 0, 5, false, false },
        { 0xFF00, 0, true, false },
        { 0xFF00, 1, true, true },
    };

    INSTANTIATE_TEST_SUITE_P (PagesAndUsages, MatchingDictionaryTest, testing::ValuesIn (pagesAndUsages));
}
