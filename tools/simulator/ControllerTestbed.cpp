/*
 * Fakes a USB controller with a hidraw node inside a umockdev testbed and connects that node to a
 * SimulatedController through a raw pseudo-terminal. plugIn registers a USB device, then a HID
 * device under it, then the hidraw node under that. It links the node's file in the testbed root
 * to the pseudo-terminal's slave, starts the simulator on the master, and only then sends the
 * "add" uevent. unplug undoes this in reverse order and clears nodeSysPath, which is the one state
 * isPluggedIn reads. Impl owns the testbed, the pseudo-terminal and the simulator, so their
 * lifetimes end with the testbed object.
 */
#include "tools/simulator/ControllerTestbed.h"

#include <umockdev.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace
{
    constexpr const char* nodeName = "hidraw0";

    /** A pseudo-terminal in raw mode: it passes every byte through unchanged, as a hidraw node does. */
    struct RawPty
    {
        RawPty()
        {
            master = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);

            // Any failed step throws, so the constructor never leaves a half-open master behind as
            // a valid object.
            if (master < 0 || ::grantpt (master) != 0 || ::unlockpt (master) != 0)
                throw std::runtime_error ("cannot open a pseudo-terminal");

            termios t {};
            ::tcgetattr (master, &t);
            ::cfmakeraw (&t);
            ::tcsetattr (master, TCSANOW, &t);

            // ptsname is read before the slave is opened, because the open needs that path.
            slavePath = ::ptsname (master);

            // Held open so that the master reads no hang-up while the program has not opened
            // the node yet, or between two of its opens.
            slave = ::open (slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);

            ::tcgetattr (slave, &t);
            ::cfmakeraw (&t);
            ::tcsetattr (slave, TCSANOW, &t);
        }

        ~RawPty()
        {
            ::close (slave);
            ::close (master);
        }

        /** Fills the way from the node to the master until there is no room: the master is no
            longer read, and a write to the node then finds it full. */
        void fillTowardsMaster()
        {
            ::fcntl (slave, F_SETFL, ::fcntl (slave, F_GETFL) | O_NONBLOCK);
            // The bytes written here are never read, so their value does not matter.
            const char unread[4096] {};

            // The slave was just made non-blocking, so a write returns -1 once the buffer toward
            // the master is full, and the loop ends there instead of blocking.
            while (::write (slave, unread, sizeof (unread)) > 0)
            {
            }
        }

        int master = -1, slave = -1;
        std::string slavePath;
    };
}

//==============================================================================
struct ControllerTestbed::Impl
{
    // The testbed is created here, but nothing is registered in it until plugIn.
    Impl (SimulatedController::Settings s, ControllerIdentity id) : settings (s), identity (id)
    {
        testbed = umockdev_testbed_new();
    }

    ~Impl()
    {
        if (simulator != nullptr)
            simulator->stop();

        g_object_unref (testbed);
    }

    SimulatedController::Settings settings;
    ControllerIdentity identity;
    UMockdevTestbed* testbed = nullptr;
    // nodeSysPath doubles as the plugged-in flag: it is non-empty only between plugIn and unplug.
    std::string usbPath, hidPath, nodeSysPath, nodeFile;
    std::unique_ptr<RawPty> pty;
    std::unique_ptr<SimulatedController> simulator;
};

ControllerTestbed::ControllerTestbed (SimulatedController::Settings settings, ControllerIdentity identity)
    : impl (std::make_unique<Impl> (settings, identity))
{
}

ControllerTestbed::~ControllerTestbed()
{
    // Removing the devices through unplug keeps the uevents and the node file consistent when a
    // test ends with the controller still attached.
    if (isPluggedIn())
        unplug();
}

bool ControllerTestbed::isFaking()
{
    return umockdev_in_mock_environment();
}

void ControllerTestbed::plugIn()
{
    if (isPluggedIn())
        return;

    auto& id = impl->identity;
    // With the default identity, hidName becomes "0003:2B73:004C.0001" and hidId becomes
    // "0003:00002B73:0000004C".
    auto upper = [] (std::string s) { for (auto& c : s) c = (char) std::toupper ((unsigned char) c); return s; };
    const std::string hidName = "0003:" + upper (id.vendor) + ":" + upper (id.product) + ".0001";
    const std::string hidId = "0003:0000" + upper (id.vendor) + ":0000" + upper (id.product);

    // Frees the string that umockdev returns and maps a null result to an empty path.
    auto take = [] (gchar* path) { std::string s (path != nullptr ? path : ""); g_free (path); return s; };

    impl->usbPath = take (umockdev_testbed_add_device (impl->testbed, "usb", "1-4", nullptr,
                                                       "idVendor", id.vendor, "idProduct", id.product,
                                                       "bcdDevice", id.bcdDevice, "busnum", id.busnum, "devpath", id.devpath, nullptr,
                                                       "DEVTYPE", "usb_device", nullptr));
    impl->hidPath = take (umockdev_testbed_add_device (impl->testbed, "hid", hidName.c_str(), impl->usbPath.c_str(), nullptr,
                                                       "HID_ID", hidId.c_str(), "HID_NAME", "KPX-TLK4", nullptr));
    impl->nodeSysPath = take (umockdev_testbed_add_device (impl->testbed, "hidraw", nodeName, impl->hidPath.c_str(), nullptr,
                                                           "DEVNAME", (std::string ("/dev/") + nodeName).c_str(), nullptr));

    // umockdev backs the node with a plain file; a PTY behind it carries reports both ways.
    impl->pty = std::make_unique<RawPty>();
    gchar* root = umockdev_testbed_get_root_dir (impl->testbed);
    impl->nodeFile = std::string (root) + "/dev/" + nodeName;
    g_free (root);
    ::mkdir (impl->nodeFile.substr (0, impl->nodeFile.rfind ('/')).c_str(), 0755);
    ::unlink (impl->nodeFile.c_str());

    if (::symlink (impl->pty->slavePath.c_str(), impl->nodeFile.c_str()) != 0)
        throw std::runtime_error ("cannot link the node to the pseudo-terminal");

    impl->simulator = std::make_unique<SimulatedController> (impl->pty->master, impl->settings);
    // The stall handler captures a raw pointer to the pseudo-terminal, which stays valid while
    // impl->pty holds it.
    impl->simulator->setStallHandler ([pty = impl->pty.get()] { pty->fillTowardsMaster(); });
    impl->simulator->start();

    // The announcement comes last, so anything that reacts to "add" finds a node that is already
    // linked and served.
    umockdev_testbed_uevent (impl->testbed, impl->nodeSysPath.c_str(), "add");
}

void ControllerTestbed::unplug()
{
    if (! isPluggedIn())
        return;

    // Children are removed before their parents: first the node, then the HID device, then the USB
    // device.
    umockdev_testbed_uevent (impl->testbed, impl->nodeSysPath.c_str(), "remove");
    umockdev_testbed_remove_device (impl->testbed, impl->nodeSysPath.c_str());
    umockdev_testbed_remove_device (impl->testbed, impl->hidPath.c_str());
    umockdev_testbed_remove_device (impl->testbed, impl->usbPath.c_str());
    ::unlink (impl->nodeFile.c_str());
    impl->nodeSysPath.clear();

    // The simulator keeps what it received for the test to look at; the wire is cut.
    if (impl->simulator != nullptr)
        impl->simulator->stop();
}

bool ControllerTestbed::isPluggedIn() const noexcept
{
    return ! impl->nodeSysPath.empty();
}

SimulatedController& ControllerTestbed::controller()
{
    // After unplug this still returns the stopped simulator; it throws only before the first
    // plugIn.
    if (impl->simulator == nullptr)
        throw std::logic_error ("the controller was never plugged in");

    return *impl->simulator;
}

std::string ControllerTestbed::nodePath() const
{
    // The path is always the same constant and does not depend on the testbed root, where the node
    // file actually lives.
    return std::string ("/dev/") + nodeName;
}
