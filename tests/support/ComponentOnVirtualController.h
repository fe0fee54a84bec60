/*
 * A fixture for suites that drive MainComponent against a VirtualController in their own process.
 * build() makes the device, plugs it in unless told not to, then makes the component; TearDown
 * destroys them in reverse order. The locale and update-file members live for the whole test.
 * Tests press buttons through the click handler and wait by pumping the message loop until a
 * condition on the component holds.
 */
#pragma once

#include "tests/support/GuiTestEnvironment.h"
#include "tests/support/LocaleEnvironment.h"
#include "tests/support/UpdateFileBesideTests.h"

#include "app/MainComponent.h"
#include "tools/simulator/VirtualController.h"
#include "ui/AlineButton.h"

/** The main component in English beside a simulated controller on a virtual HID device, with
    update files made beside the test program: the suites that run updates in their own process. */
class ComponentOnVirtualController : public testing::Test
{
protected:
    /* 90s: a whole update run on a slow machine. */
    static constexpr int runTimeoutMs = 90000;

    void build (SimulatedController::Settings settings = {}, bool plugIn = true)
    {
        /* The device exists, and is plugged in unless plugIn is false, before the component is
           made. */
        device = std::make_unique<VirtualController> (settings);

        if (plugIn)
            device->plugIn();

        component = std::make_unique<MainComponent>();
        component->setSize (404, 126);
    }

    void TearDown() override
    {
        /* The component goes first, while the device is still there. */
        component.reset();
        device.reset();
    }

    SimulatedController& controller() { return device->controller(); }

    /* Calls the click handler directly, with no mouse event. */
    void press (AlineButton& button) { component->buttonClicked (&button); }

    bool waitUntil (std::function<bool()> done, int timeoutMs = runTimeoutMs)
    {
        return GuiTestEnvironment::pumpUntil (done, timeoutMs);
    }

    bool waitForStatus (int status)
    {
        return waitUntil ([&] { return component->status() == status; });
    }

    bool waitForWorkerToEnd()
    {
        /* Status must have left STS_IDLE too, so a worker not yet started does not pass as one
           that has ended. */
        return waitUntil ([&] { return component->status() != STS_IDLE && ! component->isThreadRunning(); });
    }

    LocaleEnvironment english { { nullptr, nullptr, nullptr, "en_US.UTF-8" } };
    UpdateFileBesideTests updateFile;
    std::unique_ptr<VirtualController> device;
    std::unique_ptr<MainComponent> component;
};
