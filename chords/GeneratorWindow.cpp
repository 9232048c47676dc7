#include "chords/GeneratorWindow.h"

#include "chords/GeneratorComponent.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"

GeneratorWindow::GeneratorWindow (TrevantDocument& document, DefaultTimingGenerator* g)
    : juce::DocumentWindow ("Arpeggiator", defaultBackgroundColour, juce::DocumentWindow::closeButton, false),
      generator (g)
{
    auto* content = new GeneratorComponent (document, generator, true);
    content->setSize (GeneratorComponent::preferredWidth, GeneratorComponent::preferredHeight);
    setContentOwned (content, true);
    setResizable (false, false);
}

GeneratorWindow::~GeneratorWindow() = default;

void GeneratorWindow::closeButtonPressed()
{
    setVisible (false);
}
