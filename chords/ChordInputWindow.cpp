#include "chords/ChordInputWindow.h"

#include "core/TrevantDocument.h"

ChordInputWindow::ChordInputWindow (TrevantDocument& doc, juce::LookAndFeel* lookAndFeel, const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      document (doc)
{
    setLookAndFeel (lookAndFeel);

    // The chord input panel's size until the panel is in.
    auto* content = new juce::Component();
    content->setSize (520, 450);
    setContentOwned (content, true);
}

ChordInputWindow::~ChordInputWindow()
{
    setLookAndFeel (nullptr);
}

void ChordInputWindow::closeButtonPressed()
{
    setVisible (false);
}
