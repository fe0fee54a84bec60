#pragma once

#include <optional>

/**
    The least an exchange with the controller can take on this machine: the program's hand-off
    without the program, as a reference measured beside it in the same run.

    Three threads pass each report on as the program and its simulated controller do, over the
    same kind of wire (a socket pair that keeps report boundaries). A worker writes a 65-byte
    output report and waits on an event; a device thread reads it and answers with a 64-byte
    input report, paced as the simulated controller paces its answers; the calling thread, in a
    poll loop like the message loop, reads the answer, hands it to the worker and wakes it.

    The worker writes its report itself, as a lockstep client does, or hands it to the writer
    thread of a node handle, as the program must: a write to a USB HID node may be held for 5 s,
    and only a thread of its own keeps that from the worker. The second is the least the
    program's design allows; the first is the least any client can do.

    On a virtual machine most of an exchange is the kernel waking threads, which costs anything
    from a few to a hundred microseconds with the load of the moment; a figure of the program
    means something only as a ratio to this one.
*/
namespace HandOffFloor
{
    /** Who writes the worker's report to the wire. */
    enum class Writer
    {
        worker,    ///< the worker, in its own call
        nodeHandle ///< the writer thread of a node handle, which the worker hands it to
    };

    /** Runs exchanges for about the given time on the calling thread and those of its own, with
        answers due answerDelayMs after each request's arrival; microseconds per exchange, or
        nothing if no exchange went through. */
    std::optional<double> microsecondsPerExchange (double seconds, int answerDelayMs, Writer writer);
}
