#include "app/UpdateStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
    TEST (StatusCodes, AreErrorsExactlyFromE01ToE41)
    {
        for (int status : std::initializer_list<int> { ERR_FILE_NOT_FOUND, ERR_NOT_CONNECTED, ERR_REMOVED, ERR_GENERAL, 0xE20 })
            EXPECT_TRUE (isErrorStatus (status)) << std::hex << status;

        for (int status : std::initializer_list<int> { STS_IDLE, STS_CONFIRM, STS_COMPLETE, 0xE00, 0xE42, -1, 0x7FFFFFFF })
            EXPECT_FALSE (isErrorStatus (status)) << std::hex << status;
    }

    /** Each status, and what it means, written out as the screens, the quit and the worker
        expect it: S the progress bar shows, X the worker's step exchanges with the controller,
        R a removal ends the update, H stopping leaves the controller half written, F a file
        refusal, T the recovery steps. */
    struct Meaning
    {
        int status;
        const char* flags;
    };

    const Meaning meanings[] = {
        { STS_IDLE, "X" },
        { STS_CONFIRM, "R" },
        { STS_PREPARE, "XRH" },
        { STS_SET_ADDR, "SXRH" },
        { STS_SEND_DATA, "SXRH" },
        { STS_SEND_SUM, "SXRH" },
        { STS_VERIFY, "SXRH" },
        { STS_WRITTEN, "H" },
        { STS_COMPLETE, "" },
        { ERR_FILE_NOT_FOUND, "F" },
        { ERR_FILE_CRC, "F" },
        { ERR_DEVICE_VERSION, "T" },
        { ERR_NOT_CONNECTED, "" },
        { ERR_FILE_OPEN, "T" },
        { ERR_REMOVED, "T" },
        { ERR_GENERAL, "T" },
        { 0xE06, "" },
        { 0xE20, "T" },
        { 9, "" },
        { -1, "" },
    };

    TEST (StatusCodes, MeanWhatTheScreensTheQuitAndTheWorkerExpect)
    {
        for (const auto& m : meanings)
        {
            const std::string flags (m.flags);
            auto has = [&] (char flag) { return flags.find (flag) != std::string::npos; };

            EXPECT_EQ (showsProgressBar (m.status), has ('S')) << std::hex << m.status;
            EXPECT_EQ (exchangesWithController (m.status), has ('X')) << std::hex << m.status;
            EXPECT_EQ (removalEndsUpdate (m.status), has ('R')) << std::hex << m.status;
            EXPECT_EQ (stoppingLeavesHalfWritten (m.status), has ('H')) << std::hex << m.status;
            EXPECT_EQ (isFileRefusal (m.status), has ('F')) << std::hex << m.status;
            EXPECT_EQ (showsRecoverySteps (m.status), has ('T')) << std::hex << m.status;
        }
    }

    TEST (GuardedStatus, StoresStagesAndErrorsOverEachOtherButNeverOverARemoval)
    {
        UpdateStatus status;

        EXPECT_TRUE (status.store (STS_SEND_DATA));
        EXPECT_TRUE (status.store (ERR_GENERAL));
        EXPECT_TRUE (status.store (STS_SEND_SUM));
        EXPECT_EQ (status, STS_SEND_SUM);

        EXPECT_TRUE (status.storeWhen (removalEndsUpdate, ERR_REMOVED));
        EXPECT_FALSE (status.store (STS_VERIFY));
        EXPECT_FALSE (status.store (ERR_TIMEOUT));
        EXPECT_EQ (status, ERR_REMOVED);
    }

    TEST (GuardedStatus, StoresOnlyOverWhatTheConditionAllows)
    {
        UpdateStatus status;
        auto onlyOverConfirm = [] (int s) { return s == STS_CONFIRM; };

        EXPECT_FALSE (status.storeWhen (onlyOverConfirm, STS_PREPARE));
        EXPECT_EQ (status, STS_IDLE);

        status.store (STS_CONFIRM);
        EXPECT_TRUE (status.storeWhen (onlyOverConfirm, STS_PREPARE));
        EXPECT_EQ (status, STS_PREPARE);
    }

    TEST (GuardedStatus, ARemovalRacingTheWorkersStoresIsNeverLost)
    {
        // The worker stores stage after stage while the message thread stores the removal in
        // the middle of it; whatever the interleaving, the removal stands at the end.
        for (int round = 0; round < 200; ++round)
        {
            UpdateStatus status;
            status.store (STS_SET_ADDR);
            std::atomic<bool> go { false };

            std::thread worker ([&] {
                while (! go) {}

                for (int i = 0; i < 2000; ++i)
                    status.store (STS_SET_ADDR + i % 4);
            });

            std::thread messageThread ([&] {
                while (! go) {}

                for (int i = 0; i < 50 && ! status.storeWhen (removalEndsUpdate, ERR_REMOVED); ++i)
                    std::this_thread::yield();
            });

            go = true;
            worker.join();
            messageThread.join();

            ASSERT_EQ (status, ERR_REMOVED) << "round " << round;
        }
    }
}
