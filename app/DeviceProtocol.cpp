// Requests and answers: one 64-byte output report out, one 64-byte input report back.

#include "app/ByteFields.h"
#include "app/MainComponent.h"
#include "app/ProtocolCodes.h"
#include "app/UpdateFileFormat.h"

#include "hid/HidCtrl.h"

namespace
{
    constexpr int answerTimeoutMs = 10000;
    constexpr int rebootAnswerTimeoutMs = 1000;
    constexpr int pauseAfterIoMs = 6;

    /** The identifier for an error answer to the mode query. */
    int modeQueryError (int reason)
    {
        switch (reason)
        {
            case REASON_1: return ERR_DEV_REASON_1;
            case REASON_2: return ERR_DEV_REASON_2;
            case REASON_3: return ERR_DEV_REASON_3;
            case REASON_4: return ERR_DEV_REASON_4;
            default: return ERR_GENERAL;
        }
    }
}

//==============================================================================
void MainComponent::buildRequest (unsigned char target, unsigned char command)
{
    std::memset (m_sendBuf, 0, sizeof (m_sendBuf));
    m_sendBuf[FLD_TARGET] = target;
    m_sendBuf[FLD_CODE] = command;
}

void MainComponent::putRange (juce::uint32 address, juce::uint32 length)
{
    ByteFields::writeLittleEndian (address, m_sendBuf + REQ_ADDRESS);
    m_sendBuf[REQ_MARKER] = REQ_MARKER_VALUE;
    ByteFields::writeLittleEndian (length, m_sendBuf + REQ_LENGTH);
}

bool MainComponent::answerEchoesRequest() const
{
    return m_answer[FLD_TARGET] == m_sendBuf[FLD_TARGET];
}

/** True when the answer is the one to the request just sent, and carries the code. Once the
    user has confirmed, an answer from another target is no acceptance of what was sent: the
    firmware path takes only answers that echo their request. */
bool MainComponent::answerIs (unsigned char code) const
{
    return answerEchoesRequest() && m_answer[FLD_CODE] == code;
}

bool MainComponent::exchange (int timeoutMs, ReportSend send)
{
    auto mustNotSend = [this] { return threadShouldExit() || m_status == ERR_REMOVED; };
    bool answered = true;

    if (! mustNotSend())
    {
        // A report that came before this request is no answer to it.
        m_event.reset();

        // Looked at again after the reset: a stop that came in between raised its flag before
        // its signal, which the reset may have taken.
        if (! mustNotSend())
        {
            if (m_pHidCtrl != nullptr)
                (m_pHidCtrl->*send) (m_sendBuf, sizeof (m_sendBuf));

            answered = m_event.wait (timeoutMs);

            if (answered)
            {
                {
                    const juce::ScopedLock sl (m_recvLock);
                    std::memcpy (m_answer, m_recvBuf, sizeof (m_answer));
                }

                if (! answerEchoesRequest() || (m_answer[FLD_CODE] == RSP_ERROR && m_answer[ANS_REASON] == REASON_GENERAL))
                    m_status.store (ERR_GENERAL);
            }
        }
    }

    if (m_sleepAfterIo)
        juce::Thread::sleep (pauseAfterIoMs);

    return answered;
}

bool MainComponent::SendDataAndWaitResponse()
{
    // The answer says more than the write's end, which is not waited for: a request that did
    // not go out is an answer that does not come.
    return exchange (answerTimeoutMs, &HidCtrl::sendRequest);
}

bool MainComponent::SendDataAndWaitResponseForReboot()
{
    // The program quits after it, and its node closes: the report is written before that,
    // whether the controller answers or not.
    return exchange (rebootAnswerTimeoutMs, &HidCtrl::sendData);
}

//==============================================================================
bool MainComponent::CheckDeviceMode()
{
    buildRequest (TGT_SYSTEM, CMD_MODE);

    if (! SendDataAndWaitResponse())
    {
        m_status.store (ERR_TIMEOUT);
        return false;
    }

    if (m_answer[FLD_CODE] == RSP_UPDATE_MODE)
        return true;

    m_status.store (m_answer[FLD_CODE] == RSP_ERROR ? modeQueryError (m_answer[ANS_REASON]) : ERR_GENERAL);
    return false;
}

bool MainComponent::CheckDeviceVersion()
{
    buildRequest (TGT_SYSTEM, CMD_VERSION);

    if (! SendDataAndWaitResponse())
    {
        m_status.store (ERR_TIMEOUT);
        return false;
    }

    if (m_answer[FLD_CODE] != RSP_VERSION)
    {
        m_status.store (ERR_GENERAL);
        return false;
    }

    m_devSysVer = UpdateFileFormat::versionWord (m_answer + ANS_VERSION_WORD);

    if (! UpdateFileFormat::versionWordInRange (m_answer + ANS_VERSION_WORD))
    {
        m_status.store (ERR_DEVICE_VERSION);
        return false;
    }

    const bool sameVersion = m_devSysVer == m_updSysVer;
    m_updArea[0].status = sameVersion ? UPD_SKIP : UPD_WRITE;

    if (sameVersion)
        m_updArea[2].size = UpdateFileFormat::area2SizeForSameVersion;

    // A device without a version text answers four 0xFF bytes: its firmware is "0.00".
    auto* text = m_answer + ANS_VERSION_TEXT;

    if (text[0] == 0xFF && text[1] == 0xFF && text[2] == 0xFF && text[3] == 0xFF)
        std::memcpy (text, "0.00", 4);

    m_devVersion = UpdateFileFormat::versionText (text);

    if (CheckSysVer (m_devVersion))
    {
        m_updArea[1].status = UPD_WRITE;
        m_updArea[2].status = UPD_WRITE;
    }
    else
    {
        // Writing area 0 alone into a device whose version could not be read would leave it
        // with firmware halves that do not belong together: nothing is selected.
        if (m_updArea[0].status == UPD_WRITE)
            m_updArea[0].status = UPD_READY;

        m_status.store (ERR_DEVICE_VERSION);
    }

    return true;
}
