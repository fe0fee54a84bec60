#pragma once

#include "tests/e2e/ReaderScript.h"
#include "tools/simulator/ControllerTestbed.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** What a reader's test runs in: faked devices, an X server and a session bus of its own. */
inline void assertReaderSurroundings()
{
    ASSERT_TRUE (ControllerTestbed::isFaking()) << "run under umockdev-wrapper";
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run on an X server";
    ASSERT_NE (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run on a session bus (dbus-run-session)";
}
