// The update worker: a state machine over the status code, one step per cycle.

#include "app/ByteFields.h"
#include "app/MainComponent.h"
#include "app/ProtocolCodes.h"
#include "app/UpdateFileFormat.h"

#include "hid/HidCtrl.h"
#include "platform/SleepInhibitor.h"

#include <chrono>
#include <optional>

namespace
{
    // Every block, and every area it lies in, is read back from the checked file in whole pages
    // of the checks' CRCs.
    static_assert (BLOCK_SIZE % CheckedUpdateFile::pageSize == 0);
    static_assert (UpdateFileFormat::area2SizeForSameVersion % CheckedUpdateFile::pageSize == 0);
    static_assert (UpdateFileFormat::areas[0].offset % CheckedUpdateFile::pageSize == 0
                   && UpdateFileFormat::areas[1].offset % CheckedUpdateFile::pageSize == 0
                   && UpdateFileFormat::areas[2].offset % CheckedUpdateFile::pageSize == 0);
}

//==============================================================================
void MainComponent::run()
{
    const juce::ScopeGuard sayEnded { [this] { m_workerEnded.signal(); } };
    m_cyclePauseMs = m_workerPauses.cycleMs;

    // What the last redraw request showed: a cycle that leaves the screen as it was asks for no
    // redraw.
    int shownStatus = -1, shownArea = -1;

    // From Start until the worker ends, however it ends, the system neither sleeps nor shuts
    // down under a controller that holds half a firmware. Asked for already as the versions
    // show, so that polkit has started in the user's reading time; nothing is held before Start.
    std::optional<SleepInhibitor> sleepInhibitor;
    bool sleepLockSettled = false;

    for (;;)
    {
        ++m_cyclesRun;

        if (m_status != shownStatus || m_updKind != shownArea)
        {
            shownStatus = m_status;
            shownArea = m_updKind;
            requestRedraw();
        }

        wait (m_cyclePauseMs);
        m_curArea = m_updKind;

        int status = m_status;

        if (status == STS_PREPARE && ! sleepLockSettled)
        {
            awaitSleepLock (sleepInhibitor);
            sleepLockSettled = true;

            if (threadShouldExit())
                return;

            status = m_status;
        }

        if (exchangesWithController (status))
        {
            // Held for the whole step, so that the reboot exchange of the message thread never
            // interleaves with one of ours on the shared buffers and event.
            const juce::ScopedLock exchangeGuard (m_exchangeLock);
            runExchangingStep (status);
            afterStep();
        }
        else if (status == STS_CONFIRM)
        {
            askForSleepLock (sleepInhibitor);
            waitForConfirmation();
        }
        else if (status == STS_COMPLETE)
        {
            endAfterCompletion();
        }
        else
        {
            if (status != ERR_REMOVED)
                m_status.store (ERR_GENERAL);

            stopCycling();
        }

        if (threadShouldExit())
            return;
    }
}

void MainComponent::runExchangingStep (int status)
{
    switch (status)
    {
        case STS_IDLE: firstCycle(); break;
        case STS_PREPARE: prepare(); break;
        case STS_SET_ADDR: announceBlock(); break;
        case STS_SEND_DATA: sendBlock(); break;
        case STS_SEND_SUM: sendBlockSum(); break;
        case STS_VERIFY: pollBlock(); break;
        default: break;
    }
}

//==============================================================================
void MainComponent::waitForConfirmation()
{
    // Only Start, the controller's removal or a stop moves the update on from here, and each of
    // them wakes the worker: until then it sleeps rather than cycling a thousand times a second.
    // A stop always ends the sleep, since stopping the thread wakes it.
    while (m_status == STS_CONFIRM && ! threadShouldExit())
        wait (-1);
}

void MainComponent::askForSleepLock (std::optional<SleepInhibitor>& inhibitor)
{
    // Its answer wakes the worker wherever it sleeps; at the confirmation it sleeps on. A grant
    // that comes before Start is let go at once.
    if (! inhibitor)
        inhibitor.emplace (KPX_PROGRAM_NAME, "Firmware is being written to the KPX-TLK4 controller", [this] { notify(); });
}

void MainComponent::awaitSleepLock (std::optional<SleepInhibitor>& inhibitor)
{
    askForSleepLock (inhibitor);
    inhibitor->hold();

    // No firmware byte goes out before logind has answered, for as long as polkit may take to
    // start; a removal or a stop ends the wait, and so does a refusal, at once.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (m_workerPauses.sleepLockWaitMs);

    while (! inhibitor->hasAnswered() && m_status == STS_PREPARE && ! threadShouldExit())
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now());

        if (left.count() <= 0)
            break;

        wait ((int) left.count());
    }

    inhibitor->settle();
}

void MainComponent::stopCycling()
{
    requestRedraw();
    signalThreadShouldExit();
}

void MainComponent::afterStep()
{
    const int status = m_status;

    if (status == STS_WRITTEN)
        finish();
    else if (status == STS_COMPLETE)
        endAfterCompletion();
    else if (isErrorStatus (status))
        stopCycling();
}

void MainComponent::finish()
{
    m_workerProgress = 1.0;

    // The finish report is no exchange: nothing is awaited.
    buildRequest (TGT_SYSTEM, CMD_FINISH);

    if (m_pHidCtrl != nullptr)
        m_pHidCtrl->sendData (m_sendBuf, sizeof (m_sendBuf));

    m_status.store (STS_COMPLETE);
}

void MainComponent::endAfterCompletion()
{
    // The controller is scheduled with the message thread, so it is released there.
    if (workerReleasesHidCtrl (m_osType))
        m_hidCtrlReleaseDue = true;

    requestRedraw();
    signalThreadShouldExit();
    m_finished = 1;
}

/** Stores the stage that follows a step's answer, or the error it gives. */
void MainComponent::storeAnswerOutcome (bool answered, int nextStatus)
{
    if (! answered)
        m_status.store (ERR_TIMEOUT);
    else if (answerIs (RSP_OK))
        m_status.store (nextStatus);
    else
        m_status.store (ERR_GENERAL);
}

//==============================================================================
void MainComponent::firstCycle()
{
    if (! CheckDeviceMode())
        return;

    CheckUpdFile();

    if (m_updFileState == 8)
        CheckDeviceVersion();

    for (auto& area : m_updArea)
        if (area.status == UPD_WRITE)
            m_totalSize += area.size;

    if (m_totalSize > 0)
        m_status.store (STS_CONFIRM);
    else if (! isErrorStatus (m_status))
        m_status.store (ERR_GENERAL);
}

void MainComponent::prepare()
{
    m_updKind = 0;

    while (m_updKind < 3 && m_updArea[m_updKind].status != UPD_WRITE)
        ++m_updKind;

    if (m_updKind > 1)
    {
        // Area 2 is never written first: the version query selects areas 1 and 2 together.
        m_status.store (ERR_GENERAL);
        return;
    }

    m_area0Selected = m_updKind == 0;

    buildRequest (m_updArea[m_updKind].id, CMD_PREPARE);
    // It names area 2's range in the controller, at the size that area 2 has when the update
    // starts with this area.
    const auto& area2 = UpdateFileFormat::areas[2];
    putRange ((juce::uint32) area2.address, (juce::uint32) (m_updKind == 0 ? area2.size : UpdateFileFormat::area2SizeForSameVersion));

    storeAnswerOutcome (SendDataAndWaitResponse(), STS_SET_ADDR);
}

void MainComponent::announceBlock()
{
    if (m_updKind > 2)
    {
        m_status.store (STS_WRITTEN);
        return;
    }

    const auto& area = m_updArea[m_updKind];

    if (area.status != UPD_WRITE)
    {
        ++m_updKind;
        m_curArea = m_updKind;
        return;
    }

    const auto sent = m_alreadySentDataSize;

    buildRequest (area.id, CMD_ADDR);
    putRange ((juce::uint32) (area.address + sent), (juce::uint32) std::min<juce::int64> (area.size - sent, BLOCK_SIZE));

    storeAnswerOutcome (SendDataAndWaitResponse(), STS_SEND_DATA);
}

void MainComponent::sendBlock()
{
    const auto& area = m_updArea[m_updKind];
    const int remaining = (int) (area.size - m_alreadySentDataSize);
    const int b = std::max (0, std::min (remaining, BLOCK_SIZE));
    std::vector<unsigned char> block ((size_t) b, 0);

    // Only bytes that passed the checks go into the controller: a block that cannot be read
    // whole from the very file that was checked, unchanged, ends the update before its first
    // chunk, where zeros or another firmware's bytes would be accepted by their sums.
    if (! m_checkedFile.readBlock (area.offset + m_readOffset, block.data(), block.size()))
    {
        m_status.store (ERR_FILE_OPEN);
        return;
    }

    if (m_scrambled && b / 2 > 0)
        Descramble (block.data(), b / 2, m_fileCrc, m_crcTable);

    const double startProgress = m_workerProgress;

    for (int k = 0; k < b; k += DATA_CHUNK_SIZE)
    {
        m_workerProgress = startProgress + (double) k / (double) m_totalSize;

        const bool lastChunk = k + DATA_CHUNK_SIZE >= b;
        const int n = lastChunk ? b - k : DATA_CHUNK_SIZE;
        m_alreadySentDataSize += n;

        if (lastChunk)
        {
            buildRequest (area.id, CMD_LAST);
            m_sendBuf[REQ_LAST_LENGTH] = (unsigned char) n;

            if (! sendChunkRequest())
                return;
        }

        buildRequest (area.id, CMD_DATA);
        std::memcpy (m_sendBuf + REQ_DATA, block.data() + k, (size_t) n);

        if (! sendChunkRequest())
            return;
    }

    if (m_status == STS_SEND_DATA)
    {
        m_blockSum = UpdateFileFormat::blockSum (block.data(), block.size());
        m_status.store (STS_SEND_SUM);
    }
}

bool MainComponent::sendChunkRequest()
{
    if (! SendDataAndWaitResponse())
    {
        m_status.store (ERR_TIMEOUT);
        return false;
    }

    if (threadShouldExit())
        return false;

    // A refused chunk does not end the block: the rest goes out, and the worker stops after it.
    if (! answerIs (RSP_OK))
        m_status.store (ERR_GENERAL);

    return true;
}

void MainComponent::sendBlockSum()
{
    buildRequest (m_updArea[m_updKind].id, CMD_SUM);
    ByteFields::writeLittleEndian ((juce::uint32) m_blockSum, m_sendBuf + REQ_SUM);

    const bool answered = SendDataAndWaitResponse();

    if (answered && answerIs (RSP_OK))
        m_cyclePauseMs = m_workerPauses.pollMs;

    if (answered && answerIs (RSP_ERROR) && m_answer[ANS_REASON] == REASON_2)
        m_status.store (ERR_DEV_REASON_2);
    else
        storeAnswerOutcome (answered, STS_VERIFY);
}

void MainComponent::pollBlock()
{
    const auto& area = m_updArea[m_updKind];
    buildRequest (area.id, CMD_VERIFY);

    if (! SendDataAndWaitResponse())
    {
        m_status.store (ERR_TIMEOUT);
        return;
    }

    if (answerIs (RSP_BUSY_A) || answerIs (RSP_BUSY_B))
        return;

    if (answerIs (RSP_DONE))
    {
        m_cyclePauseMs = m_workerPauses.cycleMs;

        if (m_readOffset + BLOCK_SIZE < area.size)
        {
            m_readOffset += BLOCK_SIZE;
        }
        else
        {
            ++m_updKind;
            m_curArea = m_updKind;
            m_alreadySentDataSize = 0;
            m_readOffset = 0;
        }

        m_status.store (STS_SET_ADDR);
        return;
    }

    if (answerIs (RSP_ERROR) && m_answer[ANS_REASON] == REASON_4)
        m_status.store (ERR_DEV_REASON_4);
    else if (answerIs (RSP_ERROR) && m_answer[ANS_REASON] == REASON_3)
        m_status.store (ERR_DEV_REASON_3);
    else
        m_status.store (ERR_GENERAL);
}
