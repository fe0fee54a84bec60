// The simulated KPX-TLK4 as a real USB device, on a kernel with its own USB stack: a configfs HID
// gadget (bound to a device controller such as dummy_hcd's) whose device side, /dev/hidg0, the
// simulator serves. The host's kernel then enumerates it as any controller, with usbhid,
// hidraw, udev and the seat's access in between.
//
//   gadget-controller --gadget DIR --device-version 1.00 [--after-finish 1.05]
//                     [--fault REQUEST:N:removal|stops-reading] [--expect FILE] [--requests-out FILE]
//
// DIR is the gadget's configfs folder, its HID function made already. The controller serves
// each binding of the gadget in turn until SIGTERM or SIGINT; it prints the first request of each
// kind as it comes, and after each binding one line of what it received. On the finish report (firmware written) and on the reboot report it
// reboots as hardware does: the gadget is unbound and bound again, with the firmware version
// it then has as bcdDevice, so that the host sees it leave and come back. A removal fault
// unbinds the gadget; a controller that stops reading leaves the host's writes to the kernel.
// The faults strike in the first binding only. --expect compares each accepted block with the
// file; --requests-out keeps the first binding's requests, 64 bytes each, for a replay.

#include "tools/simulator/SimulatedController.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
    using Request = SimulatedController::Request;
    using Clock = std::chrono::steady_clock;

    volatile std::sig_atomic_t stopRequested = 0;

    const char* const hidg = "/dev/hidg0";
    constexpr auto checkEvery = std::chrono::milliseconds (20);

    std::string readText (const std::string& path)
    {
        std::ifstream in (path);
        std::string text;
        std::getline (in, text);
        return text;
    }

    bool writeText (const std::string& path, const std::string& text)
    {
        std::ofstream out (path);
        out << text << '\n';
        out.close();
        return ! out.fail();
    }

    bool parseFault (const std::string& text, SimulatedController::Fault& fault)
    {
        const auto first = text.find (':'), second = text.rfind (':');

        if (first == std::string::npos || second == first)
            return false;

        const auto request = text.substr (0, first), kind = text.substr (second + 1);
        fault.occurrence = std::atoi (text.substr (first + 1, second - first - 1).c_str());

        for (int r = 0; r < (int) Request::unknown; ++r)
            if (request == SimulatedController::nameOf ((Request) r))
                fault.request = (Request) r;

        if (kind == "removal")
            fault.kind = SimulatedController::FaultKind::removal;
        else if (kind == "stops-reading")
            fault.kind = SimulatedController::FaultKind::stopsReading;
        else
            return false;

        return fault.occurrence > 0 && SimulatedController::nameOf (fault.request) == request;
    }

    /** The gadget's configfs folder: its binding to a device controller, and its identity. */
    struct Gadget
    {
        std::string dir, udc;

        bool isBound() const { return ! readText (dir + "/UDC").empty(); }
        void unbind() const { writeText (dir + "/UDC", ""); }

        void rebootInto (const std::string& version) const
        {
            unbind();
            writeText (dir + "/bcdDevice", "0x0" + version.substr (0, 1) + version.substr (2));
            writeText (dir + "/UDC", udc);
        }
    };

    enum class Ending
    {
        unplugged,
        rebooted,
        stopped
    };

    void printAccount (int binding, const std::string& version, Ending ending, const SimulatedController& device,
                       const std::vector<std::uint8_t>& expected, const std::string& expectedName)
    {
        const auto received = device.received();
        std::string counts;

        for (int r = 0; r <= (int) Request::unknown; ++r)
            if (const auto n = device.count ((Request) r); n > 0)
                counts += std::string (counts.empty() ? "" : ", ") + SimulatedController::nameOf ((Request) r) + " " + std::to_string (n);

        // The time of the writing itself: from the preparation to the last request.
        double writingSeconds = 0;
        for (auto& r : received)
            if (r.request == Request::prepare)
            {
                writingSeconds = std::chrono::duration<double> (received.back().arrival - r.arrival).count();
                break;
            }

        static const char* const endings[] = { "unplugged", "rebooted", "stopped" };
        std::printf ("gadget-controller: binding %d, firmware %s, %s: %zu requests (%s); %d blocks accepted",
                     binding, version.c_str(), endings[(int) ending], received.size(), counts.c_str(), device.acceptedBlocks());

        if (! expected.empty())
            std::printf (", %s %s", device.acceptedBlocksMatch (expected) ? "each equal to" : "NOT equal to", expectedName.c_str());

        std::printf ("; preparation to last request %.3f s\n", writingSeconds);
        std::fflush (stdout);
    }

    void saveRequests (const std::string& path, const SimulatedController& device)
    {
        std::ofstream out (path, std::ios::binary);

        for (auto& r : device.received())
            out.write (reinterpret_cast<const char*> (r.report.data()), (std::streamsize) r.report.size());
    }
}

int main (int argc, char* argv[])
{
    Gadget gadget;
    std::string version = "1.00", afterFinish, expectedName, requestsOut;
    std::vector<SimulatedController::Fault> faults;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i], value = argv[i + 1];
        SimulatedController::Fault fault {};

        if (option == "--gadget")
            gadget.dir = value;
        else if (option == "--device-version")
            version = value;
        else if (option == "--after-finish")
            afterFinish = value;
        else if (option == "--expect")
            expectedName = value;
        else if (option == "--requests-out")
            requestsOut = value;
        else if (option == "--fault" && parseFault (value, fault))
            faults.push_back (fault);
        else
        {
            std::fprintf (stderr, "gadget-controller: what is %s %s?\n", option.c_str(), value.c_str());
            return 2;
        }
    }

    if (gadget.dir.empty() || (argc % 2) == 0)
    {
        std::fprintf (stderr, "usage: gadget-controller --gadget DIR [--device-version D.DD] [--after-finish D.DD] "
                              "[--fault REQUEST:N:removal|stops-reading] [--expect FILE] [--requests-out FILE]\n");
        return 2;
    }

    std::vector<std::uint8_t> expected;
    if (! expectedName.empty())
    {
        std::ifstream in (expectedName, std::ios::binary);
        expected.assign (std::istreambuf_iterator<char> (in), {});
    }

    if (afterFinish.empty())
        afterFinish = version;

    std::signal (SIGTERM, [] (int) { stopRequested = 1; });
    std::signal (SIGINT, [] (int) { stopRequested = 1; });

    for (int binding = 1; stopRequested == 0; ++binding)
    {
        // Plugged in: the gadget is bound and its device side is there.
        int fd = -1;
        while (stopRequested == 0 && (! gadget.isBound() || (fd = ::open (hidg, O_RDWR | O_CLOEXEC)) < 0))
            std::this_thread::sleep_for (checkEvery);

        if (fd < 0)
            break;

        if (gadget.udc.empty())
            gadget.udc = readText (gadget.dir + "/UDC");

        SimulatedController device (fd, SimulatedController::withVersion (version), SimulatedController::Wire::asReceived);

        if (binding == 1)
            for (auto& f : faults)
                device.addFault (f);

        device.setRemovalHandler ([&gadget] { gadget.unbind(); });
        device.start();

        auto ending = Ending::stopped;
        std::vector<bool> seen ((std::size_t) Request::unknown + 1);

        while (stopRequested == 0)
        {
            std::this_thread::sleep_for (checkEvery);

            // Milestones for the test to wait on: the first request of each kind.
            for (int r = 0; r <= (int) Request::unknown; ++r)
                if (! seen[(std::size_t) r] && device.count ((Request) r) > 0)
                {
                    seen[(std::size_t) r] = true;
                    std::printf ("gadget-controller: binding %d: first %s\n", binding, SimulatedController::nameOf ((Request) r));
                    std::fflush (stdout);
                }

            if (device.count (Request::finish) > 0 || device.count (Request::reboot) > 0)
            {
                ending = Ending::rebooted;
                break;
            }

            if (! gadget.isBound())
            {
                ending = Ending::unplugged;
                break;
            }
        }

        // The reboot's answer goes out before the controller leaves the bus.
        if (ending == Ending::rebooted)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

        device.stop();
        ::close (fd);
        printAccount (binding, version, ending, device, expected, expectedName);

        if (binding == 1 && ! requestsOut.empty())
            saveRequests (requestsOut, device);

        if (ending == Ending::rebooted)
        {
            if (device.count (Request::finish) > 0)
                version = afterFinish;

            gadget.rebootInto (version);
        }
    }

    return 0;
}
