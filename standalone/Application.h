#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TrevantDocument;
class DeviceManager;
class MidiDeviceBackend;
class PusherThreadEx;

// The standalone program: creates and owns the document, the clock thread, the MIDI device
// manager and the main window, asks before a modified song is given up, and takes everything
// down in an order in which no thread or device reaches a deleted object.
class Application : public juce::JUCEApplication
{
public:
    Application();
    ~Application() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    TrevantDocument* getDocument() const noexcept { return document.get(); }
    DeviceManager* getDeviceManager() const noexcept { return deviceManager.get(); }
    PusherThreadEx* getClockThread() const noexcept { return clockThread.get(); }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& title, Application& owner, TrevantDocument& document);
        void closeButtonPressed() override;
        void focusGained (FocusChangeType) override;

    private:
        Application& application;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    // The main component, found in the main window by its name; null when there is none.
    juce::Component* findMainComponent() const;

protected:
    // Where the MIDI devices come from: the system's.
    virtual std::unique_ptr<MidiDeviceBackend> createDeviceBackend();

    // Ends the dispatch loop (the framework's quit).
    virtual void quitApplication();

    // The document's "File" dialog over the main component; onClose gets its result.
    virtual void showFileDialog (int mode, std::function<void (int)> onClose);

private:
    // Answers of the quit question; anything else (Escape, closing it) keeps the program open.
    enum { quitAnswerYes = 1, quitAnswerNo = 2 };

    void quitQuestionAnswered (int result);
    void saveThenQuit();
    void stopClockThread();

    std::unique_ptr<DeviceManager> deviceManager;
    std::unique_ptr<PusherThreadEx> clockThread;
    std::unique_ptr<TrevantDocument> document;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Application)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Application)
};
