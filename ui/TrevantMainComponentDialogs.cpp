// The small dialogs the main component opens for the editors: MIDI file import, note range
// and track colour.

#include "ui/TrevantMainComponent.h"

#include "core/Track.h"

void TrevantMainComponent::showMidiImportDialog (const juce::Array<juce::File>&)
{
}

void TrevantMainComponent::showNoteRangeDialog (Track&)
{
}

void TrevantMainComponent::showTrackColourPicker (juce::Point<int>, juce::Colour)
{
}

void TrevantMainComponent::applyTrackColour()
{
}
