/*
 * Serves the device side of the update protocol from its own thread: start() launches serve(),
 * which polls the descriptor, gathers bytes into whole 64-byte reports (skipping a leading
 * report-ID byte for Wire::asWritten) and passes each to handle(). handle() classifies the report,
 * logs and counts it, looks up an injected fault, and lets answerFor's per-kind handlers move the
 * staged block along: address starts it, data and last-chunk requests fill it, sum checks it, and
 * verify copies it into the flash image. Everything the accessors read is guarded by lock, and
 * arrived wakes waitFor after each request. Removal and stall handlers run and answers are sent
 * outside the lock.
 */
#include "tools/simulator/SimulatedController.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace
{
    // Both requests and answers are this size; serve() handles a report only once reportIdBytes
    // plus this many bytes are pending.
    constexpr std::size_t reportSize = 64;
    // The poll timeout bounds how long serve() takes to notice that running was cleared, so stop()
    // returns within about this long.
    constexpr int pollSliceMs = 20;

    // The device's own copy of the protocol's numbers, field places and byte order, on purpose:
    // a wrong constant or a wrong reading in the program must not be shared by the device it is
    // tested against.
    constexpr std::size_t FLD_TARGET = 0;
    constexpr std::size_t FLD_CODE = 1;
    // The address takes bytes 2 to 5 and the length bytes 7 to 10, each read by littleEndian.
    constexpr std::size_t REQ_ADDRESS = 2;
    constexpr std::size_t REQ_LENGTH = 7;
    // Data, last-chunk length and sum share place 2; each is read only from its own request kind.
    constexpr std::size_t REQ_DATA = 2;
    constexpr std::size_t REQ_LAST_LENGTH = 2;
    constexpr std::size_t REQ_SUM = 2;
    constexpr std::size_t ANS_REASON = 2;
    constexpr std::size_t ANS_VERSION_WORD = 2;
    constexpr std::size_t ANS_VERSION_TEXT = 7;

    constexpr std::uint8_t TGT_DEVICE = 0xF0;
    constexpr std::uint8_t TGT_AREA0 = 0xF1;
    constexpr std::uint8_t TGT_AREA1 = 0xF2;
    constexpr std::uint8_t TGT_AREA2 = 0xF7;

    constexpr std::uint8_t CMD_MODE = 0x00;
    constexpr std::uint8_t CMD_VERSION = 0x01;
    constexpr std::uint8_t CMD_ADDR = 0x02;
    constexpr std::uint8_t CMD_DATA = 0x03;
    constexpr std::uint8_t CMD_SUM = 0x04;
    constexpr std::uint8_t CMD_VERIFY = 0x05;
    constexpr std::uint8_t CMD_FINISH = 0x06;
    constexpr std::uint8_t CMD_LAST = 0x07;
    constexpr std::uint8_t CMD_PREPARE = 0x08;
    constexpr std::uint8_t CMD_REBOOT = 0x09;

    constexpr std::uint8_t RSP_OK = 0x80;
    constexpr std::uint8_t RSP_ERROR = 0x81;
    constexpr std::uint8_t RSP_VERSION = 0x82;
    constexpr std::uint8_t RSP_BUSY_A = 0x83;
    constexpr std::uint8_t RSP_BUSY_B = 0x84;
    constexpr std::uint8_t RSP_DONE = 0x85;
    constexpr std::uint8_t RSP_UPDATE_MODE = 0x8B;

    constexpr std::uint8_t REASON_SUM_MISMATCH = 2;
    constexpr std::uint8_t REASON_NOT_SUMMED = 3;
    constexpr std::uint8_t REASON_UNKNOWN_REQUEST = 5;

    // Lowest byte first: bytes 00 10 00 00 give 0x00001000.
    std::uint32_t littleEndian (const std::uint8_t* p)
    {
        return std::uint32_t (p[0]) | std::uint32_t (p[1]) << 8 | std::uint32_t (p[2]) << 16 | std::uint32_t (p[3]) << 24;
    }
}

//==============================================================================
SimulatedController::SimulatedController (int deviceFd, Settings s, Wire wire)
    : fd (deviceFd), settings (s), reportIdBytes (wire == Wire::asWritten ? 1 : 0),
      pace (s.answerDelayMs), flashImage (flashSize, 0xFF)
{
}

SimulatedController::Settings SimulatedController::withVersion (const std::string& versionText)
{
    Settings s;

    // "D.DD": the word carries the major digit in its top byte, the two minor digits as BCD below it.
    if (versionText.size() == 4 && versionText[1] == '.')
    {
        // For "1.05": (1 << 24) | (0x05 << 16) = 0x01050000. The minor digits are parsed as hex,
        // so they stay BCD; text not shaped "D.DD" leaves the defaults, and non-hex minor digits
        // make std::stoul throw.
        s.versionWord = (std::uint32_t) (versionText[0] - '0') << 24 | (std::uint32_t) std::stoul (versionText.substr (2), nullptr, 16) << 16;
        std::copy (versionText.begin(), versionText.end(), s.versionText.begin());
    }

    return s;
}

// Stopping here keeps the thread from using members after they are destroyed.
SimulatedController::~SimulatedController()
{
    stop();
}

void SimulatedController::addFault (const Fault& fault)
{
    const std::lock_guard<std::mutex> guard (lock);
    faults.push_back (fault);
}

void SimulatedController::setRemovalHandler (std::function<void()> handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    onRemoval = std::move (handler);
}

void SimulatedController::setStallHandler (std::function<void()> handler)
{
    const std::lock_guard<std::mutex> guard (lock);
    onStall = std::move (handler);
}

void SimulatedController::start()
{
    // A second start() finds running already set and does nothing.
    if (running.exchange (true))
        return;

    thread = std::thread ([this] { serve(); });
}

void SimulatedController::stop()
{
    // serve() sees this within one poll slice; after the join no handler is running, and calling
    // stop() again finds nothing to join.
    running = false;

    if (thread.joinable())
        thread.join();
}

//==============================================================================
void SimulatedController::serve()
{
    // One read may return several reports or part of one; pending carries the rest to the next
    // pass.
    std::uint8_t buffer[512];
    AnswerPace::sharpenTimerOfThisThread();

    while (running && reading)
    {
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, pollSliceMs) <= 0)
            continue;

        // Ends only on an error or hang-up with no data left, so input still readable is taken
        // first.
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (p.revents & POLLIN) == 0)
            break;

        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n <= 0)
        {
            // EAGAIN and EINTR are retried; end of file or any other error ends serving.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;

            break;
        }

        pending.insert (pending.end(), buffer, buffer + n);

        // Checking reading per report leaves reports already buffered unhandled once a
        // stopsReading fault struck.
        while (reading && pending.size() >= reportIdBytes + reportSize)
        {
            // The report ID of a device without numbered reports is 0, when the wire carries it.
            handle (pending.data() + reportIdBytes);
            pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) (reportIdBytes + reportSize));
        }
    }
}

void SimulatedController::handle (const std::uint8_t* report)
{
    // Taken before the lock, so the answer delay counts from the report's arrival, not from the
    // end of handling.
    const auto arrival = AnswerPace::Clock::now();
    const auto kind = classify (report);
    std::array<std::uint8_t, 64> answer {};
    const Fault* fault = nullptr;
    // Handlers are copied under the lock and called after it is released, so a handler can use the
    // accessors, which take the same lock.
    std::function<void()> removal, stall;
    bool answers = false;

    {
        const std::lock_guard<std::mutex> guard (lock);

        Received r { kind, {}, arrival };
        std::copy (report, report + reportSize, r.report.begin());
        log.push_back (r);

        // Counted as they come: a count over the log would make each request cost more than the
        // one before, and the simulator, not the program, the slow end of a long update.
        fault = faultFor (kind, ++counts[(std::size_t) kind]);

        // A refused, lost or cut-off request changes nothing in the device.
        if (fault == nullptr || fault->kind == FaultKind::wrongEcho || fault->kind == FaultKind::stopsReading)
        {
            // noAnswer and removal skip this: answers stays false and the block is left as it was.
            answers = answerFor (kind, report, answer);

            if (fault != nullptr && fault->kind == FaultKind::wrongEcho)
                answer[FLD_TARGET] = (std::uint8_t) (report[FLD_TARGET] ^ 0x0E);
        }
        else if (fault->kind == FaultKind::errorAnswer)
        {
            answers = true;
            answer[FLD_TARGET] = report[FLD_TARGET];
            // answerFor is not run, so the refused request leaves the staged block unchanged.
            refuse (answer, (std::uint8_t) fault->reason);
        }
        else if (fault->kind == FaultKind::removal)
        {
            removal = onRemoval;
        }

        if (fault != nullptr && fault->kind == FaultKind::stopsReading)
        {
            // The answer is still built and sent, but both loops in serve() end after this report.
            reading = false;
            stall = onStall;
        }
    }

    // Notified after the lock is released; waitFor rechecks counts under the lock.
    arrived.notify_all();

    if (removal)
        removal();

    // The wire is full before the answer lets the program send its next report.
    if (stall)
        stall();

    if (answers)
    {
        // The answer leaves at the request's arrival plus the configured delay, per the pace.
        pace.waitForAnswerTime (arrival);
        send (answer);
    }
}

bool SimulatedController::answerFor (Request kind, const std::uint8_t* report, Answer& answer)
{
    // Byte 0 echoes the request's target and the code defaults to OK; the handlers below overwrite
    // it where needed.
    answer[FLD_TARGET] = report[FLD_TARGET];
    answer[FLD_CODE] = RSP_OK;

    switch (kind)
    {
        case Request::mode: answer[FLD_CODE] = RSP_UPDATE_MODE; return true;
        case Request::version: answerVersion (answer); return true;
        // finish goes unanswered; the gadget tool reboots the device when it sees one.
        case Request::finish: return false;
        case Request::reboot: return true;
        case Request::prepare: return true;
        case Request::address: startBlock (report); return true;
        // Only records the length; the next data request takes that many bytes instead of 62.
        case Request::lastChunk: block.lastChunkLength = report[REQ_LAST_LENGTH]; return true;
        case Request::data: takeChunk (report); return true;
        case Request::sum: checkSum (report, answer); return true;
        case Request::verify: verifyBlock (answer); return true;
        case Request::unknown: refuse (answer, REASON_UNKNOWN_REQUEST); return true;
    }

    // Reached only for a value outside the enumerators.
    return false;
}

void SimulatedController::answerVersion (Answer& answer) const
{
    answer[FLD_CODE] = RSP_VERSION;

    // Most significant byte first: 0x01050000 gives 01 05 00 00 in bytes 2 to 5.
    for (int i = 0; i < 4; ++i)
        answer[ANS_VERSION_WORD + (std::size_t) i] = (std::uint8_t) (settings.versionWord >> (24 - 8 * i));

    std::copy (settings.versionText.begin(), settings.versionText.end(), answer.begin() + ANS_VERSION_TEXT);
}

void SimulatedController::startBlock (const std::uint8_t* report)
{
    // A new address request discards any staged block that was never verified.
    block = Block();
    block.address = littleEndian (report + REQ_ADDRESS);
    block.length = littleEndian (report + REQ_LENGTH);
    block.busyLeft = settings.busyAnswersPerBlock;
}

void SimulatedController::takeChunk (const std::uint8_t* report)
{
    // Only the chunk after the last-chunk announcement is shorter than the report's room.
    const auto n = block.lastChunkLength > 0 ? (std::size_t) block.lastChunkLength : reportSize - REQ_DATA;
    // For a 130-byte block: 62, 62, then a last-chunk request with 6 and a 6-byte data request.
    block.data.insert (block.data.end(), report + REQ_DATA, report + REQ_DATA + n);
}

void SimulatedController::checkSum (const std::uint8_t* report, Answer& answer)
{
    std::uint32_t sum = 0;

    for (auto byte : block.data)
        sum += byte;

    // The sum is a plain byte sum modulo 2^32; the size check makes a missing or extra chunk fail
    // even when the sums agree.
    block.sumAccepted = sum == littleEndian (report + REQ_SUM) && block.data.size() == block.length;

    if (! block.sumAccepted)
    {
        ++mismatches;
        refuse (answer, REASON_SUM_MISMATCH);
    }
}

void SimulatedController::verifyBlock (Answer& answer)
{
    if (! block.sumAccepted)
    {
        refuse (answer, REASON_NOT_SUMMED);
        return;
    }

    if (block.busyLeft > 0)
    {
        // busyLeft-- yields the old value: with 2, the answers are busy B, then busy A, then done.
        answer[FLD_CODE] = (block.busyLeft-- % 2) != 0 ? RSP_BUSY_A : RSP_BUSY_B;
        return;
    }

    // Only now, and only whole, does the block go into the flash.
    answer[FLD_CODE] = RSP_DONE;

    // A block reaching past the flash is still answered done, but it is not written or counted.
    if (block.address + block.data.size() <= flashSize)
    {
        std::copy (block.data.begin(), block.data.end(), flashImage.begin() + block.address);
        acceptedRanges.emplace_back (block.address, block.data.size());
        ++accepted;
    }

    // Resetting makes a repeated verify refuse with the not-summed reason.
    block = Block();
}

void SimulatedController::refuse (Answer& answer, std::uint8_t reason)
{
    answer[FLD_CODE] = RSP_ERROR;
    answer[ANS_REASON] = reason;
}

const SimulatedController::Fault* SimulatedController::faultFor (Request kind, int occurrence) const
{
    // With duplicate faults for one request and occurrence, the first one added wins.
    for (auto& f : faults)
        if (f.request == kind && f.occurrence == occurrence)
            return &f;

    return nullptr;
}

void SimulatedController::send (const std::array<std::uint8_t, 64>& answer)
{
    // One write per report: a PTY carries a byte stream, and the reader takes reports whole.
    const auto written = ::write (fd, answer.data(), answer.size());
    (void) written;
}

//==============================================================================
SimulatedController::Request SimulatedController::classify (const std::uint8_t* report)
{
    const auto target = report[FLD_TARGET];
    const auto command = report[FLD_CODE];

    // The target byte is checked first; a device command sent to an area, or the reverse,
    // classifies as unknown.
    if (target == TGT_DEVICE)
    {
        switch (command)
        {
            case CMD_MODE: return Request::mode;
            case CMD_VERSION: return Request::version;
            case CMD_FINISH: return Request::finish;
            case CMD_REBOOT: return Request::reboot;
            default: return Request::unknown;
        }
    }

    if (target == TGT_AREA0 || target == TGT_AREA1 || target == TGT_AREA2)
    {
        switch (command)
        {
            case CMD_ADDR: return Request::address;
            case CMD_DATA: return Request::data;
            case CMD_SUM: return Request::sum;
            case CMD_VERIFY: return Request::verify;
            case CMD_LAST: return Request::lastChunk;
            case CMD_PREPARE: return Request::prepare;
            default: return Request::unknown;
        }
    }

    return Request::unknown;
}

const char* SimulatedController::nameOf (Request kind)
{
    switch (kind)
    {
        case Request::mode: return "mode";
        case Request::version: return "version";
        case Request::finish: return "finish";
        case Request::reboot: return "reboot";
        case Request::prepare: return "prepare";
        case Request::address: return "address";
        case Request::data: return "data";
        case Request::lastChunk: return "last chunk";
        case Request::sum: return "sum";
        case Request::verify: return "verify";
        case Request::unknown: return "unknown";
    }

    // Reached only for a value outside the enumerators.
    return "unknown";
}

//==============================================================================
std::vector<std::uint8_t> SimulatedController::flash() const
{
    const std::lock_guard<std::mutex> guard (lock);
    // A copy is returned, so the caller reads it without holding the lock.
    return flashImage;
}

std::vector<SimulatedController::Received> SimulatedController::received() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return log;
}

int SimulatedController::count (Request kind) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return counts[(std::size_t) kind];
}

int SimulatedController::acceptedBlocks() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return accepted;
}

int SimulatedController::sumMismatches() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return mismatches;
}

bool SimulatedController::acceptedBlocksMatch (const std::vector<std::uint8_t>& image) const
{
    const std::lock_guard<std::mutex> guard (lock);

    return std::all_of (acceptedRanges.begin(), acceptedRanges.end(), [&] (auto& r) {
        // Any block ending beyond the image fails the check; with no accepted blocks the result is
        // true.
        return r.first + r.second <= image.size()
            && std::equal (flashImage.begin() + r.first, flashImage.begin() + (std::ptrdiff_t) (r.first + r.second), image.begin() + r.first);
    });
}

bool SimulatedController::waitFor (Request kind, int times, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);

    // The predicate is checked under the lock before waiting, so a count already reached returns
    // true at once.
    return arrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return counts[(std::size_t) kind] >= times; });
}
