#pragma once

#include "accessibility/AtspiBridge.h"
#include "app/InstanceChannel.h"
#include "app/QuitSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;
class MainWindow;

/** The application object: the program's name and version, the one window, and a single
    running instance. */
class Application : public juce::JUCEApplication,
                    private juce::Timer
{
public:
    Application();
    ~Application() override;

    //==============================================================================
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    void timerCallback() override;
    void quitInOrder();
    MainComponent* mainComponent() const;

    /** A quit asked for while firmware was being written: it waits for the writing to end,
        then for the completion screen to have been seen. */
    enum class PendingQuit
    {
        none,
        afterWriting,
        afterCompletionShown
    };

    MainWindow* m_pMainWindow;
    InstanceChannel m_instanceChannel;
    std::unique_ptr<QuitSignals> m_quitSignals;
    std::unique_ptr<AtspiBridge> m_accessibility;
    PendingQuit m_pendingQuit = PendingQuit::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Application)
};
