#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;

// The standalone program: owns the document and the main window.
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
    void anotherInstanceStarted (const juce::String& commandLine) override;

    TrevantDocument* getDocument() const noexcept { return document.get(); }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, TrevantDocument& document);
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<TrevantDocument> document;
    std::unique_ptr<MainWindow> mainWindow;
};
