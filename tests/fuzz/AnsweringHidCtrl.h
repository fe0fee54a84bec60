#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

/**
    The worker target's stand-in for the HID transport, linked in place of the real HidCtrl: the
    controller is held from the start, and each report sent is answered inside the send, on the
    sender's own thread, so that an exchange costs the engine's answer handling and no thread
    hand-off. The transport itself is fuzzed by the HID input target.
*/
namespace AnsweringHidCtrl
{
    /** An input report; none comes when its length is 0. */
    struct Answer
    {
        std::uint8_t bytes[64] {};
        std::size_t length = 0;
    };

    /** Gives the answer to a 64-byte request. */
    using AnswerSource = std::function<Answer (const std::uint8_t* request)>;

    /** Installs the source that answers the reports of every HidCtrl; none answers nothing. */
    void setAnswerSource (AnswerSource source);
}
