// The update worker fed arbitrary device answers: the virtual controller answers each request
// from the input, at whatever status the worker has reached, and the user closes the program
// once the input is used up.
//
// The input is a series of controls, one byte each:
//
//   0x00-0x7F     the next (byte + 1) requests get the answers of a sound device, so that a short
//                 input can lead the worker through the queries and deep into a block (a block of
//                 0x20000 bytes is 2116 data requests and a last-chunk announcement)
//   0x80-0xFF     one raw answer: the low seven bits are its length (at least 1) in bytes that
//                 follow, cut at the input's end; byte 0 is raised to 0xF0 or more, so that the
//                 HID layer passes the report on
//
// The controller answers on the message thread, where the HID layer delivers its reports, and
// the worker runs without pauses, so that an input costs what its exchanges cost.

#include <AlineButton.h>
#include <MainComponent.h>
#include <ProtocolCodes.h>
#include <UpdateFileFormat.h>
#include <VirtualHidDevice.h>

#include "../support/UpdateFileMaker.h"
#include "FuzzJuce.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr int runTimeoutMs = 30000;

    /** The answer of a device that accepts everything, in update mode, at the file's version. */
    std::vector<std::uint8_t> soundAnswer (const std::uint8_t* request)
    {
        std::vector<std::uint8_t> answer (64, 0);
        answer[0] = request[0];

        switch (request[0] == TGT_SYSTEM ? request[1] : 0x100 + request[1])
        {
            case CMD_MODE:
                answer[1] = RSP_UPDATE_MODE;
                break;

            case CMD_VERSION:
            {
                const std::uint8_t version[] = { RSP_VERSION, 0x01, 0x05, 0x00, 0x00, 0x00, '1', '.', '0', '5' };
                std::copy (std::begin (version), std::end (version), answer.begin() + 1);
                break;
            }

            case 0x100 + CMD_VERIFY:
                answer[1] = RSP_DONE;
                break;

            default:
                answer[1] = RSP_OK;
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

    /** The controller's side: answers each request from the input, on the message thread. */
    class Responder
    {
    public:
        Responder (VirtualHidDevice& d, const std::uint8_t* data, size_t size)
            : device (d), input (data), remaining (size)
        {
            juce::LinuxEventLoop::registerFdCallback (device.deviceFd(), [this] (int) { serve(); });
        }

        ~Responder()
        {
            juce::LinuxEventLoop::unregisterFdCallback (device.deviceFd());
        }

        /** True once a request came that the input had no answer for. */
        bool inputUsedUp() const { return usedUp; }

    private:
        void serve()
        {
            std::uint8_t received[65];

            while (device.receiveOutputReport (received, sizeof (received), 0) == sizeof (received))
            {
                const auto* request = received + 1;

                if (request[0] == TGT_SYSTEM && request[1] == CMD_FINISH)
                    continue;   // the finish report has no answer

                if (request[0] != TGT_SYSTEM)
                    checkAreaRequest (request);

                const auto answer = next (request);

                if (answer.empty())
                    usedUp = true;
                else
                    FuzzJuce::require (device.sendInputReport (answer.data(), answer.size()), "an answer was not taken");
            }
        }

        std::vector<std::uint8_t> next (const std::uint8_t* request)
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

            const auto length = std::min<size_t> (std::max (1, control & 0x7F), remaining);

            if (length == 0)
                return {};

            const auto* raw = take (length);
            std::vector<std::uint8_t> answer (raw, raw + length);
            answer[0] |= 0xF0;
            return answer;
        }

        const std::uint8_t* take (size_t n)
        {
            const auto* taken = input;
            input += n;
            remaining -= n;
            return taken;
        }

        VirtualHidDevice& device;
        const std::uint8_t* input;
        size_t remaining;
        int soundAnswersDue = 0;
        bool usedUp = false;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzJuce::bringUp();
    static const bool fileMade = UpdateFileMaker::write (UpdateFileMaker::besideExecutable ("kpxtlk4__v105.bin"),
                                                         { "--version-text", "1.05", "--version-word", "0x01050000" });
    FuzzJuce::require (fileMade, "no update file");

    VirtualHidDevice device ({ 0x2B73, 0x4C, 0x0102, 0x01400000 });
    device.attach();
    auto component = std::make_unique<MainComponent>();
    component->setWorkerPauses ({ 0, 0 });

    {
        Responder responder (device, data, size);
        bool workerEnded = false;

        // OK on the language screen, and Start whenever the versions show.
        component->buttonClicked (component->m_pOkButton);

        const bool settled = MessageLoop::runUntil ([&]
        {
            if (component->m_status == STS_CONFIRM)
                component->buttonClicked (component->m_pOkButton);

            workerEnded = component->m_status != STS_IDLE && ! component->isThreadRunning();
            return workerEnded || responder.inputUsedUp();
        }, runTimeoutMs);

        FuzzJuce::require (settled, "the worker neither ended nor waited for an answer");
        FuzzJuce::require (! workerEnded || isErrorStatus (component->m_status) || component->m_status == STS_COMPLETE,
                           "the worker ended on a stage");

        const double progress = component->m_workerProgress;
        FuzzJuce::require (progress >= 0.0 && progress <= 1.0, "the progress left its range");

        // The user closes the program, here while the worker waits for an answer.
        component->shutDownEngine();
        FuzzJuce::require (! component->isThreadRunning(), "the worker did not stop");
    }

    component.reset();
    return 0;
}
