/*
 * Turns each event the engine hands over into a MIDI message and collects it for output. The
 * standalone sinks fill MidiOutputPairs, while the hosted sinks write straight into the host's
 * MidiBuffer. The flush sinks pass only events that are not note-ons, at sample 0. The emit sinks
 * pass every event at its own offset. The standalone sinks skip events that have no output.
 */
#include "core/EventSinks.h"

void MidiOutputPairs::reserve (int numPairs)
{
    while ((int) pairs.size() < numPairs)
    {
        pairs.emplace_back (nullptr, juce::MidiBuffer());
        pairs.back().second.ensureSize (16);
    }
}

void MidiOutputPairs::add (MidiOutputPort* output, const juce::MidiMessage& message, int sampleOffset)
{
    // When every pair is in use, capacity grows to at least 16 and otherwise doubles: 16 used
    // pairs make room for 32.
    if (used == (int) pairs.size())
        reserve (juce::jmax (16, used * 2));

    auto& pair = pairs[(size_t) used++];
    pair.first = output;
    // A reused buffer may still hold the message of an earlier block, so it is emptied before the
    // new one goes in.
    pair.second.clear();
    pair.second.addEvent (message, sampleOffset);
}

void MidiOutputPairs::clear() noexcept
{
    for (int i = 0; i < used; ++i)
    {
        pairs[(size_t) i].first = nullptr;
        pairs[(size_t) i].second.clear();
    }
    used = 0;
}

void StandaloneFlushSink::accept (const ReservedEvent& event, int)
{
    if (! event.isNoteOn && event.output != nullptr)
        pairs.add (event.output, makeMidiMessage (event), 0);
}

void StandaloneEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    if (event.output != nullptr)
        pairs.add (event.output, makeMidiMessage (event), sampleOffset);
}

void HostedFlushSink::accept (const ReservedEvent& event, int)
{
    if (! event.isNoteOn)
        buffer.addEvent (makeMidiMessage (event), 0);
}

void HostedEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    buffer.addEvent (makeMidiMessage (event), sampleOffset);
}
