#include "standalone/Application.h"

#include "core/TrevantDocument.h"

Application::Application() = default;
Application::~Application() = default;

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

void Application::initialise (const juce::String&)
{
    document = std::make_unique<TrevantDocument> (false);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), *document);
}

void Application::shutdown()
{
    mainWindow.reset();
    document.reset();
}

void Application::systemRequestedQuit()
{
    quit();
}

void Application::anotherInstanceStarted (const juce::String&)
{
}

//==============================================================================
Application::MainWindow::MainWindow (const juce::String& name, TrevantDocument&)
    : DocumentWindow (name,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    auto* content = new juce::Component();
    content->setSize (880, 600);
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (880, 150, 10000, 10000);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void Application::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
