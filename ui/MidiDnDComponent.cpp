/*
 * Turns a press into a fresh MIDI export, and the first drag after it into one system file drag.
 * mouseDown clears the drag flag and stores the exported path. mouseDrag reads both and passes the
 * escaped address to startExternalDrag, which the constructor points at the framework's file drag
 * and which refuses moving the file. paint draws a target mark.
 */
#include "ui/MidiDnDComponent.h"

#include "core/TrevantDocument.h"

#include <cmath>

MidiDnDComponent::MidiDnDComponent (TrevantDocument* doc)
    : document (doc)
{
    startExternalDrag = [] (const juce::StringArray& addresses, juce::Component* source)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (addresses, false, source, [] {});
    };
}

MidiDnDComponent::~MidiDnDComponent() = default;

juce::String MidiDnDComponent::dragAddressFor (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

void MidiDnDComponent::mouseDown (const juce::MouseEvent&)
{
    // Cleared first, so each press allows one new drag even when the export below fails.
    dragStarted = false;

    // Written again on every press, so the file holds what plays now.
    exportedPath = document != nullptr ? document->exportMidiFile().getFullPathName() : juce::String();
}

void MidiDnDComponent::mouseDrag (const juce::MouseEvent&)
{
    // Nothing to offer after a failed export; one drag per press.
    if (exportedPath.isEmpty() || dragStarted || startExternalDrag == nullptr)
        return;

    dragStarted = true;
    startExternalDrag ({ dragAddressFor (juce::File (exportedPath)) }, this);
}

void MidiDnDComponent::paint (juce::Graphics& g)
{
    // Example: 20 x 30 pixels gives d = 19, so the circles are 19 and 9.5 across, centred at (10,
    // 15); trunc puts the cross lines on whole pixels.
    const float d = (float) (juce::jmin (getWidth(), getHeight()) - 1);
    const float cx = (float) getWidth() / 2.0f;
    const float cy = (float) getHeight() / 2.0f;

    g.setColour (juce::Colours::white);
    g.drawEllipse (cx - d / 2.0f, cy - d / 2.0f, d, d, 1.0f);
    g.drawEllipse (cx - d / 4.0f, cy - d / 4.0f, d / 2.0f, d / 2.0f, 1.0f);
    g.fillRect (juce::Rectangle<float> (cx - d / 2.0f, std::trunc (cy), d, 1.0f));
    g.fillRect (juce::Rectangle<float> (std::trunc (cx), cy - d / 2.0f, 1.0f, d));
}
