#pragma once

#include "tools/simulator/AnswerPace.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/**
    The controller's side of the update protocol, for tests and try-outs without hardware.

    It serves one file descriptor: the device end of a virtual HID device (a socket pair), the
    master of a pseudo-terminal that stands for a hidraw node, or a USB gadget's /dev/hidg0 on a
    kernel whose own USB and HID stack carries the reports. From it, it reads the program's
    output reports and writes 64-byte input reports back, from a thread of its own, optionally
    each at the request's arrival plus a delay, as a real device would.

    It keeps a flash image of its own. Data of a block is staged as it comes, checked against
    the block's sum, and goes into the flash only when the block is accepted, so the image holds
    whole accepted blocks only. Faults can be injected per request kind and occurrence.
*/
class SimulatedController
{
public:
    //==============================================================================
    enum class Request
    {
        mode,
        version,
        finish,
        reboot, // to the device (target 0xF0)
        prepare,
        address,
        data,
        lastChunk,
        sum,
        verify, // to an area (0xF1, 0xF2, 0xF7)
        unknown
    };

    enum class FaultKind
    {
        errorAnswer, ///< answers 0x81 with the given reason
        wrongEcho,   ///< answers with a byte 0 that differs from the request's
        noAnswer,    ///< stays silent
        removal,     ///< stays silent and calls the removal handler
        stopsReading ///< answers, then takes no report any more: calls the stall handler first
    };

    struct Fault
    {
        Request request;
        int occurrence; ///< 1 for the first request of that kind
        FaultKind kind;
        int reason = 1; ///< for errorAnswer
    };

    /** How the program's output reports arrive on the descriptor served. */
    enum class Wire
    {
        asWritten, ///< as the program wrote them to hidraw: report ID 0, then 64 bytes
        asReceived ///< as a USB device receives them, the report ID 0 left out by the host: a gadget's /dev/hidg0
    };

    struct Settings
    {
        std::uint32_t versionWord = 0x01000000;
        std::array<std::uint8_t, 4> versionText { { '1', '.', '0', '0' } };
        int busyAnswersPerBlock = 0; ///< verify polls answered "busy" before a block is accepted
        int answerDelayMs = 0;       ///< time from a request's arrival to its answer
    };

    /** A device reporting this firmware version, given as its text (for example "1.05"). */
    static Settings withVersion (const std::string& versionText);

    /** One request as the device received it. */
    struct Received
    {
        Request request;
        std::array<std::uint8_t, 64> report;
        AnswerPace::Clock::time_point arrival;
    };

    static constexpr std::size_t flashSize = 0x200000;

    //==============================================================================
    /** Serves deviceFd (not owned; it must outlive the simulator). */
    SimulatedController (int deviceFd, Settings settings, Wire wire = Wire::asWritten);
    ~SimulatedController();

    void addFault (const Fault& fault);

    /** Called from the simulator's thread when a removal fault strikes. */
    void setRemovalHandler (std::function<void()> handler);

    /** Called from the simulator's thread when a stopsReading fault strikes, once the simulator
        reads no more and before its last answer goes out: it fills the wire, so that the
        program's next write waits as it does for a device that does not take reports. */
    void setStallHandler (std::function<void()> handler);

    void start();
    void stop();

    //==============================================================================
    std::vector<std::uint8_t> flash() const;
    std::vector<Received> received() const;
    int count (Request kind) const;
    /** Blocks whose sum matched what was received, and that were then accepted. */
    int acceptedBlocks() const;
    /** Sums that did not match the data received. */
    int sumMismatches() const;
    /** Whether every accepted block holds the bytes at its own place in this image. */
    bool acceptedBlocksMatch (const std::vector<std::uint8_t>& image) const;

    /** Waits until a request of the kind has arrived count times; false on time-out. */
    bool waitFor (Request kind, int times, int timeoutMs) const;

    static Request classify (const std::uint8_t* report);
    static const char* nameOf (Request kind);

private:
    struct Block
    {
        std::uint32_t address = 0, length = 0;
        std::vector<std::uint8_t> data;
        int lastChunkLength = 0;
        bool sumAccepted = false;
        int busyLeft = 0;
    };

    void serve();
    void handle (const std::uint8_t* report);
    using Answer = std::array<std::uint8_t, 64>;

    /** The answer to a request, one handler per kind; false when the kind is not answered. */
    bool answerFor (Request kind, const std::uint8_t* report, Answer& answer);
    void answerVersion (Answer& answer) const;
    void startBlock (const std::uint8_t* report);
    void takeChunk (const std::uint8_t* report);
    void checkSum (const std::uint8_t* report, Answer& answer);
    void verifyBlock (Answer& answer);
    static void refuse (Answer& answer, std::uint8_t reason);
    const Fault* faultFor (Request kind, int occurrence) const;
    void send (const std::array<std::uint8_t, 64>& answer);

    const int fd;
    const Settings settings;
    const std::size_t reportIdBytes; // before each report on the wire
    const AnswerPace pace;
    std::vector<Fault> faults;
    std::function<void()> onRemoval;
    std::function<void()> onStall;

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<std::uint8_t> flashImage;
    std::vector<Received> log;
    std::array<int, (std::size_t) Request::unknown + 1> counts {}; // requests so far, by kind
    Block block;
    int accepted = 0, mismatches = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> acceptedRanges; // address, length

    std::atomic<bool> running { false };
    std::atomic<bool> reading { true }; ///< false once a stopsReading fault struck
    std::thread thread;
    std::vector<std::uint8_t> pending; // bytes of a report not yet complete (a PTY is a stream)
};
