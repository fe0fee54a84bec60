#include "app/MainComponent.h"
#include "app/ScreenColours.h"
#include "app/UpdateFileFormat.h"

#include "hid/HidCtrl.h"
#include "text/Loader.h"
#include "ui/AlineButton.h"

namespace
{
    void setUpButton (AlineButton& button, juce::Button::Listener& listener)
    {
        button.addListener (&listener);
        button.setStyle (juce::Font::bold);
        button.setColour (juce::TextButton::buttonColourId, ScreenColours::background);
        button.setColour (juce::TextButton::buttonOnColourId, ScreenColours::background);
    }
}

//==============================================================================
MainComponent::MainComponent()
    : juce::Thread ("UpdatingThread"),
      m_pLangBox (nullptr),
      m_pProgressLookAndFeel (nullptr),
      m_progress (0.0),
      m_pProgressBar (nullptr),
      m_pOkButton (nullptr),
      m_pCancelButton (nullptr),
      m_pHidCtrl (nullptr),
      m_recvBuf(),
      m_event(),
      m_confirmed (false),
      m_finished (0),
      m_totalSize (0),
      m_updFileState (0),
      m_updSysVer (0),
      m_devSysVer (0),
      m_blockSum (0),
      m_fileCrc (0),
      m_scrambled (false),
      m_sendBuf(),
      m_curArea (0),
      m_area0Selected (false),
      m_workerProgress (0.0),
      m_sleepAfterIo (false),
      m_osType (0),
      m_progressRelay (m_workerProgress, m_progress)
{
    UpdateFileFormat::fillCrc32Table (m_crcTable);

    TxtLoader::createInstance();
    auto* loader = TxtLoader::getInstance();

    m_langLookAndFeel.setDefaultSansSerifTypefaceName ("Hiragino Maru Gothic Pro W4");
    juce::LookAndFeel::setDefaultLookAndFeel (&m_langLookAndFeel);

    // The screen is a group of its own for a screen reader: its text, then its widgets.
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    m_pLangBox = new juce::ComboBox ("langs");
    addAndMakeVisible (m_pLangBox);
    m_pLangBox->setLookAndFeel (&m_langLookAndFeel);
    m_pLangBox->addListener (this);
    // The list takes the keyboard focus as the buttons do, so that Tab reaches it and the arrow
    // keys change the language: the keyboard alone is enough to update.
    m_pLangBox->setWantsKeyboardFocus (true);

    for (int lang = LANG_EN; lang < LANG_MAX; ++lang)
        if (loader->m_langAvail[lang])
            m_pLangBox->addItem (loader->getLang (static_cast<LangIdTable_t> (lang)), lang + 1);

    m_pLangBox->setSelectedId (loader->m_langId + 1, juce::sendNotificationAsync);

    m_pProgressLookAndFeel = new ProgressLookAndFeel();
    m_pProgressBar = new juce::ProgressBar (m_progress);
    addAndMakeVisible (m_pProgressBar);
    m_pProgressBar->setLookAndFeel (m_pProgressLookAndFeel);
    m_pProgressBar->setColour (juce::ProgressBar::foregroundColourId, ScreenColours::progressForeground);
    m_pProgressBar->setColour (juce::ProgressBar::backgroundColourId, ScreenColours::progressOtherAreas);

    m_pOkButton = new AlineButton ("OK");
    addAndMakeVisible (m_pOkButton);
    setUpButton (*m_pOkButton, *this);

    m_pCancelButton = new AlineButton ("Cancel");
    addAndMakeVisible (m_pCancelButton);
    setUpButton (*m_pCancelButton, *this);

    m_pHidCtrl = new HidCtrl();
    m_pHidCtrl->initialize (this, 1);

    const int osType = juce::SystemStats::getOperatingSystemType();
    m_sleepAfterIo = sleepsAfterIo (osType);
    m_osType = static_cast<juce::uint16> (osType);
}

MainComponent::~MainComponent()
{
    // Whatever way the program ends, the worker stops and the controller's callbacks are gone
    // before anything that they use is deleted.
    shutDownEngine();

    delete m_pLangBox;
    m_pLangBox = nullptr;
    delete m_pProgressBar;
    m_pProgressBar = nullptr;
    delete m_pOkButton;
    m_pOkButton = nullptr;
    delete m_pCancelButton;
    m_pCancelButton = nullptr;
    delete m_pProgressLookAndFeel;
    m_pProgressLookAndFeel = nullptr;

    TxtLoader::releaseInstance();

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &m_langLookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
bool MainComponent::mustFinishWritingBeforeQuit() const noexcept
{
    return stoppingLeavesHalfWritten (m_status) && isThreadRunning();
}

void MainComponent::shutDownEngine()
{
    stopWorker();
    cancelPendingUpdate();
    m_progressRelay.setActive (false);

    // The controller is released here on every system type when the worker has not released
    // it already: a controller left registered would call into a deleted component.
    releaseHidCtrl();
}

void MainComponent::releaseHidCtrl()
{
    if (m_pHidCtrl == nullptr)
        return;

    m_pHidCtrl->finalize();
    delete m_pHidCtrl;
    m_pHidCtrl = nullptr;
}

void MainComponent::requestRedraw()
{
    const juce::ScopedLock sl (m_lock);
    triggerAsyncUpdate();
}
