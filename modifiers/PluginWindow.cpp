#include "modifiers/PluginWindow.h"

#include "core/Globals.h"

PluginWindow::PluginWindow (juce::Component* editor, juce::OwnedArray<juce::Component>& windowList,
                            const juce::String& title)
    : juce::DocumentWindow (title, defaultBackgroundColour, juce::DocumentWindow::closeButton, false)
{
    if (editor != nullptr)
        setContentOwned (editor, true);

    windowList.add (this);
}

PluginWindow::~PluginWindow() = default;

void PluginWindow::closeButtonPressed()
{
    setVisible (false);
}
