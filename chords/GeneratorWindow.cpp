/*
 * Wraps a GeneratorComponent, registered as a document listener, in a fixed-size window that owns
 * it; closing only hides the window, and getGeneratorComponent casts the content back.
 */
#include "chords/GeneratorWindow.h"

#include "chords/GeneratorComponent.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"

GeneratorWindow::GeneratorWindow (TrevantDocument& document, DefaultTimingGenerator* g)
    : juce::DocumentWindow ("Arpeggiator", defaultBackgroundColour, juce::DocumentWindow::closeButton, false),
      generator (g)
{
    setUsingNativeTitleBar (false);
    auto* content = new GeneratorComponent (document, generator, true);
    content->setSize (GeneratorComponent::preferredWidth, GeneratorComponent::preferredHeight);
    // Sized before handing over, since passing true makes the window fit itself to the content's
    // size.
    setContentOwned (content, true);
    setResizable (false, false);
}

GeneratorWindow::~GeneratorWindow() = default;

GeneratorComponent& GeneratorWindow::getGeneratorComponent() const
{
    return *static_cast<GeneratorComponent*> (getContentComponent());
}

void GeneratorWindow::closeButtonPressed()
{
    setVisible (false);
}
