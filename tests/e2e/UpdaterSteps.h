#pragma once

#include "tests/e2e/Updater.h"

#include "text/StrRes.h"
#include "tools/simulator/ControllerTestbed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

/** The steps a user takes through the real program's window, and what the controller then
    holds, shared by the end-to-end scenarios and those of the installed package. */
namespace UpdaterSteps
{
    /** The buttons' captions as the program gives them in English, by which the clicks find
        them; asked for when needed, as the tables are filled before main, in no set order. */
    namespace Caption
    {
        inline juce::String ok() { return StrRes::STR_0001[LANG_EN]; }
        inline juce::String start() { return StrRes::STR_0002[LANG_EN]; }
        inline juce::String cancel() { return StrRes::STR_0003[LANG_EN]; }
        inline juce::String close() { return StrRes::STR_0004[LANG_EN]; }
    }

    constexpr int settleMs = 400;

    /** OK on the language screen; the versions show once the controller has told its own. */
    inline void reachConfirmation (Updater& updater, ControllerTestbed& bed)
    {
        ASSERT_TRUE (updater.clickButton (Caption::ok()));
        ASSERT_TRUE (bed.controller().waitFor (SimulatedController::Request::version, 1, 20000));
        juce::Thread::sleep (settleMs);
    }

    /** The finish report has gone out and the completion screen shows. */
    inline void waitForCompletion (ControllerTestbed& bed)
    {
        ASSERT_TRUE (bed.controller().waitFor (SimulatedController::Request::finish, 1, 120000));
        juce::Thread::sleep (settleMs);
    }

    inline void expectOrderlyExit (Updater& updater, int timeoutMs = 15000)
    {
        if (! updater.waitForExit (timeoutMs))
        {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const auto name = (juce::String ("not-ended-") + test->test_suite_name() + "-" + test->name()).replaceCharacter ('/', '-');
            FAIL() << "the program did not end: " << updater.describeStillRunning (name);
        }

        EXPECT_EQ (updater.exitCode(), 0);
        EXPECT_FALSE (updater.anythingLeftRunning());
    }

    /** Whether the controller's flash holds the areas of the update file that were to be written. */
    inline ::testing::AssertionResult flashHoldsFile (const SimulatedController& controller, const juce::File& file,
                                                      bool area0Written, int area2Size)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return ::testing::AssertionFailure() << "cannot read " << file.getFullPathName();

        auto* plain = static_cast<const juce::uint8*> (bytes.getData());
        const auto flash = controller.flash();

        struct Range
        {
            size_t from, length;
        };
        std::vector<Range> ranges { { 0x0E0000, 0x0E0000 }, { 0x1C0000, (size_t) area2Size } };

        if (area0Written)
            ranges.push_back ({ 0, 0x0E0000 });

        for (auto r : ranges)
            if (std::memcmp (flash.data() + r.from, plain + r.from, r.length) != 0)
                return ::testing::AssertionFailure() << "flash differs from the file at 0x" << std::hex << r.from;

        return ::testing::AssertionSuccess();
    }
}
