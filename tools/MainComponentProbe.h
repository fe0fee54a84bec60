#pragma once

#include "app/MainComponent.h"

#include <array>

class HidCtrl;

/**
    The one way into the main component's private state, for the tools and the tests alone: each
    function says what it sets or reads, and why the user's and the controller's ways do not
    reach it. The program never uses it.

    Setting: what only a running update leaves behind, for drawing its screens without a
    controller (render-screens, the screen suites), and the worker's closing work held back.
    Reading: what the engine keeps to itself, where a test's verdict needs it.
*/
class MainComponentProbe
{
public:
    //==============================================================================
    /** Stores the status whatever it holds, as no worker runs, and redraws: one screen alone. */
    static void showScreenOfStatus (MainComponent& c, int status)
    {
        c.m_status.storeWhen ([] (int) { return true; }, status);
        c.UpdateDrawing();
    }

    /** The versions and the accepted file, as the worker's first cycle leaves them before the
        confirmation: the confirmation drawn without a controller. */
    static void setVersionsOfAcceptedFile (MainComponent& c, const juce::String& device, const juce::String& file)
    {
        c.m_devVersion = device;
        c.m_updVersion = file;
        c.m_updFileState = 8;
    }

    /** Where the writing is, as the worker leaves it between blocks: the writing screens drawn
        without a controller. */
    static void setWritingPosition (MainComponent& c, int area, bool area0Selected, double progress = 0.0)
    {
        c.m_curArea = area;
        c.m_area0Selected = area0Selected;
        c.m_workerProgress = progress;
    }

    /** Whether the worker has done its closing work after the completion: it does so within
        moments, so only a test can hold it back to see the completion's OK wait for it. */
    static void setWorkerFinished (MainComponent& c, bool finished) { c.m_finished = finished ? 1 : 0; }

    /** The worker's pace, set before it starts: shortened where a test or the fuzzer runs many
        updates, lengthened where a test watches the wait for logind. The program keeps the
        defaults. */
    static void setWorkerPauses (MainComponent& c, MainComponent::WorkerPauses pauses) { c.m_workerPauses = pauses; }

    /** Fills the last answer with one byte, to see which bytes a report replaces. */
    static void fillReceiveBuffer (MainComponent& c, unsigned char byte)
    {
        const juce::ScopedLock sl (c.m_recvLock);
        std::fill (std::begin (c.m_recvBuf), std::end (c.m_recvBuf), byte);
    }

    //==============================================================================
    /** What the worker's checks and steps left behind; read while it waits on the confirmation
        or once it has ended. */
    struct EngineFindings
    {
        juce::int64 totalSize;
        bool scrambled;
        int updFileState;
        std::array<int, 3> areaStatus;
        juce::String devVersion, updVersion;
        bool confirmed, finished;
    };

    static EngineFindings engineFindings (const MainComponent& c)
    {
        return { c.m_totalSize,
                 c.m_scrambled,
                 c.m_updFileState.load(),
                 { c.m_updArea[0].status, c.m_updArea[1].status, c.m_updArea[2].status },
                 c.m_devVersion,
                 c.m_updVersion,
                 c.m_confirmed.load(),
                 c.m_finished.load() == 1 };
    }

    /** How many cycles the worker has begun: its pace, seen from outside; from any thread. */
    static int cyclesRun (const MainComponent& c) { return c.m_cyclesRun.load(); }

    /** The progress as the worker computes it, before the bar's relay: from any thread. */
    static double workerProgress (const MainComponent& c) { return c.m_workerProgress.load(); }

    /** The last answer as the report callback copied it in. */
    static std::array<unsigned char, REPORT_SIZE> receiveBuffer (MainComponent& c)
    {
        const juce::ScopedLock sl (c.m_recvLock);
        std::array<unsigned char, REPORT_SIZE> copy;
        std::copy (std::begin (c.m_recvBuf), std::end (c.m_recvBuf), copy.begin());
        return copy;
    }

    /** Takes the answer's signal if it was given: true when an answer waits for the worker. */
    static bool takeAnswerSignal (MainComponent& c) { return c.m_event.wait (0); }

    /** The HID controller the component holds; null once released. */
    static HidCtrl* hidCtrl (const MainComponent& c) { return c.m_pHidCtrl; }

    /** A copy of the glyphs of the screen's text as they are drawn, for where each word stands. */
    static juce::GlyphArrangement laidOutText (const MainComponent& c) { return c.m_textLayout; }
};
