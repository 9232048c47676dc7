#include "standalone/Application.h"

#include "core/devices/DeviceManager.h"
#include "core/FileDialogResult.h"
#include "core/files/SharedLog.h"
#include "core/TrevantDocument.h"
#include "core/platform/DialogOwner.h"
#include "core/platform/FatalErrorLog.h"
#include "standalone/JuceMidiDevices.h"
#include "standalone/PusherThreadEx.h"
#include "ui/TrevantMainComponent.h"

#include <csignal>

namespace
{
const juce::String mainComponentName { "TrevantMainComponent" };
constexpr ChooserMode saveOrDiscardMode = 1;
constexpr int clockStopTimeoutMs = 5000;
}

Application::Application() = default;

Application::~Application()
{
    // The framework always calls shutdown first; this covers an owner that did not.
    shutdown();
}

const juce::String Application::getApplicationName()
{
    return "Tolvane";
}

const juce::String Application::getApplicationVersion()
{
    return "1.6.1";
}

bool Application::moreThanOneInstanceAllowed()
{
    return true;
}

std::unique_ptr<MidiDeviceBackend> Application::createDeviceBackend()
{
    return std::make_unique<JuceMidiDeviceBackend>();
}

void Application::quitApplication()
{
    quit();
}

void Application::showFileDialog (int mode, std::function<void (int)> onClose)
{
    document->showFileDialog (findMainComponent(), mode, std::move (onClose));
}

//==============================================================================
void Application::initialise (const juce::String&)
{
    // A broken display or device connection shows up as a failed write, not as the end of the
    // program with the song unsaved.
    std::signal (SIGPIPE, SIG_IGN);

    document = std::make_unique<TrevantDocument> (false);

    // An end by a fault leaves a line in the log the document has just opened.
    FatalErrorLog::install (SharedLog::getLogFile());

    clockThread = std::make_unique<PusherThreadEx> (*document, *document);
    document->prepareToPlay (PusherThreadEx::sampleRate, PusherThreadEx::blockLength);

    deviceManager = std::make_unique<DeviceManager> (clockThread.get(), createDeviceBackend());
    deviceManager->setDocument (document.get());

    // Read again now that there is a device manager, so the remembered inputs open.
    document->deviceManager = deviceManager.get();
    document->readSettings();

    clockThread->startThread (juce::Thread::Priority::high);

    // The display connection opens before the first window, so its loss is logged from then on.
    juce::Desktop::getInstance();
    FatalErrorLog::watchDisplayConnection();

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), *this, *document);
}

void Application::shutdown()
{
    mainWindow.reset();

    if (clockThread != nullptr)
    {
        stopClockThread();
        // MIDI input still arrives until the device manager closes the inputs; from here on it
        // reaches nobody.
        clockThread->detachProcessor();
    }

    // Writes the settings, with the inputs enabled in the still existing device manager.
    document.reset();

    deviceManager.reset();
    clockThread.reset();
}

void Application::stopClockThread()
{
    clockThread->signalThreadShouldExit();
    clockThread->notify();

    if (clockThread->waitForThreadToExit (clockStopTimeoutMs))
        return;

    // The clock checks for the request between blocks, so it is late only while it waits for
    // the document's model lock. Killing it there would leave the lock taken and the document in
    // use; wait.
    juce::Logger::writeToLog ("Warning : clock thread still running after "
                              + juce::String (clockStopTimeoutMs) + " ms, waiting for it");
    clockThread->waitForThreadToExit (-1);
}

//==============================================================================
juce::Component* Application::findMainComponent() const
{
    if (mainWindow == nullptr)
        return nullptr;

    return TrevantMainComponent::findComponentByName (mainWindow.get(), mainComponentName);
}

void Application::systemRequestedQuit()
{
    if (document == nullptr || ! document->isModified())
    {
        quitApplication();
        return;
    }

    // Built by hand rather than through MessageBoxOptions: there Escape and the window's close
    // press "No", which would quit without saving. Here they answer 0 and the program stays.
    auto* alert = new juce::AlertWindow ("Confirmation", "Do you want to save this sequence ?",
                                         juce::MessageBoxIconType::NoIcon, findMainComponent());
    DialogOwner::attach (*alert, findMainComponent());
    alert->addButton ("Yes", quitAnswerYes, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("No", quitAnswerNo);
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create ([app = juce::WeakReference<Application> (this)] (int result)
                            {
                                if (app != nullptr)
                                    app->quitQuestionAnswered (result);
                            }),
                            true);
}

void Application::quitQuestionAnswered (int result)
{
    if (document == nullptr)
        return;

    if (result == quitAnswerNo)
        quitApplication();
    else if (result == quitAnswerYes)
        saveThenQuit();
}

// Quits only once the song is safe: saved, or given up on purpose.
void Application::saveThenQuit()
{
    const auto path = document->getFilePath();

    if (path.isEmpty())
    {
        // Saved shows as a song that is no longer modified, whatever the dialog reports.
        showFileDialog (saveOrDiscardMode, [app = juce::WeakReference<Application> (this)] (int result)
        {
            if (app == nullptr || app->document == nullptr)
                return;

            if (result == FileDialogResult::discarded || ! app->document->isModified())
                app->quitApplication();
        });
        return;
    }

    if (document->saveToFile (juce::File (path), false))
    {
        quitApplication();
        return;
    }

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Error")
                                      .withMessage (document->getSaveErrorText (juce::File (path)))
                                      .withButton ("OK")
                                      .withAssociatedComponent (findMainComponent()),
                                  [] (int) {});
}

//==============================================================================
Application::MainWindow::MainWindow (const juce::String& title, Application& owner, TrevantDocument& document)
    : DocumentWindow (title,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons),
      application (owner)
{
    setUsingNativeTitleBar (true);

    // Sized as the song asks.
    setContentOwned (new TrevantMainComponent (&document), true);

    setResizable (true, false);
    setResizeLimits (880, 150, 10000, 10000);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void Application::MainWindow::closeButtonPressed()
{
    application.systemRequestedQuit();
}

// The window takes the keyboard itself when nothing inside it held it as it came back (a dialog
// that had the keys closed): the keys belong to the main component, where the shortcuts are.
void Application::MainWindow::focusGained (FocusChangeType)
{
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing() && content->getWantsKeyboardFocus())
        content->grabKeyboardFocus();
}
