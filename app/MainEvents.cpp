// What the user's clicks and the controller's events do.

#include "app/MainComponent.h"
#include "app/ProtocolCodes.h"

#include "hid/HidCtrl.h"
#include "text/Loader.h"
#include "ui/AlineButton.h"

namespace
{
    constexpr int stopTimeoutMs = 5000;
    constexpr int removalGraceMs = 100;
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* b)
{
    const int status = m_status;

    if (b == m_pOkButton)
    {
        if (status == STS_IDLE)
        {
            const bool connected = m_pHidCtrl != nullptr && m_pHidCtrl->m_connected != 0;

            // A second press while the worker starts must not reset the event: it may already
            // carry the controller's first answer.
            if (connected && ! isThreadRunning())
            {
                m_event.reset();
                m_workerEnded.reset();
                startThread();
            }
            else if (! connected)
            {
                m_status.storeWhen ([] (int current) { return current == STS_IDLE; }, ERR_NOT_CONNECTED);
            }

            UpdateDrawing();
        }
        else if (status == STS_CONFIRM)
        {
            m_confirmed = true;
            m_status.storeWhen ([] (int current) { return current == STS_CONFIRM; }, STS_PREPARE);
            notify();
        }
        else if (! m_confirmed || (status == STS_COMPLETE && m_finished == 1))
        {
            runQuitSequence();
        }
    }
    else if (b == m_pCancelButton)
    {
        if (status != STS_IDLE && m_pHidCtrl != nullptr && m_pHidCtrl->m_connected != 0)
            sendRebootReport();

        runQuitSequence();
    }
}

void MainComponent::sendRebootReport()
{
    // The worker holds the exchange lock while one of its exchanges is under way, and its answer
    // can only come through this thread: waiting for the lock here would stall both. So the
    // reboot goes out only while the worker sends nothing, and is left out otherwise.
    const juce::ScopedTryLock exchangeGuard (m_exchangeLock);

    if (! exchangeGuard.isLocked())
        return;

    buildRequest (TGT_SYSTEM, CMD_REBOOT);
    SendDataAndWaitResponseForReboot();

    // The worker may be waiting for the lock with its next request built in its mind: it is
    // told to stop before the lock goes, so that it sends nothing after the reboot.
    signalThreadShouldExit();
}

void MainComponent::runQuitSequence()
{
    stopWorker();

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void MainComponent::stopWorker()
{
    // The flag is raised before the event, so that an exchange that is about to send sees one
    // or the other and never waits out its time-out; a worker asleep at the confirmation is
    // woken to see it.
    signalThreadShouldExit();
    notify();

    {
        const juce::ScopedLock sl (m_recvLock);
        std::fill (std::begin (m_recvBuf), std::end (m_recvBuf), 0);
    }

    m_event.signal();

    if (isThreadRunning())
    {
        // JUCE looks for the thread's end only every 2 ms: the worker's own word comes at once,
        // and the stop then finds the thread gone or going. One that has not ended within the
        // limit is stopped by force, as JUCE would at the limit.
        const bool ended = m_workerEnded.wait (stopTimeoutMs);
        stopThread (ended ? stopTimeoutMs : 0);
    }
}

//==============================================================================
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // The buttons click on Return only and pass Space on, and the list opens on Return only:
    // Space reaches this component, the parent of whatever has the focus.
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;

    for (auto* button : { m_pOkButton, m_pCancelButton })
    {
        if (button->isShowing() && button->hasKeyboardFocus (true))
        {
            button->triggerClick();
            return true;
        }
    }

    if (m_pLangBox->isShowing() && m_pLangBox->hasKeyboardFocus (true))
    {
        m_pLangBox->showPopup();
        return true;
    }

    return false;
}

//==============================================================================
void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != m_pLangBox)
        return;

    const int lang = m_pLangBox->getSelectedId() - 1;
    auto* loader = TxtLoader::getInstance();

    if (lang != loader->m_langId)
        loader->setLocale (static_cast<LangIdTable_t> (lang));

    m_pLangBox->resized();
    UpdateDrawing();
}

//==============================================================================
void MainComponent::removalCallBack()
{
    if (! m_status.storeWhen (removalEndsUpdate, ERR_REMOVED))
        return;

    // A worker asleep at the confirmation wakes to end on the removal by itself.
    notify();

    // Intended: the message thread gives the worker a tenth of a second to notice the removal
    // on its own before the pending exchange is released and the worker stopped.
    wait (removalGraceMs);
    m_event.signal();

    if (isThreadRunning())
        stopThread (stopTimeoutMs);

    requestRedraw();
}

void MainComponent::matchingCallBack()
{
}

void MainComponent::inputCallBack (int)
{
    const auto n = std::min<std::size_t> (m_pHidCtrl->m_inputLength, sizeof (m_recvBuf));

    if (n == 0)
        return;

    {
        const juce::ScopedLock sl (m_recvLock);
        std::memcpy (m_recvBuf, m_pHidCtrl->m_input, n);
    }

    std::memset (m_pHidCtrl->m_input, 0, sizeof (m_pHidCtrl->m_input));

    if (isThreadRunning())
        m_event.signal();
}
