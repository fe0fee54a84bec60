// The update worker fed arbitrary device answers: the controller answers each request from the
// input, at whatever status the worker has reached, and the user closes the program once the
// input is used up.
//
// The input is a series of controls, one byte each:
//
//   0x00-0x7F     the next (byte + 1) requests get the answers of a sound device, so that a short
//                 input can lead the worker through the queries and deep into a block (a block of
//                 0x20000 bytes is 2116 data requests and a last-chunk announcement)
//   0x80-0xFF     one raw answer: the low seven bits are its length (at least 1) in bytes that
//                 follow, cut at the input's end and at the 64 bytes of an input report; byte 0
//                 is raised to 0xF0 or more, as the HID layer passes on no other report
//
// Each request is answered inside its send, on the worker's thread, and the worker runs without
// pauses: an input costs what the engine's handling of its answers costs, a whole block a few
// milliseconds, where a hand-off between threads per exchange would make it a tenth of a second.

#include "app/MainComponent.h"
#include "app/ProtocolCodes.h"
#include "app/UpdateFileFormat.h"
#include "tools/MainComponentProbe.h"
#include "tests/fuzz/AnsweringHidCtrl.h"
#include "tests/fuzz/FuzzJuce.h"
#include "tests/support/UpdateFileMaker.h"
#include "ui/AlineButton.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>

namespace
{
    constexpr int runTimeoutMs = 30000;

    using Answer = AnsweringHidCtrl::Answer;

    /** The answer of a device that accepts everything, in update mode, at the file's version. */
    Answer soundAnswer (const std::uint8_t* request)
    {
        Answer answer;
        answer.length = sizeof (answer.bytes);
        auto* bytes = answer.bytes;
        bytes[0] = request[0];

        switch (request[0] == TGT_SYSTEM ? request[1] : 0x100 + request[1])
        {
            case CMD_MODE:
                bytes[1] = RSP_UPDATE_MODE;
                break;

            case CMD_VERSION:
            {
                const std::uint8_t version[] = { RSP_VERSION, 0x01, 0x05, 0x00, 0x00, 0x00, '1', '.', '0', '5' };
                std::copy (std::begin (version), std::end (version), bytes + 1);
                break;
            }

            case 0x100 + CMD_VERIFY:
                bytes[1] = RSP_DONE;
                break;

            default:
                bytes[1] = RSP_OK;
                break;
        }

        return answer;
    }

    /** What any request to an area must be, whatever the answers before it: inside the area's
        range, and no longer than the protocol allows. */
    void checkAreaRequest (const std::uint8_t* request)
    {
        const auto* area = std::find_if (std::begin (UpdateFileFormat::areas), std::end (UpdateFileFormat::areas),
                                         [&] (const auto& a) { return a.id == request[0]; });
        FuzzJuce::require (area != std::end (UpdateFileFormat::areas), "a request went to no area");

        if (request[1] == CMD_ADDR)
        {
            const auto address = juce::ByteOrder::littleEndianInt (request + 2);
            const auto length = juce::ByteOrder::littleEndianInt (request + 7);
            FuzzJuce::require (length > 0 && length <= 0x20000 && address >= area->address
                                   && address + (juce::int64) length <= area->address + area->size,
                               "a block was announced outside its area");
        }
        else if (request[1] == CMD_LAST)
        {
            FuzzJuce::require (request[2] >= 1 && request[2] <= 62, "a last chunk was announced with an impossible length");
        }
    }

    /** The controller's side: answers each request from the input, on the worker's thread. */
    class Responder
    {
    public:
        Responder (const std::uint8_t* data, size_t size)
            : input (data), remaining (size)
        {
            AnsweringHidCtrl::setAnswerSource ([this] (const std::uint8_t* request) { return answer (request); });
        }

        ~Responder()
        {
            AnsweringHidCtrl::setAnswerSource (nullptr);
        }

        /** True once a request came that the input had no answer for. */
        bool inputUsedUp() const { return usedUp; }

    private:
        Answer answer (const std::uint8_t* request)
        {
            if (request[0] == TGT_SYSTEM && request[1] == CMD_FINISH)
                return {}; // the finish report has no answer

            if (request[0] != TGT_SYSTEM)
                checkAreaRequest (request);

            const auto reply = next (request);

            if (reply.length == 0)
            {
                // The worker now waits for an answer that never comes: the user's turn.
                usedUp = true;
                juce::MessageManager::callAsync ([] {});
            }

            return reply;
        }

        Answer next (const std::uint8_t* request)
        {
            if (soundAnswersDue > 0)
            {
                --soundAnswersDue;
                return soundAnswer (request);
            }

            if (remaining == 0)
                return {};

            const auto control = take (1)[0];

            if (control < 0x80)
            {
                soundAnswersDue = control;
                return soundAnswer (request);
            }

            // An input report is 64 bytes at most: the rest of a longer answer is lost on the way.
            const auto length = std::min<size_t> (std::max (1, control & 0x7F), remaining);
            const auto* bytes = take (length);

            Answer raw;
            raw.length = std::min (length, sizeof (raw.bytes));

            if (raw.length > 0)
            {
                std::memcpy (raw.bytes, bytes, raw.length);
                raw.bytes[0] |= 0xF0;
            }

            return raw;
        }

        const std::uint8_t* take (size_t n)
        {
            const auto* taken = input;
            input += n;
            remaining -= n;
            return taken;
        }

        const std::uint8_t* input;
        size_t remaining;
        int soundAnswersDue = 0;
        std::atomic<bool> usedUp { false };
    };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzJuce::bringUp();
    static const bool fileMade = UpdateFileMaker::write (UpdateFileMaker::besideExecutable ("kpxtlk4__v105.bin"),
                                                         { "--version-text", "1.05", "--version-word", "0x01050000" });
    FuzzJuce::require (fileMade, "no update file");

    auto component = std::make_unique<MainComponent>();
    MainComponentProbe::setWorkerPauses (*component, { 0, 0 });

    {
        Responder responder (data, size);
        bool workerEnded = false;

        // OK on the language screen, and Start whenever the versions show.
        component->buttonClicked (&component->okButton());

        const bool settled = MessageLoop::runUntil ([&] {
            if (component->status() == STS_CONFIRM)
                component->buttonClicked (&component->okButton());

            workerEnded = component->status() != STS_IDLE && ! component->isThreadRunning();
            return workerEnded || responder.inputUsedUp();
        },
                                                    runTimeoutMs);

        FuzzJuce::require (settled, "the worker neither ended nor waited for an answer");
        FuzzJuce::require (! workerEnded || isErrorStatus (component->status()) || component->status() == STS_COMPLETE,
                           "the worker ended on a stage");

        const double progress = MainComponentProbe::workerProgress (*component);
        FuzzJuce::require (progress >= 0.0 && progress <= 1.0, "the progress left its range");

        // The user closes the program, here while the worker waits for an answer.
        component->shutDownEngine();
        FuzzJuce::require (! component->isThreadRunning(), "the worker did not stop");
    }

    component.reset();
    return 0;
}
