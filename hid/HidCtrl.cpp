/*
 * Implements the transport: initialize creates and registers a HidUtil, and the send methods go
 * through it only while a controller is held. Each device callback first updates the state the
 * owner reads (connected flag, version, last input report) and only then forwards the event, so
 * the owner always sees the new state.
 */
#include "hid/HidCtrl.h"

#include "hid/HidUtil.h"

#include <cstring>

HidCtrl::HidCtrl() = default;

HidCtrl::~HidCtrl()
{
    finalize();
}

//==============================================================================
bool HidCtrl::initialize (HidHandler* owner, int kind)
{
    m_pHandler = owner;
    m_pHidUtil = new HidUtil();
    m_connected = 0;
    std::memset (m_input, 0, sizeof (m_input));

    if (! m_pHidUtil->initialize (this, kind))
    {
        // Another HidUtil holds the singleton: this one must not touch the manager.
        m_pHandler = nullptr;
        m_pHidUtil->finalize();
        delete m_pHidUtil;
        m_pHidUtil = nullptr;
        m_connected = 0;
        return false;
    }

    // A false return here still keeps the registered HidUtil, so a controller plugged in later
    // reaches matchingCallBack and connects.
    m_connected = m_pHidUtil->deviceMatching() ? 1 : 0;

    if (m_connected == 0)
        return false;

    m_version = m_pHidUtil->deviceVersion();
    return true;
}

bool HidCtrl::sendData (unsigned char* data, unsigned long length)
{
    if (m_connected == 0 || m_pHidUtil == nullptr)
        return false;

    return m_pHidUtil->deviceOutput (data, length);
}

bool HidCtrl::sendRequest (unsigned char* data, unsigned long length)
{
    if (m_connected == 0 || m_pHidUtil == nullptr)
        return false;

    return m_pHidUtil->deviceRequest (data, length);
}

void HidCtrl::finalize()
{
    // The owner is forgotten first, so events raised while the HidUtil finalises are not passed
    // on.
    m_pHandler = nullptr;

    if (m_pHidUtil != nullptr)
    {
        m_pHidUtil->finalize();
        delete m_pHidUtil;
        m_pHidUtil = nullptr;
    }
}

//==============================================================================
void HidCtrl::removalCallBack()
{
    // Cleared before the owner hears of the removal, so it reads a disconnected, empty state.
    m_connected = 0;
    m_version = 0;
    m_inputLength = 0;
    std::memset (m_input, 0, sizeof (m_input));

    if (m_pHandler != nullptr)
        m_pHandler->removalCallBack();
}

void HidCtrl::matchingCallBack()
{
    m_connected = 1;
    m_version = m_pHidUtil->deviceVersion();
    m_inputLength = m_pHidUtil->deviceInput (m_input, sizeof (m_input), 0);

    if (m_pHandler != nullptr)
        m_pHandler->matchingCallBack();
}

void HidCtrl::inputCallBack (int)
{
    unsigned char buffer[REPORT_SIZE];
    const auto n = m_pHidUtil->deviceInput (buffer, sizeof (buffer), 0);

    // An empty read keeps the previous report and wakes no one.
    if (n == 0)
        return;

    std::memcpy (m_input, buffer, n);
    m_inputLength = n;

    if (m_pHandler != nullptr)
        m_pHandler->inputCallBack (0);
}
