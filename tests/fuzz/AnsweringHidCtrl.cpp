/*
 * Connects at once on initialize; each report of 64 bytes or more sent is answered by the
 * installed source, and the answer is copied into m_input before the handler's inputCallBack runs
 * on the sending thread.
 */
#include "tests/fuzz/AnsweringHidCtrl.h"

#include "hid/HidCtrl.h"

#include <algorithm>
#include <cstring>

namespace
{
    AnsweringHidCtrl::AnswerSource answerSource;
}

void AnsweringHidCtrl::setAnswerSource (AnswerSource source)
{
    answerSource = std::move (source);
}

//==============================================================================
HidCtrl::HidCtrl() = default;

HidCtrl::~HidCtrl()
{
    finalize();
}

bool HidCtrl::initialize (HidHandler* owner, int)
{
    m_pHandler = owner;
    m_connected = 1;
    m_version = 102;
    return true;
}

bool HidCtrl::sendData (unsigned char* data, unsigned long length)
{
    // Shorter reports are refused, as the source reads a full 64-byte request.
    if (m_connected == 0 || length < 64)
        return false;

    // With no source installed, the empty Answer means no input follows.
    const auto answer = answerSource ? answerSource (data) : AnsweringHidCtrl::Answer();

    if (answer.length > 0)
    {
        // An answer longer than m_input is cut to its size.
        m_inputLength = std::min (answer.length, sizeof (m_input));
        std::memcpy (m_input, answer.bytes, m_inputLength);

        if (m_pHandler != nullptr)
            m_pHandler->inputCallBack (0);
    }

    return true;
}

bool HidCtrl::sendRequest (unsigned char* data, unsigned long length)
{
    return sendData (data, length);
}

void HidCtrl::finalize()
{
    m_pHandler = nullptr;
    m_connected = 0;
}

void HidCtrl::removalCallBack()
{
}

void HidCtrl::matchingCallBack()
{
}

void HidCtrl::inputCallBack (int)
{
}
