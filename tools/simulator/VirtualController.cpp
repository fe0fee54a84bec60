/*
 * Pairs one virtual HID device with a simulator that answers on the device's end. Plugging in
 * attaches the device and starts a fresh simulator on its descriptor. Unplugging detaches the
 * device before stopping the simulator. The stopped simulator is kept, so controller() still
 * reaches it after an unplug.
 */
#include "tools/simulator/VirtualController.h"

#include <stdexcept>

namespace
{
    VirtualHidDevice::Properties kpxTlk4()
    {
        return { 0x2B73, 0x4C, 0x0102, 0x01400000 };
    }
}

VirtualController::VirtualController (SimulatedController::Settings s)
    : settings (s), device (kpxTlk4())
{
}

VirtualController::~VirtualController()
{
    unplug();
}

void VirtualController::plugIn()
{
    if (device.isAttached())
        return;

    if (simulator != nullptr)
        simulator->stop();

    device.attach();
    // A simulator from an earlier plug-in was stopped above and is released by this assignment.
    simulator = std::make_unique<SimulatedController> (device.deviceFd(), settings);
    simulator->setStallHandler ([this] { device.stopTakingOutputReports(); });
    simulator->start();
}

void VirtualController::unplug()
{
    device.detach();

    if (simulator != nullptr)
        simulator->stop();
}

void VirtualController::unplugOnRemovalFault()
{
    // Called on the simulator's own thread: the wire is cut there, and the thread ends by itself.
    controller().setRemovalHandler ([this] { device.detach(); });
}

SimulatedController& VirtualController::controller()
{
    if (simulator == nullptr)
        throw std::logic_error ("the controller was never plugged in");

    return *simulator;
}
