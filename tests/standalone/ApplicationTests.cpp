/*
 * Runs the standalone application through a subclass that gives it shared fake MIDI devices,
 * counts quit requests instead of quitting, and records each file-dialog mode. Unless
 * realFileDialog is set, it keeps the dialog's close callback so a test can answer the dialog
 * later. The fixture plugs two inputs and an output before start, and on destruction shuts down a
 * started application before destroying it. The tests cover startup, the window title, live input
 * reaching an armed track, and every answer to the quit question. Alerts are found among the
 * desktop's components, and the message loop is pumped between steps.
 */
#include "core/devices/DeviceManager.h"
#include "core/FileDialogResult.h"
#include "core/TrevantDocument.h"
#include "standalone/Application.h"
#include "standalone/PusherThreadEx.h"
#include "support/FakeMidiDevices.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
// The program with fake MIDI devices, and quit and the file dialog observed instead of
// ending the test's dispatch loop or opening a real dialog.
class TestApplication final : public Application
{
public:
    // The device system is shared with the fixture, so a test can plug, unplug and inspect what
    // the application opened.
    explicit TestApplication (std::shared_ptr<FakeMidiSystem> devices) : system (std::move (devices)) {}

    int quitRequests = 0;
    std::vector<int> dialogModes;
    std::function<void (int)> closeDialog;

protected:
    std::unique_ptr<MidiDeviceBackend> createDeviceBackend() override { return system->makeBackend(); }
    // Counting the request instead of quitting keeps the test's dispatch loop alive.
    void quitApplication() override { ++quitRequests; }

    // Only the latest close callback is kept. A test answers the dialog by calling closeDialog
    // with a result.
    void showFileDialog (int mode, std::function<void (int)> onClose) override
    {
        dialogModes.push_back (mode);

        if (realFileDialog)
            Application::showFileDialog (mode, std::move (onClose));
        else
            closeDialog = std::move (onClose);
    }

public:
    // Set after start to route the dialog to the base class's real one.
    bool realFileDialog = false;

private:
    std::shared_ptr<FakeMidiSystem> system;
};

void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Returns the first alert window on the desktop, or null if there is none.
juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}

std::vector<juce::TextButton*> buttonsOf (juce::Component& window)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    return buttons;
}

void press (juce::AlertWindow& alert, const juce::String& text)
{
    EXPECT_TRUE (TestWindow::pressAlertButton (alert, text)) << "no button " << text << ", or the alert stayed";
}

// Scans each thread's comm entry under /proc/self/task. The entry ends in a newline, so it is
// trimmed before comparing.
bool threadNamedExists (const juce::String& name)
{
    for (auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

// Lists the ids in file order. The result is empty when the settings file is missing or
// unparsable, or lacks the Device and InputMidiDevices elements.
juce::StringArray inputsInSettings()
{
    juce::StringArray ids;
    if (auto root = juce::parseXML (TrevantDocument::getSettingsFile()))
        if (auto* device = root->getChildByName ("Device"))
            if (auto* list = device->getChildByName ("InputMidiDevices"))
                for (auto* entry : list->getChildIterator())
                    ids.add (entry->getStringAttribute ("id"));
    return ids;
}

juce::JUCEApplicationBase* createNothing() { return nullptr; }

class ApplicationTest : public ::testing::Test
{
protected:
    ApplicationTest()
    {
        // Marks the process as a program, as the framework's entry point would.
        juce::JUCEApplicationBase::createInstance = &createNothing;

        // These devices are plugged before start so that initialise sees them.
        system->plugInput ("Keys", "in-keys");
        system->plugInput ("Pads", "in-pads");
        system->plugOutput ("Synth", "out-synth");
    }

    ~ApplicationTest() override
    {
        // Shutdown only runs for a test that started the application. The application is destroyed
        // before createInstance is cleared.
        if (app != nullptr)
            app->shutdown();
        app.reset();
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    void start()
    {
        app = std::make_unique<TestApplication> (system);
        app->initialise ({});
    }

    // Each test gets a new device system.
    std::shared_ptr<FakeMidiSystem> system = FakeMidiSystem::create();
    std::unique_ptr<TestApplication> app;
};

//==============================================================================
TEST_F (ApplicationTest, NamesItself)
{
    start();
    EXPECT_EQ (app->getApplicationName(), "Tolvane");
    EXPECT_EQ (app->getApplicationVersion(), "1.6.1");
    EXPECT_TRUE (app->moreThanOneInstanceAllowed());
}

// The settings remember in-gone, which is not plugged, and in-keys, which is. After start only
// in-keys is open and started. in-pads is plugged but not remembered, so it stays closed.
TEST_F (ApplicationTest, StartsShowsItsWindowRunsTheClockAndShutsDownInOrder)
{
    // Remembered inputs: one present, one gone since.
    TrevantDocument::getSettingsFile().replaceWithText (
        "<?xml version=\"1.0\"?><Tolvane xmlver=\"2\"><Device><InputMidiDevices>"
        "<InputMidiDevice id=\"in-gone\"/><InputMidiDevice id=\"in-keys\"/>"
        "</InputMidiDevices></Device></Tolvane>");

    start();
    auto* document = app->getDocument();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->deviceManager, app->getDeviceManager());
    EXPECT_EQ (document->sampleRate, 48000.0);
    // 4800 samples at 48000 Hz is one 0.1 s block.
    EXPECT_EQ (document->blockSize, 4800);

    auto* keys = system->openInput ("in-keys");
    ASSERT_NE (keys, nullptr);
    EXPECT_TRUE (keys->started);
    EXPECT_EQ (system->openInput ("in-pads"), nullptr);

    auto* window = app->getMainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Tolvane");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 880);
    EXPECT_EQ (limits->getMinimumHeight(), 150);
    EXPECT_EQ (limits->getMaximumWidth(), 10000);
    EXPECT_EQ (limits->getMaximumHeight(), 10000);

    auto* content = app->findMainComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getName(), "TrevantMainComponent");
    EXPECT_EQ (content->getWidth(), 880);
    EXPECT_EQ (content->getHeight(), 600);

    auto* clock = app->getClockThread();
    ASSERT_NE (clock, nullptr);
    EXPECT_TRUE (clock->isThreadRunning());
    EXPECT_EQ (clock->getThreadName(), "PusherThread");
    EXPECT_TRUE (threadNamedExists ("PusherThread"));

    // The engine starts in the background, so the test waits for its flag instead of reading it
    // once.
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return document->engineStarted.load(); }));

    // Enabled while running: written at quit with the restored one; the absent one is gone.
    app->getDeviceManager()->getInputDevice ("in-pads");

    // Shutdown must stop the clock thread and close the input, and write the settings that the
    // last check reads.
    app->shutdown();
    EXPECT_EQ (app->getMainWindow(), nullptr);
    EXPECT_EQ (app->getDocument(), nullptr);
    EXPECT_EQ (app->getDeviceManager(), nullptr);
    EXPECT_EQ (app->getClockThread(), nullptr);
    EXPECT_FALSE (threadNamedExists ("PusherThread"));
    EXPECT_EQ (system->openInput ("in-keys"), nullptr);

    // The settings keep the restored input first and the one enabled later second. in-gone is
    // gone.
    EXPECT_EQ (inputsInSettings(), juce::StringArray ({ "in-keys", "in-pads" }));
}

TEST_F (ApplicationTest, TheTitleFollowsTheSongFileAndItsUnsavedState)
{
    start();
    auto* window = app->getMainWindow();
    auto* document = app->getDocument();
    ASSERT_NE (window, nullptr);

    // The title follows in messages: the main component's first refresh, then each change's.
    const auto titled = [window] (const juce::String& title)
    {
        return TestWindow::pumpUntil ([&] { return window->getName() == title; });
    };
    // pumpUntil's result is ignored. The EXPECT after it reports the failure with the title
    // actually shown.
    titled ("Tolvane - [Unnamed]");
    EXPECT_EQ (window->getName(), "Tolvane - [Unnamed]");

    document->markChanged();
    titled ("Tolvane - [Unnamed]*");
    EXPECT_EQ (window->getName(), "Tolvane - [Unnamed]*");

    juce::TemporaryFile song (".sng");
    ASSERT_TRUE (document->saveToFile (song.getFile(), false));
    // After a save the title shows the full path of the file, without the asterisk.
    titled ("Tolvane - " + song.getFile().getFullPathName());
    EXPECT_EQ (window->getName(), "Tolvane - " + song.getFile().getFullPathName());

    document->markChanged();
    titled ("Tolvane - " + song.getFile().getFullPathName() + "*");
    EXPECT_EQ (window->getName(), "Tolvane - " + song.getFile().getFullPathName() + "*");
}

TEST_F (ApplicationTest, LiveInputGoesThroughTheClockThreadToArmedTracks)
{
    start();
    auto* manager = app->getDeviceManager();
    manager->getInputDevice ("in-keys");

    auto& track = *app->getDocument()->getCurrentPattern()->getTracks()[0];
    // The new song's first track is armed from the start.
    ASSERT_EQ (track.rec.load(), 1);
    track.setMidiOutput ("out-synth", manager->getOutputDevice ("out-synth"));
    track.midiOutChannel = 3;

    // The note comes in on channel 1 and goes out on the track's channel 3.
    system->openInput ("in-keys")->play (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80));

    auto sent = system->messagesSentNowTo ("out-synth");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getNoteNumber(), 62);
    EXPECT_EQ (sent[0].getChannel(), 3);

    // The output goes away while the clock runs: the track lets go of it.
    system->unplugOutput ("out-synth");
    // Calling the timer directly makes the manager notice the unplugged output without waiting for
    // its timer.
    manager->timerCallback();
    EXPECT_EQ (track.getMidiOutput(), nullptr);
    pump (250);

    system->openInput ("in-keys")->play (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80));
    // The count stays at the earlier 1, so the second note reached no output.
    EXPECT_EQ (system->messagesSentNowTo ("out-synth").size(), 1u);
}

//==============================================================================
TEST_F (ApplicationTest, AnUnchangedSongQuitsWithoutAsking)
{
    start();
    app->getMainWindow()->closeButtonPressed();
    pump();

    EXPECT_EQ (app->quitRequests, 1);
    EXPECT_EQ (findAlertWindow(), nullptr);
}

TEST_F (ApplicationTest, AChangedSongAsksAndNoQuitsWithoutSaving)
{
    start();
    app->getDocument()->markChanged();

    // The system's quit request with a changed song shows the Yes/No question instead of quitting.
    app->systemRequestedQuit();
    pump();

    auto* alert = findAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Confirmation");
    EXPECT_EQ (alert->getDescription(), "Confirmation. Do you want to save this sequence ?");
    EXPECT_EQ (alert->getNumButtons(), 2);
    auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Yes");
    EXPECT_EQ (buttons[1]->getButtonText(), "No");
    EXPECT_EQ (app->quitRequests, 0);

    press (*alert, "No");
    EXPECT_EQ (app->quitRequests, 1);
    EXPECT_EQ (findAlertWindow(), nullptr);
    // No quits without opening any file dialog, and the song stays modified.
    EXPECT_TRUE (app->dialogModes.empty());
    EXPECT_TRUE (app->getDocument()->isModified());
}

// Escape or closing the question is not an answer: nothing is lost, the program stays, and the
// question comes again at the next quit.
TEST_F (ApplicationTest, EscapeOrClosingTheQuitQuestionKeepsTheProgramAndTheSong)
{
    start();
    app->getDocument()->markChanged();

    // The song stays modified after the first round, so the question has to come back in the
    // second.
    for (const bool byEscape : { true, false })
    {
        app->systemRequestedQuit();
        pump();
        auto* alert = findAlertWindow();
        ASSERT_NE (alert, nullptr);

        if (byEscape)
        {
            ASSERT_NE (alert->getPeer(), nullptr);
            EXPECT_TRUE (alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        else
        {
            static_cast<juce::TopLevelWindow*> (alert)->getPeer()->handleUserClosingWindow();
        }

        pump();
        // The alert goes away in a later message, so the loop is pumped until it has gone.
        TestWindow::pumpUntil ([] { return findAlertWindow() == nullptr; });   // the alert goes in a message
        EXPECT_EQ (findAlertWindow(), nullptr);
        EXPECT_EQ (app->quitRequests, 0);
        EXPECT_TRUE (app->dialogModes.empty());
        EXPECT_TRUE (app->getDocument()->isModified());
    }
}

TEST_F (ApplicationTest, YesWithoutAFileQuitsOnlyOnceTheSongIsSavedOrGivenUp)
{
    start();
    app->getDocument()->markChanged();

    // (what the dialog reports, whether the song is saved by then, quits)
    struct Case { int result; bool saved; bool quits; };
    // A dialog that was closed does not quit. Discarding quits. A saved song quits only because
    // the song is unmodified by the time the dialog reports.
    const Case cases[] { { FileDialogResult::closed, false, false },
                         { FileDialogResult::discarded, false, true },
                         { FileDialogResult::saved, true, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        app->quitRequests = 0;
        app->dialogModes.clear();

        app->systemRequestedQuit();
        pump();
        auto* alert = findAlertWindow();
        ASSERT_NE (alert, nullptr);
        press (*alert, "Yes");

        // Yes on a song with no file opens the dialog in mode 1. Nothing quits until the dialog
        // reports.
        ASSERT_EQ (app->dialogModes, (std::vector<int> { 1 }));   // save or discard
        EXPECT_EQ (app->quitRequests, 0);

        // The song is left unmodified before the dialog reports, as a save leaves it.
        if (c.saved)
            app->getDocument()->resetToNewSong();   // as a save, leaves the song unmodified

        app->closeDialog (c.result);
        EXPECT_EQ (app->quitRequests, c.quits ? 1 : 0);
    }
}

TEST_F (ApplicationTest, YesWhoseSaveFailsKeepsTheProgramAndTheChangesAndSaysWhy)
{
    start();
    auto* document = app->getDocument();
    // A random suffix keeps runs from sharing a folder. The song is saved there first so that it
    // has a file of its own.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tolvane-quit-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    const auto file = folder.getChildFile ("song.sng");
    ASSERT_TRUE (document->saveToFile (file, false));
    folder.deleteRecursively();
    // Where the song lived, a file now stands in the way of the folder.
    folder.replaceWithText ("not a folder");
    document->markChanged();

    app->systemRequestedQuit();
    pump();
    auto* question = findAlertWindow();
    ASSERT_NE (question, nullptr);
    press (*question, "Yes");

    // The failed save keeps the program running and the song modified, and shows an Error alert.
    // The test closes it with OK, then removes the blocking file.
    EXPECT_EQ (app->quitRequests, 0);
    EXPECT_TRUE (document->isModified());
    auto* error = findAlertWindow();
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (error->getName(), "Error");
    press (*error, "OK");
    folder.deleteFile();
}

TEST_F (ApplicationTest, TheRealFileDialogQuitsOnDiscardAndNotWhenClosed)
{
    start();
    app->realFileDialog = true;
    auto* document = app->getDocument();
    document->markChanged();

    // Closing the dialog comes first, then discarding. Quit requests add up, so 0 is expected
    // after the first round and 1 after the second.
    for (const bool discard : { false, true })
    {
        app->systemRequestedQuit();
        pump();
        auto* question = findAlertWindow();
        ASSERT_NE (question, nullptr);
        press (*question, "Yes");

        auto* chooser = document->getFileChooser();
        // The chooser sits inside a dialog window, in mode 1.
        ASSERT_NE (chooser->findParentComponentOfClass<juce::DialogWindow>(), nullptr);
        EXPECT_EQ (chooser->getMode(), 1);

        if (discard)
            chooser->onClose();
        else
            document->closeFileDialog();

        pump (100);
        TestWindow::pumpUntil ([&] { return chooser->getParentComponent() == nullptr && app->quitRequests == (discard ? 1 : 0); });
        EXPECT_EQ (chooser->getParentComponent(), nullptr);
        EXPECT_EQ (app->quitRequests, discard ? 1 : 0);
        // Neither closing nor discarding clears the modified state of the song.
        EXPECT_TRUE (document->isModified());
    }
}
}
