/*
 * Exercises the Linux layer that presents hidraw nodes through IOHIDManager and IOHIDDevice calls,
 * against devices faked by umockdev. Each controller is a USB device, its HID device and a hidraw
 * node whose /dev entry is a symlink to the slave side of a raw pseudo-terminal, so the test
 * writes input reports to the master and reads output reports from it. usbLocationId is checked on
 * its own first. The HidrawTestbed fixture builds the device tree, opens managers over every HID
 * device and records callbacks in Seen objects, pumping the GUI loop so run-loop sources fire.
 * Later tests cover listing, input and output, opening only the controller vendor's nodes, add and
 * remove events, and how refused nodes are retried and reported.
 */
#include "tests/support/FileModesObeyed.h"
#include "tests/support/GuiTestEnvironment.h"

#include "platform/CFNumber.h"
#include "platform/HidrawNodes.h"
#include "platform/IOHIDManager.h"
#include "platform/UdevHandles.h"

#include <umockdev.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
    // Upper bound for each wait on the loop.
    constexpr int loopMs = 3000;

    //==============================================================================
    struct LocationCase
    {
        int bus;
        const char* ports;
        std::int64_t location;
    };

    std::ostream& operator<< (std::ostream& out, const LocationCase& c)
    {
        return out << "bus " << c.bus << " ports " << c.ports;
    }

    class LocationTest : public testing::TestWithParam<LocationCase>
    {
    };

    TEST_P (LocationTest, PutsTheBusInTheTopByteAndOneNibblePerPort)
    {
        // The bus goes in bits 24–31 and each dotted port in one nibble downward from bits 20–23:
        // bus 3, ports 1.4.2 give 0x03000000 + 0x100000 + 0x40000 + 0x2000 = 0x03142000; six ports
        // fill the nibbles down to bits 0–3.
        EXPECT_EQ (usbLocationId (GetParam().bus, GetParam().ports), GetParam().location);
    }

    const LocationCase busesAndPortPaths[] {
        { 1, "4", 0x01400000 },
        { 3, "1.4.2", 0x03142000 },
        { 2, "1.2.3.4.5.6", 0x02123456 },
        { 0x80, "1", 0x80100000 },
    };

    INSTANTIATE_TEST_SUITE_P (BusesAndPortPaths, LocationTest, testing::ValuesIn (busesAndPortPaths));

    /** What the layer's callbacks saw, and on which thread. */
    struct Seen
    {
        int count = 0;
        bool onMessageThread = true;
        IOHIDDeviceRef device = nullptr;
        CFIndex length = 0;

        void note()
        {
            ++count;
            // Accumulated with &&, so one callback off the message thread leaves it false for
            // good; it starts true, so no callback at all also reads true.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }
    };

    //==============================================================================
    /** A controller as udev and sysfs show it, faked by umockdev: the USB device, its HID
        device and its hidraw node, the node served by a raw pseudo-terminal whose master the
        test reads and writes. */
    class HidrawTestbed : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The testbed has to exist before the library tells whether it fakes anything.
            testbed = umockdev_testbed_new();

            // When skipped, TearDown still frees the testbed, and master and slave are still -1
            // and left alone.
            if (! umockdev_in_mock_environment())
                GTEST_SKIP() << "needs umockdev-wrapper";

            termios raw {};
            // Raw mode turns off echo and line processing, so report bytes pass through the
            // pseudo-terminal unchanged.
            cfmakeraw (&raw);
            char slaveName[128] = {};
            ASSERT_EQ (::openpty (&master, &slave, slaveName, &raw, nullptr), 0);

            slavePath = slaveName;
        }

        void TearDown() override
        {
            // The manager is closed before the testbed that fakes its devices is freed.
            if (manager != nullptr)
                closeManager (manager);

            if (testbed != nullptr)
                g_object_unref (testbed);

            // A descriptor a test has already closed is set to -1 and skipped here.
            for (int fd : { master, slave })
                if (fd >= 0)
                    ::close (fd);
        }

        /** Adds the controller; its node leads to nodeTarget, by default the pseudo-terminal. */
        void addController (bool announce, std::string nodeTarget = {})
        {
            // An empty target means the pseudo-terminal's slave.
            if (nodeTarget.empty())
                nodeTarget = slavePath;

            // busnum 3 and devpath 1.4 give location 0x03140000; idVendor, idProduct and bcdDevice
            // are the hex strings the identity is read from.
            usb = adopt (umockdev_testbed_add_device (testbed, "usb", "3-1.4", nullptr,
                                                      "idVendor", "2b73", "idProduct", "004c", "bcdDevice", "0102",
                                                      "busnum", "3", "devpath", "1.4", nullptr,
                                                      "DEVTYPE", "usb_device", nullptr));
            // The HID device is a child of the USB device by syspath, which is how the listing
            // test finds the USB identity for the node.
            hid = adopt (umockdev_testbed_add_device (testbed, "hid", "0003:2B73:004C.0001", usb.c_str(), nullptr,
                                                      "HID_ID", "0003:00002B73:0000004C", nullptr));
            // The node's syspath is kept for the later remove uevent and device removal.
            node = addNode (hid, nodeName, nodeTarget, announce);
        }

        /** Adds another vendor's USB HID device on port 3-port, its node named nodeName and led to
            a file of its own; the file's path. */
        std::string addOtherDevice (const std::string& vendor, const std::string& product, const std::string& port,
                                    const std::string& otherNodeName, bool announce)
        {
            const auto otherUsb = adopt (umockdev_testbed_add_device (testbed, "usb", ("3-" + port).c_str(), nullptr,
                                                                      "idVendor", vendor.c_str(), "idProduct", product.c_str(),
                                                                      "bcdDevice", "0100", "busnum", "3", "devpath", port.c_str(), nullptr,
                                                                      "DEVTYPE", "usb_device", nullptr));
            // For example vendor 1050 and product 0407 give 0003:00001050:00000407.
            const auto hidId = "0003:0000" + vendor + ":0000" + product;
            const auto otherHid = adopt (umockdev_testbed_add_device (testbed, "hid", ("0003:" + vendor + ":" + product + ".0002").c_str(),
                                                                      otherUsb.c_str(), nullptr, "HID_ID", hidId.c_str(), nullptr));

            // A node anyone could open: only the manager's restraint keeps it closed.
            gchar* root = umockdev_testbed_get_root_dir (testbed);
            const auto target = std::string (root) + "/" + otherNodeName + "-device";
            g_free (root);
            // Mode 0666 means any open would succeed, so a descriptor count of 0 later shows that
            // the manager did not open it.
            const int file = ::open (target.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            EXPECT_GE (file, 0) << std::strerror (errno);
            ::close (file);

            addNode (otherHid, otherNodeName, target, announce);
            return target;
        }

        /** Adds a hidraw node under the HID device parent, as /dev/name leading to target; its
            syspath. */
        std::string addNode (const std::string& parent, const std::string& name, const std::string& target, bool announce)
        {
            const auto added = adopt (umockdev_testbed_add_device (testbed, "hidraw", name.c_str(), parent.c_str(), nullptr,
                                                                   "DEVNAME", ("/dev/" + name).c_str(), nullptr));

            // The testbed's node is a plain file; the pseudo-terminal carries the reports instead.
            gchar* root = umockdev_testbed_get_root_dir (testbed);
            const auto link = std::string (root) + "/dev/" + name;
            g_free (root);
            ::mkdir (link.substr (0, link.rfind ('/')).c_str(), 0755);
            ::unlink (link.c_str());
            EXPECT_EQ (::symlink (target.c_str(), link.c_str()), 0) << std::strerror (errno);

            // Without the uevent only a manager opened afterwards finds the node; with it, a
            // running manager hears of the arrival.
            if (announce)
                umockdev_testbed_uevent (testbed, added.c_str(), "add");

            return added;
        }

        /** How many of this process's descriptors are open on the file at path. */
        static int descriptorsOn (const std::string& path)
        {
            int count = 0;

            // /proc/self/fd holds one symlink per open descriptor, naming its file; a link that
            // cannot be read yields an empty path and is not counted.
            for (const auto& fd : std::filesystem::directory_iterator ("/proc/self/fd"))
            {
                std::error_code error;
                count += std::filesystem::read_symlink (fd.path(), error) == path ? 1 : 0;
            }

            return count;
        }

        /** Plugs the controller in and opens a manager over it; the controller's device, or null. */
        IOHIDDeviceRef plugInAndOpen()
        {
            addController (false);
            manager = openManager();
            // Null unless the manager holds exactly one device.
            return onlyDevice (manager);
        }

        /** A manager of every HID device that opens the controller vendor's nodes, or none. */
        static IOHIDManagerRef openManager (bool opensControllerNodes = true)
        {
            auto opened = IOHIDManagerCreate (kCFAllocatorDefault, 0);
            // nullptr criteria match every HID device.
            IOHIDManagerSetDeviceMatchingMultiple (opened, nullptr);

            // Only with this call does the manager open nodes of vendor 0x2B73; refusedAdvice is
            // the text it prints when an open is refused.
            if (opensControllerNodes)
                IOHIDManagerSetOpenedVendor (opened, 0x2B73, refusedAdvice);

            EXPECT_EQ (IOHIDManagerOpen (opened, 0), kIOReturnSuccess);
            return opened;
        }

        static constexpr const char* refusedAdvice = "Give this user the node.";

        static void closeManager (IOHIDManagerRef opened)
        {
            IOHIDManagerClose (opened, 0);
            CFRelease (opened);
        }

        /** Has the manager tell seen of every device that arrives from now on. */
        void watchArrivals (Seen& seen)
        {
            // The callback keeps the latest device that arrived; scheduling on the current run
            // loop lets the pumped loop deliver it.
            IOHIDManagerRegisterDeviceMatchingCallback (
                manager, [] (void* context, IOReturn, void*, IOHIDDeviceRef device) {
                    auto& s = *static_cast<Seen*> (context);
                    s.note();
                    s.device = device;
                },
                &seen);
            IOHIDManagerScheduleWithRunLoop (manager, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
        }

        /** The one device the manager holds, or null. */
        static IOHIDDeviceRef onlyDevice (IOHIDManagerRef manager)
        {
            auto set = IOHIDManagerCopyDevices (manager);

            // No set at all, or a count other than one, gives null.
            if (set == nullptr || CFSetGetCount (set) != 1)
                return nullptr;

            IOHIDDeviceRef device = nullptr;
            CFSetApplyFunction (
                set, [] (const void* value, void* context) { *static_cast<IOHIDDeviceRef*> (context) = (IOHIDDeviceRef) value; }, &device);
            CFRelease (set);
            return device;
        }

        static std::int64_t number (IOHIDDeviceRef device, const char* key)
        {
            SInt64 value = -1;
            auto property = IOHIDDeviceGetProperty (device, CFSTR (key));
            // -1 when the property is absent or does not convert to a 64-bit integer.
            return property != nullptr && CFNumberGetValue (static_cast<CFNumberRef> (property), kCFNumberSInt64Type, &value) ? value : -1;
        }

        static std::string adopt (gchar* path)
        {
            // Takes over a gchar string and frees it; null becomes an empty string.
            std::string s (path != nullptr ? path : "");
            g_free (path);
            return s;
        }

        UMockdevTestbed* testbed = nullptr;
        IOHIDManagerRef manager = nullptr;
        int master = -1, slave = -1;
        // nodeName may be changed by a test before addController runs.
        std::string nodeName = "hidraw0", slavePath, usb, hid, node;
    };
}

//==============================================================================
TEST_F (HidrawTestbed, ListsTheNodeWithTheIdentityOfItsUsbDevice)
{
    addController (false);

    udev_handles::Udev context (udev_new());
    const auto nodes = listHidrawNodes (context.get());
    ASSERT_EQ (nodes.size(), 1u);
    EXPECT_EQ (nodes[0].devnode, "/dev/hidraw0");
    EXPECT_EQ (nodes[0].vendorId, 0x2B73);
    EXPECT_EQ (nodes[0].productId, 0x4C);
    EXPECT_EQ (nodes[0].versionNumber, 0x0102);
    // 0x03140000 follows from busnum 3 and devpath 1.4 of the USB device.
    EXPECT_EQ (nodes[0].locationId, 0x03140000);

    // A manager over the same tree opens the node and shows it as a device with the same four
    // properties.
    manager = openManager();
    auto device = onlyDevice (manager);
    ASSERT_NE (device, nullptr) << "the manager opened the node";
    EXPECT_EQ (number (device, "VendorID"), 0x2B73);
    EXPECT_EQ (number (device, "ProductID"), 0x4C);
    EXPECT_EQ (number (device, "VersionNumber"), 0x0102);
    EXPECT_EQ (number (device, "LocationID"), 0x03140000);
}

TEST_F (HidrawTestbed, InputReportsReachTheCallbackOnTheMessageThread)
{
    auto device = plugInAndOpen();
    ASSERT_NE (device, nullptr);

    std::array<UInt8, 64> buffer {};
    Seen seen;
    // The callback receives the report in buffer along with its length; the device must be
    // scheduled on the run loop for the callback to fire.
    IOHIDDeviceRegisterInputReportCallback (
        device, buffer.data(), (CFIndex) buffer.size(),
        [] (void* context, IOReturn, void*, IOHIDReportType, UInt32, UInt8*, CFIndex length) {
            auto& s = *static_cast<Seen*> (context);
            s.note();
            s.length = length;
        },
        &seen);
    IOHIDDeviceScheduleWithRunLoop (device, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);

    std::array<std::uint8_t, 64> report {};
    // Bytes count down from 0xF0, so the first byte is 0xF0.
    for (size_t i = 0; i < report.size(); ++i)
        report[i] = (std::uint8_t) (0xF0 - i);

    // Writing to the master is the device sending an input report.
    ASSERT_EQ (::write (master, report.data(), report.size()), (ssize_t) report.size());
    ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return seen.count == 1; }, loopMs));
    EXPECT_TRUE (seen.onMessageThread);
    EXPECT_EQ (seen.length, 64);
    // The buffer holds exactly the 64 bytes written.
    EXPECT_EQ (buffer, report);
}

TEST_F (HidrawTestbed, AnOutputReportGoesOutAsReportZeroAndSixtyFourBytes)
{
    auto device = plugInAndOpen();
    ASSERT_NE (device, nullptr);

    std::array<UInt8, 64> report {};
    report.fill (0xA5);
    ASSERT_EQ (IOHIDDeviceSetReport (device, kIOHIDReportTypeOutput, 0, report.data(), (CFIndex) report.size()), kIOReturnSuccess);

    // A terminal carries a byte stream: gather the write, then make sure nothing follows it.
    std::array<std::uint8_t, 128> received {};
    size_t got = 0;
    pollfd p { master, POLLIN, 0 };

    // Waits up to loopMs while fewer than 65 bytes are in, then only 100 ms more, so any bytes
    // after the report would be read and fail the count.
    while (::poll (&p, 1, got < 65 ? loopMs : 100) > 0)
    {
        const auto n = ::read (master, received.data() + got, received.size() - got);

        if (n <= 0)
            break;

        got += (size_t) n;
    }

    // 65 bytes: report number 0, then the 64 data bytes.
    ASSERT_EQ (got, 65u);
    EXPECT_EQ (received[0], 0);
    EXPECT_TRUE (std::all_of (received.begin() + 1, received.begin() + 65, [] (auto b) { return b == 0xA5; }));
}

TEST_F (HidrawTestbed, OtherVendorsDevicesAreListedButTheirNodesAreNeverOpened)
{
    // The controller's terminal is then open only where the manager opened it.
    ::close (slave);
    // Set to -1 so TearDown does not close it a second time.
    slave = -1;

    addController (false);
    // Present before the manager opens, with no uevent.
    const auto securityKey = addOtherDevice ("1050", "0407", "2", "hidraw1", false);
    manager = openManager();

    Seen arrivals;
    // Arrivals are watched from here on, so only the game pad, which comes with a uevent, is
    // counted.
    watchArrivals (arrivals);
    const auto gamePad = addOtherDevice ("054c", "09cc", "3", "hidraw2", true);
    ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return arrivals.count == 1; }, loopMs));
    EXPECT_EQ (number (arrivals.device, "VendorID"), 0x054C);
    EXPECT_EQ (number (arrivals.device, "ProductID"), 0x09CC);

    auto listed = IOHIDManagerCopyDevices (manager);
    ASSERT_NE (listed, nullptr);
    // All three devices are listed, although only the controller's node is opened.
    EXPECT_EQ (CFSetGetCount (listed), 3);
    CFRelease (listed);

    // The only descriptor on the slave is the manager's, since the test closed its own.
    EXPECT_EQ (descriptorsOn (slavePath), 1) << "the controller's node is open";
    EXPECT_EQ (descriptorsOn (securityKey), 0) << "a node present at the start was opened";
    EXPECT_EQ (descriptorsOn (gamePad), 0) << "a node that arrived was opened";

    std::array<UInt8, 64> report {};
    // A device whose node was not opened refuses an output report with kIOReturnNotOpen.
    EXPECT_EQ (IOHIDDeviceSetReport (arrivals.device, kIOHIDReportTypeOutput, 0, report.data(), (CFIndex) report.size()), kIOReturnNotOpen);
}

TEST_F (HidrawTestbed, AddAndRemoveEventsReachTheCallbacksOnTheMessageThreadOnce)
{
    manager = openManager();
    // A manager with no devices reports no set at all.
    EXPECT_EQ (IOHIDManagerCopyDevices (manager), nullptr);

    Seen arrivals, removals;
    watchArrivals (arrivals);

    addController (true);
    ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return arrivals.count == 1; }, loopMs));
    EXPECT_TRUE (arrivals.onMessageThread);
    EXPECT_EQ (number (arrivals.device, "ProductID"), 0x4C);

    // Removal is registered on the device from the arrival callback and scheduled, so the pumped
    // loop delivers it.
    IOHIDDeviceRegisterRemovalCallback (
        arrivals.device, [] (void* context, IOReturn, void*) { static_cast<Seen*> (context)->note(); }, &removals);
    IOHIDDeviceScheduleWithRunLoop (arrivals.device, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);

    // The remove uevent comes first, then the device leaves the testbed.
    umockdev_testbed_uevent (testbed, node.c_str(), "remove");
    umockdev_testbed_remove_device (testbed, node.c_str());
    ::close (master); // the node hangs up as well: still one removal
    master = -1;

    ASSERT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return removals.count == 1; }, loopMs));
    // A further 200 ms shows that the uevent and the hang-up together still produced a single
    // removal.
    GuiTestEnvironment::pump (200);
    EXPECT_EQ (removals.count, 1);
    EXPECT_TRUE (removals.onMessageThread);
    // The removed device has left the manager.
    EXPECT_EQ (IOHIDManagerCopyDevices (manager), nullptr);
}

TEST_F (HidrawTestbed, AManagerNotToldWhichVendorToOpenListsTheControllerButOpensNoNode)
{
    ::close (slave);
    slave = -1;

    addController (false);
    // Without a vendor to open, the manager lists devices but opens none of their nodes.
    manager = openManager (false);

    auto listed = IOHIDManagerCopyDevices (manager);
    ASSERT_NE (listed, nullptr);
    EXPECT_EQ (CFSetGetCount (listed), 1);
    CFRelease (listed);

    // Listed yet not opened: no descriptor exists on the slave.
    EXPECT_EQ (descriptorsOn (slavePath), 0) << "the controller's node was opened";
}

TEST_F (HidrawTestbed, ANodeThatCannotBeOpenedIsNamedOnceAndLeftOut)
{
    // The node's symlink points at a path that does not exist, so opening it fails.
    addController (false, slavePath + "-gone");

    // The standard error stream is captured separately for each manager's open.
    testing::internal::CaptureStderr();
    auto first = openManager();
    const auto firstMessage = testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    auto second = openManager();
    const auto secondMessage = testing::internal::GetCapturedStderr();

    // The first manager names the node it could not open.
    EXPECT_NE (firstMessage.find ("open /dev/hidraw0: "), std::string::npos) << firstMessage;
    // The second manager in the same process says nothing about the same node, since a refusal is
    // said once per node and process.
    EXPECT_EQ (secondMessage, "");
    // The node that failed to open is left out of the manager's devices.
    EXPECT_EQ (IOHIDManagerCopyDevices (first), nullptr);
    closeManager (first);
    closeManager (second);
}

//==============================================================================
namespace
{
    /** The controller plugged in while the manager runs, its node not yet given to the user. */
    class SeatAccess : public HidrawTestbed
    {
    protected:
        /** Plugs the controller in with its node closed to the user, and starts listening to
            what the manager says on the standard error stream. */
        void plugInBeforeAccess()
        {
            manager = openManager();
            watchArrivals (arrivals);

            // Mode 0 on the slave makes the open fail for the seat's user; capture starts before
            // the add so that every message is caught.
            ASSERT_EQ (::chmod (slavePath.c_str(), 0), 0);
            testing::internal::CaptureStderr();
            addController (true);
        }

        // 0600 gives the owner read and write access.
        void giveAccess() { ASSERT_EQ (::chmod (slavePath.c_str(), 0600), 0); }

        // Root opens any node; the seat's user, whom the access is for, does not.
        FileModesObeyed asTheSeatsUser;
        Seen arrivals;
    };

    struct AccessCase
    {
        const char* story;
        const char* nodeName; ///< said once per node and process: a name no other test refuses
        bool unplugged;       ///< the controller goes again while its node waits for access
        // How often the refusal line for nodeName must appear in the captured stream.
        int refusalsSaid;
    };

    std::ostream& operator<< (std::ostream& out, const AccessCase& c) { return out << c.story; }

    class AccessNeverGiven : public SeatAccess, public testing::WithParamInterface<AccessCase>
    {
    };
}

TEST_F (SeatAccess, AControllerPluggedInBeforeItsAccessIsGivenIsTakenOnceItIs)
{
    ASSERT_NO_FATAL_FAILURE (plugInBeforeAccess());

    // The access comes a second later, from this thread: only a loop that goes on meanwhile and
    // tries the node again can see it.
    GuiTestEnvironment::pump (1000);
    // After a second with access denied, the node must not have been taken.
    EXPECT_EQ (arrivals.count, 0);
    giveAccess();

    // The manager's later retry picks up the node once its mode allows the open.
    EXPECT_TRUE (GuiTestEnvironment::pumpUntil ([&] { return arrivals.count == 1; }, loopMs));
    // A node that is taken in the end is never reported as refused.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << "a node that was taken was said to be refused";
    EXPECT_TRUE (arrivals.onMessageThread);
    EXPECT_EQ (number (arrivals.device, "ProductID"), 0x4C);
}

TEST_P (AccessNeverGiven, IsSaidOnceWhenTheTriesRunOutAndNothingIsTaken)
{
    // Set before the plug-in so that addController gives the node this case's name.
    nodeName = GetParam().nodeName;
    ASSERT_NO_FATAL_FAILURE (plugInBeforeAccess());
    GuiTestEnvironment::pump (200);

    // A remove uevent while the node waits for access makes the manager stop trying, so nothing is
    // said.
    if (GetParam().unplugged)
        umockdev_testbed_uevent (testbed, node.c_str(), "remove");

    // The tries must have run out within these 2.5 seconds in the plugged-in case.
    GuiTestEnvironment::pump (2500);
    const auto said = testing::internal::GetCapturedStderr();

    const auto refusal = "open /dev/" + nodeName + ": ";
    int refusals = 0;

    // Counts occurrences, searching again from one past each match.
    for (auto at = said.find (refusal); at != std::string::npos; at = said.find (refusal, at + 1))
        ++refusals;

    EXPECT_EQ (refusals, GetParam().refusalsSaid) << said;
    // The system's error text and the advice appear only when a refusal is said.
    EXPECT_EQ (said.find ("Permission denied") != std::string::npos, GetParam().refusalsSaid > 0) << said;
    EXPECT_EQ (said.find (refusedAdvice) != std::string::npos, GetParam().refusalsSaid > 0) << said;
    EXPECT_EQ (arrivals.count, 0);
    EXPECT_EQ (IOHIDManagerCopyDevices (manager), nullptr);
}

// Each case uses a node name no other test refuses, because a refusal is said only once per node
// and process.
const AccessCase plugs[] {
    { "plugged in", "hidraw7", false, 1 },
    { "plugged in and out again", "hidraw8", true, 0 },
};

INSTANTIATE_TEST_SUITE_P (Plugs, AccessNeverGiven, testing::ValuesIn (plugs));
