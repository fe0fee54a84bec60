#pragma once

#include "app/MainComponent.h"
#include "tools/simulator/MessageLoop.h"
#include "ui/AlineButton.h"

/** Runs an update as the user starts it: OK on the language screen, and Start whenever the
    versions show (an error recorded in the first cycle may stand for a moment before the
    confirmation replaces it). Runs the message loop until the worker has ended; false if it
    was still running after timeoutMs. */
inline bool runUpdateToItsEnd (MainComponent& component, int timeoutMs)
{
    component.buttonClicked (&component.okButton());

    return MessageLoop::runUntil ([&] {
        if (component.status() == STS_CONFIRM)
            component.buttonClicked (&component.okButton());

        return component.status() != STS_IDLE && ! component.isThreadRunning();
    },
                                  timeoutMs);
}
