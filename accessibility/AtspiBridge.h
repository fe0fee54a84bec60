#pragma once

#include "accessibility/AtspiChanges.h"
#include "accessibility/AtspiConnection.h"

#include "platform/LoopWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

/**
    Speaks AT-SPI2 on the accessibility bus for the program's windows, so that a screen reader
    reads them and acts on them: JUCE keeps an accessibility tree on Linux too but has nothing
    that exports it.

    Where there is no session bus at all (a build machine), the bridge does nothing; where
    nobody has switched accessibility on, it finds that out on a thread of its own at start and
    stays idle: no connection, no timer, no descriptor in the message loop. Everything else
    happens on the message thread; the bus's descriptor is watched by the message loop and
    nothing waits for the bus there.
*/
class AtspiBridge : private juce::Timer
{
public:
    /** locale names the language the texts are in (such as "ja" or "zh_TW"). */
    explicit AtspiBridge (std::function<juce::String()> locale);
    ~AtspiBridge() override;

    /** Whether the bridge is on the accessibility bus. */
    bool isConnected() const noexcept { return bus != nullptr; }

private:
    void takeOver (atspi::Bus connected);
    void disconnect();
    void process();
    void timerCallback() override;

    static int onCall (sd_bus_message* call, void* bridge, sd_bus_error*);
    static int onEmbedded (sd_bus_message* reply, void* bridge, sd_bus_error*);

    std::function<juce::String()> locale;
    /** Who the connecting thread hands its bus to: this bridge, or nobody once it has gone. */
    std::shared_ptr<AtspiBridge*> self;
    std::thread connecting;

    atspi::Bus bus;
    std::unique_ptr<LoopWatch> busWatch;
    std::unique_ptr<atspi::Tree> tree;
    std::unique_ptr<atspi::Objects> objects;
    std::unique_ptr<atspi::Changes> changes;
    bool embedded = false;

    JUCE_DECLARE_NON_COPYABLE (AtspiBridge)
};
