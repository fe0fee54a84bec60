#include "app/Application.h"

#include "app/MainComponent.h"
#include "app/MainWindow.h"

#include "text/Loader.h"

namespace
{
    constexpr int quitRetryMs = 100;

    /** The chosen language as a screen reader picks a voice by it: "ja", "zh_CN", "zh_TW". */
    juce::String localeOfChosenLanguage()
    {
        auto* loader = TxtLoader::getInstance();

        if (loader == nullptr || loader->m_langId < LANG_EN || loader->m_langId >= LANG_MAX)
            return "en";

        const juce::String code = plangList[loader->m_langId];

        if (code == "zh-Hans")
            return "zh_CN";

        if (code == "zh-Hant")
            return "zh_TW";

        return code;
    }

    // Long enough to read "update complete" on the screen, or to hear a screen reader say it.
    constexpr int completionShownMs = 3000;
}

Application::Application()
    : m_pMainWindow (nullptr)
{
}

Application::~Application() = default;

//==============================================================================
const juce::String Application::getApplicationName()
{
    return KPX_PROGRAM_NAME;
}

const juce::String Application::getApplicationVersion()
{
    return KPX_PROGRAM_VERSION;
}

bool Application::moreThanOneInstanceAllowed()
{
    return false;
}

void Application::initialise (const juce::String&)
{
    m_pMainWindow = new MainWindow();
    m_instanceChannel.listen (getApplicationName(), [this] { anotherInstanceStarted ({}); });
    m_quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    m_accessibility = std::make_unique<AtspiBridge> (localeOfChosenLanguage);
}

void Application::shutdown()
{
    // Without a window this is the second start of the program, which the framework refused
    // before initialise: it asks the running one to come forward, then ends.
    if (m_pMainWindow == nullptr)
    {
        InstanceChannel::askRunningInstanceToComeForward (getApplicationName());
        return;
    }

    stopTimer();
    m_accessibility.reset();
    m_quitSignals.reset();
    m_instanceChannel.close();
    delete m_pMainWindow;
}

void Application::anotherInstanceStarted (const juce::String&)
{
    if (m_pMainWindow != nullptr && m_pMainWindow->isVisible())
    {
        m_pMainWindow->toFront (true);

        // A window manager brings the window forward on the framework's request; the keyboard
        // focus is asked for as well, so that it follows where no window manager does.
        if (auto* content = m_pMainWindow->getMainComponent())
            content->grabKeyboardFocus();
    }
}

void Application::systemRequestedQuit()
{
    // While firmware is being written, ending the program would leave the controller with half
    // a firmware: the quit waits until the worker has finished or failed.
    auto* content = mainComponent();

    if (content != nullptr && content->mustFinishWritingBeforeQuit())
    {
        m_pendingQuit = PendingQuit::afterWriting;
        startTimer (quitRetryMs);
        return;
    }

    quitInOrder();
}

void Application::timerCallback()
{
    auto* content = mainComponent();

    if (content == nullptr || m_pendingQuit == PendingQuit::afterCompletionShown)
    {
        quitInOrder();
        return;
    }

    if (content->mustFinishWritingBeforeQuit())
        return;

    // The user who asked to quit while the firmware went in still learns how the update ended:
    // a failure stays on the screen until Close, and the completion shows for a moment (or
    // until OK) before the program ends.
    if (content->status() == STS_COMPLETE)
    {
        m_pendingQuit = PendingQuit::afterCompletionShown;
        startTimer (completionShownMs);
        return;
    }

    stopTimer();
    m_pendingQuit = PendingQuit::none;
}

MainComponent* Application::mainComponent() const
{
    return m_pMainWindow != nullptr ? m_pMainWindow->getMainComponent() : nullptr;
}

void Application::quitInOrder()
{
    stopTimer();
    m_pendingQuit = PendingQuit::none;

    // Every way out stops the worker and lets go of the controller before the window goes.
    if (auto* content = mainComponent())
        content->shutDownEngine();

    quit();
}
