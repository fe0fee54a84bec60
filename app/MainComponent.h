#pragma once

#include "app/AutoResetEvent.h"
#include "app/CheckedUpdateFile.h"
#include "app/ProgressRelay.h"
#include "app/ProtocolCodes.h"
#include "app/ScreenTable.h"
#include "app/UpdArea.h"
#include "app/UpdateStatus.h"

#include "hid/HidHandler.h"
#include "text/Table.h"
#include "ui/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class AlineButton;
class HidCtrl;
class SleepInhibitor;

/**
    The centre of the program: the window's content, which draws every screen from the status
    code; the owner of the widgets and of the HID controller; the receiver of device events; and
    the update worker itself ("UpdatingThread"), whose run() carries out the update.

    Everything but run() and the engine operations runs on the message thread.
*/
class MainComponent : public juce::Component,
                      public juce::AsyncUpdater,
                      public juce::Thread,
                      public HidHandler,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    MainComponent();
    ~MainComponent() override;

    //==============================================================================
    // The screens: message thread.
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;

    /** The screen's text for a screen reader, with the widgets as its children. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The text that the screen shows now, as a screen reader reads it. */
    juce::String screenText() const;

    /** Rebuilds the whole screen from the status and the current language. */
    void UpdateDrawing();

    //==============================================================================
    // The user's and the controller's events: message thread.
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void removalCallBack() override;
    void matchingCallBack() override;
    void inputCallBack (int) override;

    /** Space presses the focused button, or opens the language list when it has the focus. */
    bool keyPressed (const juce::KeyPress&) override;

    /** True while firmware is being written into the controller (statuses 2 to 7), when
        stopping would leave it half written. */
    bool mustFinishWritingBeforeQuit() const noexcept;

    /** Stops the worker and lets go of the controller, so that nothing runs on or calls into
        this component any more. Safe to call more than once. */
    void shutDownEngine();

    //==============================================================================
    // The engine: the worker's cycle, the update file's checks and the device protocol. Worker
    // thread, except the reboot exchange, which Close runs on the message thread while the
    // worker sends nothing.

    /** The worker: one step of the update per cycle, by the status, until it is told to stop. */
    void run() override;

    /** Asks the controller for its mode. True when it is in update mode; otherwise the status
        holds the identifier of its answer, or ERR_TIMEOUT when none came. */
    bool CheckDeviceMode();

    /** Asks the controller for its version, compares it with the update file's and selects the
        areas to write: area 0 when the version words differ, areas 1 and 2 (area 2 cut to its
        first 0x1000 bytes when the words are equal). A word out of range or an invalid version
        text selects nothing and records ERR_DEVICE_VERSION. The worker ignores the result. */
    bool CheckDeviceVersion();

    /** Sends m_sendBuf and waits up to 10 s for the answer. False only when a request went out
        and nothing came back in time; true also when nothing was sent, because the worker has
        been told to stop or the controller has gone. Records ERR_GENERAL for an answer that
        does not echo the request's target or refuses it with the general reason. */
    bool SendDataAndWaitResponse();

    /** The same with a wait of 1 s, for the reboot report. */
    bool SendDataAndWaitResponseForReboot();

    /** Finds the update file beside the program and has it checked; stores its identifier
        (0xE01 to 0xE05) on refusal, or sets up the three areas and m_updFileState = 8. */
    void CheckUpdFile();

    /** Loads and checks one update file: existence, size, CRC (descrambling when needed),
        version word and text. Returns 1 or the identifier of the first check that failed; sets
        the version word, the version text, m_fileCrc and m_scrambled as far as it got. */
    int ParseUpdFile (const juce::File& file, int expectedSize, unsigned int* sysVer, juce::String& version);

    /** True for a version text of the form digit, ".", digit, digit. */
    bool CheckSysVer (juce::String& text);

    /** CRC-16/XMODEM of length bytes; 0 for an empty or negative length. */
    unsigned short CalcCRC (const unsigned char* data, long length);

    /** XORs words 16-bit words of buf in place with the mask derived from the stored CRC. */
    static void Descramble (unsigned char* buf, long words, unsigned short storedCrc, const juce::uint64* crcTable);

    /** The worker's pauses: between its cycles, between its polls of a block that the
        controller has not accepted yet, and at most at Start for logind's lock against sleep. */
    struct WorkerPauses
    {
        int cycleMs = 1;
        int pollMs = 100;
        int sleepLockWaitMs = 10000; ///< polkit's start on first use took up to 6 s on a real machine
    };

    //==============================================================================
    // What the rest of the program, the tools and the tests see: the status, as a number the
    // screens are drawn from, and the widgets the user sees and acts on. Whatever must set the
    // state a running update would leave, or look at the engine's inside, goes through
    // MainComponentProbe (tools/), which says in each name what it sets or reads and why.

    /** The status code now: 0 idle, 1 to 8 the worker's stages, 0xE01 to 0xE41 an error. */
    int status() const noexcept { return m_status.load(); }

    AlineButton& okButton() const noexcept { return *m_pOkButton; }
    AlineButton& cancelButton() const noexcept { return *m_pCancelButton; }
    juce::ComboBox& languageList() const noexcept { return *m_pLangBox; }
    juce::ProgressBar& progressBar() const noexcept { return *m_pProgressBar; }

private:
    friend class MainComponentProbe;

    /** Whether an operating-system type pauses after each exchange, and whether the worker
        releases the HID controller at the end of a completed update. */
    static bool sleepsAfterIo (int osType) noexcept { return osType <= 262; }
    static bool workerReleasesHidCtrl (int osType) noexcept { return osType >= 0x10F; }

    //==============================================================================
    // The screens. Message thread only.
    juce::GlyphArrangement m_textLayout;
    juce::LangLookAndFeel m_langLookAndFeel;
    juce::ComboBox* m_pLangBox;
    ProgressLookAndFeel* m_pProgressLookAndFeel;
    double m_progress; ///< what the bar shows, handed over from m_workerProgress
    juce::ProgressBar* m_pProgressBar;
    AlineButton* m_pOkButton;
    AlineButton* m_pCancelButton;

    //==============================================================================
    // The events and what they hand to the worker. The handlers run on the message thread; a
    // member that the worker touches as well says how the two meet there.
    HidCtrl* m_pHidCtrl;                        ///< the worker sends through it; released on the message thread only
    unsigned char m_recvBuf[REPORT_SIZE];       ///< the last answer, copied in under m_recvLock before m_event is signalled
    AutoResetEvent m_event;                     ///< an answer has come
    juce::WaitableEvent m_workerEnded { true }; ///< manual reset: the worker has returned from run
    juce::CriticalSection m_lock;               ///< held by the worker's redraw requests and by the redraw
    std::atomic<bool> m_confirmed;              ///< Start was pressed
    std::atomic<int> m_finished;                ///< 1 once the worker has done its closing work; the completion's OK reads it

    //==============================================================================
    // The engine's state. Written by the worker; the screens read the status, the versions,
    // the file state, the area and the progress after the worker's next redraw request.
    UpdateStatus m_status; ///< both threads: every store says what it may overwrite
    UpdArea m_updArea[3];
    juce::int64 m_totalSize;
    std::atomic<int> m_updFileState; ///< 8 once the file passed every check, else 0; a number, as the screens and the worker test it
    unsigned int m_updSysVer;
    unsigned int m_devSysVer;
    juce::String m_updVersion; ///< set before the status becomes 1, which the screen waits for
    juce::String m_devVersion; ///< likewise
    int m_blockSum;
    unsigned short m_fileCrc;
    bool m_scrambled;
    unsigned char m_sendBuf[REPORT_SIZE]; ///< the request; the reboot exchange uses it under m_exchangeLock
    std::atomic<int> m_curArea;
    std::atomic<bool> m_area0Selected;
    std::atomic<double> m_workerProgress; ///< the progress as the worker computes it
    // On Linux the operating-system type is 0x0400, above both thresholds: no exchange pauses
    // and the worker releases the controller at completion, always. Both stay, with their
    // thresholds, as the types below them have them.
    bool m_sleepAfterIo;          ///< set by the constructor, read by the exchanges
    juce::uint16 m_osType;        ///< set by the constructor, read by the worker at completion
    juce::uint64 m_crcTable[256]; ///< built by the constructor, read by the checks

    //==============================================================================
    // The screens; message thread only.

    /** Everything a screen is made from: two updates with the same key draw the same screen.
        Statuses that show the same screen share a key: the writing's four stages pass within
        every block, and each would otherwise lay the same texts out again. */
    struct ScreenKey
    {
        const Screen* screen;
        int identifier; ///< the status, where the screen shows it; else 0
        int langId, width, height, updFileState, curArea;
        bool area0Selected, inWindow;
        juce::String devVersion, updVersion;

        bool operator== (const ScreenKey& o) const
        {
            return screen == o.screen && identifier == o.identifier && langId == o.langId && width == o.width && height == o.height
                && updFileState == o.updFileState && curArea == o.curArea && area0Selected == o.area0Selected
                && inWindow == o.inWindow && devVersion == o.devVersion && updVersion == o.updVersion;
        }
    };

    ScreenKey currentScreenKey() const;
    void layOutText (const juce::String& text, juce::Rectangle<int> region, int styleFlags, float minimumHorizontalScale = 0.0f);
    float lowerEdgeOfText();
    juce::String formatted (StrIdTable_t id, const juce::String& a, const juce::String& b = {}) const;
    void layOutMessageText (const Screen& screen, int identifier);
    void layOutAboveWidgetRow (const juce::String& heading, const juce::String& body, int headingStyle);
    juce::Rectangle<int> rightHandPlace() const;
    juce::Rectangle<int> leftHandPlace() const;
    void showWidgetsFor (const Screen& screen);
    void applyProgressColour();
    void publishProgress();
    void moveKeyboardFocus (Screen::Focus focus);
    void announceIfNew (const Screen& screen);
    juce::Rectangle<float> characterBounds (int offset);

    /** One text of the screen as laid out: where it starts in m_screenText, as a screen reader
        reads it, and the glyphs that draw it in m_textLayout. */
    struct TextRun
    {
        int textStart;
        juce::String text;
        int firstGlyph, glyphEnd;
    };

    juce::String m_fontName;   ///< the typeface of the screen's text, as the loader names it
    juce::String m_screenText; ///< the texts laid out, for a screen reader
    std::vector<TextRun> m_textRuns;
    const Screen* m_announcedScreen = nullptr; ///< the last screen whose message a screen reader was given
    bool m_keyboardWasOurs = false;            ///< the window has had the keyboard
    std::unique_ptr<ScreenKey> m_drawnScreen;
    ProgressRelay m_progressRelay;

    //==============================================================================
    // The events' side of stopping; message thread.

    /** Asks for a redraw under m_lock; from either thread. */
    void requestRedraw();

    void sendRebootReport();
    void runQuitSequence();

    /** Raises the worker's stop flag, wakes it wherever it waits, and stops it. */
    void stopWorker();

    /** Unregisters the HID controller and deletes it, if it is still there. */
    void releaseHidCtrl();

    juce::CriticalSection m_exchangeLock;            ///< keeps the reboot exchange and the worker's apart
    juce::CriticalSection m_recvLock;                ///< guards m_recvBuf between the report callback and the worker
    std::atomic<bool> m_hidCtrlReleaseDue { false }; ///< set by the worker, acted on by the next redraw

    //==============================================================================
    // The protocol and the worker's steps; worker thread.

    /** Clears m_sendBuf and sets its target and command. */
    void buildRequest (unsigned char target, unsigned char command);

    /** Puts an address, the marker and a length into the request, as CMD_PREPARE and CMD_ADDR
        carry them. */
    void putRange (juce::uint32 address, juce::uint32 length);

    /** How a request goes to the controller: HidCtrl::sendData or HidCtrl::sendRequest. */
    using ReportSend = bool (HidCtrl::*) (unsigned char*, unsigned long);

    bool exchange (int timeoutMs, ReportSend send);
    bool answerEchoesRequest() const;
    bool answerIs (unsigned char code) const;

    /** The step for a status that exchanges with the controller (0 and 2 to 6). */
    void runExchangingStep (int status);

    /** Finishes, ends or stops by the status a step left. */
    void afterStep();

    /** Sleeps at the confirmation until Start, the controller's removal or a stop. */
    void waitForConfirmation();

    /** Asks logind for its lock against sleep, unless asked already, holding nothing yet; its
        answer wakes the worker. */
    void askForSleepLock (std::optional<SleepInhibitor>& inhibitor);

    /** At Start: takes the lock, waits for logind's answer, at most sleepLockWaitMs, and goes on
        with the lock or without it (then one line on the standard error stream says so). */
    void awaitSleepLock (std::optional<SleepInhibitor>& inhibitor);

    void stopCycling();
    void finish();
    void endAfterCompletion();
    void storeAnswerOutcome (bool answered, int nextStatus);
    void firstCycle();
    void prepare();
    void announceBlock();
    void sendBlock();
    bool sendChunkRequest();
    void sendBlockSum();
    void pollBlock();

    unsigned char m_answer[REPORT_SIZE] {}; ///< the worker's copy of the answer it waited for
    CheckedUpdateFile m_checkedFile;        ///< what the checks read; every block is read through it
    WorkerPauses m_workerPauses;            ///< the defaults, or a test's, set before the worker starts
    std::atomic<int> m_cyclesRun { 0 };     ///< counted by the worker, read by anyone

    // The worker's own position in the update; touched by the worker thread only.
    int m_cyclePauseMs = m_workerPauses.cycleMs; ///< the wait before the next cycle: the poll pace while a block is checked
    int m_updKind = 0;
    int m_readOffset = 0;
    juce::int64 m_alreadySentDataSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
