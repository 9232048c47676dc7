/*
 * Builds a track with a fresh uuid and gives its length in beats, its audibility and its MIDI
 * output choice.
 */
#include "core/Track.h"

#include "core/TrevantDocument.h"

juce::String makeUuid()
{
    return juce::Uuid().toString().toLowerCase();
}

Track::Track (TrevantDocument* doc, Pattern* owner, const juce::String& trackName, int numBeats, int number)
    : uuid (makeUuid()), name (trackName), document (doc), pattern (owner),
      numSteps (juce::jmax (0, numBeats) * subdiv), numbering (number)
{
}

Track::~Track() = default;

double Track::getLengthInBeats() const noexcept
{
    // subdiv 4 and 8 beats give 32 steps and 8.0 beats. A negative beat count was already clamped
    // to 0 steps.
    return subdiv > 0 ? (double) numSteps / (double) subdiv : 0.0;
}

bool Track::isAudible() const noexcept
{
    // Only the value 1 counts as soloed. Any non-zero mute silences the track while no solo is
    // active.
    return solo.load() == 1 || (anySolo.load() != 1 && mute.load() == 0);
}

void Track::processBlock (const TrackBlockContext&, ReservedEventQueue&)
{
}

void Track::setMidiOutput (const juce::String& identifier, MidiOutputPort* output)
{
    // The port is stored either way. Only a different identifier marks the document changed.
    if (identifier != midiOutID && document != nullptr)
        document->markChanged();

    midiOutID = identifier;
    midiOutput.store (output);
}
