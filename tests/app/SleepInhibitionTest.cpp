// From the user's confirmation until the worker ends, logind holds off sleep and shutdown.

#include <AlineButton.h>
#include <MainComponent.h>
#include <VirtualController.h>

#include "../support/GuiTestEnvironment.h"
#include "../support/LocaleEnvironment.h"
#include "../support/MockLogind.h"
#include "../support/UpdateFileBesideTests.h"
#include "../support/UpdateToItsEnd.h"

#include <optional>

namespace
{
    using Request = SimulatedController::Request;
    using Fault = SimulatedController::Fault;
    using FaultKind = SimulatedController::FaultKind;

    const juce::StringArray version105 { "--version-text", "1.05", "--version-word", "0x01050000", "--seed", "21" };
    constexpr int runTimeoutMs = 90000;
    constexpr int releaseTimeoutMs = 2000;

    //==============================================================================
    /** The program with an update file beside it and a controller plugged in whose firmware has
        the file's version: the shorter of the two updates. */
    class Updater : public testing::Test
    {
    protected:
        void SetUp() override
        {
            updateFile.make (version105);

            SimulatedController::Settings settings;
            settings.versionWord = 0x01050000;
            device = std::make_unique<VirtualController> (settings);
            device->plugIn();

            component = std::make_unique<MainComponent>();
            component->setSize (404, 126);
        }

        void TearDown() override
        {
            component.reset();
            device.reset();
        }

        void press (AlineButton* button) { component->buttonClicked (button); }

        bool runUntil (const std::function<bool()>& done) { return GuiTestEnvironment::pumpUntil (done, runTimeoutMs); }

        bool runToConfirmation()
        {
            press (component->m_pOkButton);
            return runUntil ([&] { return component->m_status == STS_CONFIRM; });
        }

        /** Confirms, and runs the message loop until the first block goes out. The loop then
            stands still, and the controller's answers with it: the worker waits in the middle of
            writing until the test runs the loop again. */
        bool startWriting()
        {
            if (! runToConfirmation())
                return false;

            press (component->m_pOkButton);
            return runUntil ([&] { return component->m_status == STS_SEND_DATA; });
        }

        bool waitForWorkerToEnd() { return runUntil ([&] { return ! component->isThreadRunning(); }); }

        LocaleEnvironment english { { nullptr, nullptr, nullptr, "en_US.UTF-8" } };
        UpdateFileBesideTests updateFile;
        std::unique_ptr<VirtualController> device;
        std::unique_ptr<MainComponent> component;
    };

    //==============================================================================
    class SleepInhibition : public Updater
    {
    protected:
        static void SetUpTestSuite()
        {
            bus = std::make_unique<PrivateSystemBus>();
            logind = std::make_unique<MockLogind> (*bus);
        }

        static void TearDownTestSuite()
        {
            logind.reset();
            bus.reset();
        }

        void SetUp() override
        {
            ASSERT_TRUE (bus->isRunning()) << "dbus-daemon did not come up";
            ASSERT_TRUE (logind->isRunning()) << "python3-dbusmock's logind did not come up";
            Updater::SetUp();
        }

        void expectTheUpdatersLock()
        {
            const auto held = logind->inhibitors();
            ASSERT_EQ (held.size(), 1u);
            EXPECT_EQ (held[0].what, "sleep:shutdown:idle");
            EXPECT_EQ (held[0].who, KPX_PROGRAM_NAME);
            EXPECT_EQ (held[0].why, "Firmware is being written to the KPX-TLK4 controller");
            EXPECT_EQ (held[0].mode, "block");
        }

        static inline std::unique_ptr<PrivateSystemBus> bus;
        static inline std::unique_ptr<MockLogind> logind;
    };

    TEST_F (SleepInhibition, IsNotTakenBeforeTheConfirmationNorByCloseThere)
    {
        ASSERT_TRUE (runToConfirmation());
        EXPECT_TRUE (logind->inhibitors().empty());

        press (component->m_pCancelButton);
        EXPECT_FALSE (component->isThreadRunning());
        EXPECT_TRUE (logind->inhibitors().empty());
    }

    TEST_F (SleepInhibition, EndsWhenTheProgramQuitsWhileWriting)
    {
        ASSERT_TRUE (startWriting());
        expectTheUpdatersLock();

        component.reset();
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    //==============================================================================
    struct EndingCase
    {
        const char* story;
        std::optional<Fault> fault;
        bool unplug;        ///< the controller is pulled out while the worker waits for an answer
        int expected;
    };

    std::ostream& operator<< (std::ostream& os, const EndingCase& c) { return os << c.story; }

    class UpdateEnding : public SleepInhibition, public testing::WithParamInterface<EndingCase> {};

    TEST_P (UpdateEnding, LetsGoOfTheLockHeldWhileWriting)
    {
        if (GetParam().fault)
            device->controller().addFault (*GetParam().fault);

        ASSERT_TRUE (startWriting());
        expectTheUpdatersLock();

        if (GetParam().unplug)
            device->unplug();

        ASSERT_TRUE (waitForWorkerToEnd());
        EXPECT_EQ (component->m_status, GetParam().expected);
        EXPECT_TRUE (logind->waitUntilNoneHeld (releaseTimeoutMs));
    }

    INSTANTIATE_TEST_SUITE_P (Endings, UpdateEnding, testing::Values (
        EndingCase { "completion", std::nullopt, false, STS_COMPLETE },
        EndingCase { "verify refused", Fault { Request::verify, 1, FaultKind::errorAnswer, 3 }, false, ERR_DEV_REASON_3 },
        EndingCase { "no answer", Fault { Request::data, 100, FaultKind::noAnswer }, false, ERR_TIMEOUT },
        EndingCase { "controller removed", std::nullopt, true, ERR_REMOVED }));

    //==============================================================================
    class SleepInhibitionWithoutBus : public Updater
    {
    protected:
        juce::File nowhere { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kpx-no-bus", {}, false) };
        ScopedEnvironmentVariable address { "DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.getFullPathName()).toStdString() };
    };

    TEST_F (SleepInhibitionWithoutBus, TheUpdateCompletesAndOneLineSaysSo)
    {
        testing::internal::CaptureStderr();
        const bool ended = runUpdateToItsEnd (*component, runTimeoutMs);
        const auto said = testing::internal::GetCapturedStderr();

        ASSERT_TRUE (ended);
        EXPECT_EQ (component->m_status, STS_COMPLETE);
        EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE (said.find ("the update goes on"), std::string::npos) << said;
    }
}
