// The plug-in's engine block: one per host block, writing into the host's MIDI buffer.

#include "core/TrevantDocument.h"

#include "core/Globals.h"

#include <algorithm>
#include <array>

namespace
{
// Channels 1..16 of the record-armed tracks of one pattern, each once.
using ArmedChannels = std::array<bool, 16>;

ArmedChannels armedChannelsOf (const Pattern& pattern) noexcept
{
    ArmedChannels armed {};

    for (auto& track : pattern.getTracks())
        if (track->rec.load() == 1)
            armed[(size_t) (juce::jlimit (1, 16, track->midiOutChannel.load()) - 1)] = true;

    return armed;
}
}

double TrevantDocument::processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    return processHostBlock (buffer, midi, (TransportState) playing.load());
}

double TrevantDocument::processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                          TransportState transportState)
{
    // Everything is measured in the samples this host block really has: a host that splits its
    // blocks gets the same MIDI at the same times as one that does not.
    const int numSamples = buffer.getNumSamples();

    engineStarted.exchange (true);

    const EngineModelLock lock (modelLock);

    const auto block = takeBlockSnapshot (transportState);

    hostBlockOutput.clear();
    HostBlockWriter output (hostBlockOutput);

    addMidiThru (midi, thruCopies, block.currentUuid);

    // Room for as many new events as the last block brought, made before any track plays, so
    // that what gives way is what already waited, never the notes of the tracks played last.
    const auto newEvents = (int) juce::jmin ((uint64_t) reservedEvents.capacity() / 2,
                                             reservedEvents.insertions() - insertionsBefore);
    dropUnsentNotes (newEvents - reservedEvents.spaceLeft(), false);

    HostedFlushSink flushSink (output, &soundingNotes);
    HostedEmitSink emitSink (output, &thruCopies, numSamples, &soundingNotes);
    renderAndEmit (block, midi, flushSink, emitSink, numSamples);
    emitSink.finish();
    thruCopies.carryOver (numSamples);
    insertionsBefore = reservedEvents.insertions();

    // The host receives only what the block made. Copied rather than swapped, so the scratch
    // buffer keeps its reserved room whatever buffers the host passes; the bytes are copied
    // whole, the events being in order already.
    midi.clear();
    midi.data.addArray (hostBlockOutput.data.getRawDataPointer(), hostBlockOutput.data.size());
    hostBlockOutput.clear();

    finishBlock (block);
    return block.bpm;
}

void TrevantDocument::renderHandNotes (EventSink& sink, double blockBpm, bool strikes)
{
    bool asked = false;

    for (auto& pattern : patterns)
        for (auto& track : pattern->getTracks())
            asked = asked || track->hasAuditionChanges();

    if (! asked)
        return;

    // The song's strikes on the block's first sample, a late one included: a strike by hand
    // there would end one where it begins, or be ended by it.
    Track::HandBlock hand (reservedEvents, strikes);

    for (auto& event : reservedEvents)
    {
        if (sampleOffsetOf (event.time, blockBpm, sampleRate) > 0)
            break;

        if (event.isNoteOn)
            hand.markStruck (event.channel, event.note);
    }

    for (auto& pattern : patterns)
        for (auto& track : pattern->getTracks())
            track->renderAuditionMidi (sink, hand);
}

void TrevantDocument::makeRoomInQueue (void* document) noexcept
{
    // While tracks play, what already waited gives way first: the notes just queued, of the
    // tracks played before, only when nothing else is left.
    auto& d = *static_cast<TrevantDocument*> (document);
    const int room = d.reservedEvents.capacity() / 8;

    if (d.dropUnsentNotes (room, true) == 0)
        d.dropUnsentNotes (room, false);
}

int TrevantDocument::dropUnsentNotes (int events, bool onlyLate) noexcept
{
    // Under sustained overload the queue fills with what waits for room in the host's blocks.
    // Rather than refuse the notes of the tracks played last, a share of the notes that never
    // went out give way, each with its off. They are taken evenly over the queue, every so many
    // note-ons counted on from the last time, so no track, channel or note loses more than its
    // share whatever the order of the queue; what stays goes out in time order.
    const int toDrop = (events + 1) / 2;
    if (toDrop <= 0)
        return 0;

    const int stride = juce::jmax (1, reservedEvents.size() / 2 / toDrop);
    int dropped = 0;

    removeEvents (reservedEvents, unsentNoteOns,
                  [&] (const ReservedEvent& e)
                  {
                      if (dropped >= toDrop || ! e.isNoteOn || (onlyLate && ! (e.time < 0.0))
                          || ++unsentNoteOnsCounted % (uint32_t) stride != 0)
                          return false;

                      ++dropped;
                      return true;
                  },
                  [] (const ReservedEvent&) {},
                  [] (ReservedEvent&) {});
    return dropped;
}

void TrevantDocument::addMidiThru (const juce::MidiBuffer& input, ThruCopies& copies,
                                   const juce::String& currentUuid)
{
    if (input.isEmpty())
        return;

    ArmedChannels armed {};

    for (auto& pattern : patterns)
        if (pattern->getUuid() == currentUuid)
            armed = armedChannelsOf (*pattern);

    if (std::none_of (armed.begin(), armed.end(), [] (bool a) { return a; }))
        return;

    for (const auto metadata : input)
    {
        if (metadata.numBytes <= 0)
            continue;

        for (size_t channelIndex = 0; channelIndex < armed.size(); ++channelIndex)
        {
            if (! armed[channelIndex])
                continue;

            const auto status = metadata.data[0];

            // System messages (0xf0 and above) go once per armed channel, unchanged.
            if (status >= 0xf0 || metadata.numBytes > 3)
            {
                copies.add (metadata.data, metadata.numBytes, metadata.samplePosition);
                continue;
            }

            juce::uint8 bytes[3] = {};
            std::copy (metadata.data, metadata.data + metadata.numBytes, bytes);
            bytes[0] = (juce::uint8) ((status & 0xf0) | (int) channelIndex);
            copies.add (bytes, metadata.numBytes, metadata.samplePosition);
        }
    }
}

void TrevantDocument::releaseHostNotes (juce::MidiBuffer& midi)
{
    engineStarted.exchange (true);

    const EngineModelLock lock (modelLock);

    const uint16_t holdValue = holdWord.load();

    purgeAllEvents();

    // After the host's own events; what does not fit goes with the next block.
    HostBlockWriter output (midi);
    HostedFlushSink flushSink (output, &soundingNotes);
    flushOrphanNoteOffs (flushSink);
    // While bypassed nothing is struck, but what sounds by hand still ends when let go.
    renderHandNotes (flushSink, sanitiseBpm (bpm.load()), false);

    // Thru copies that waited: the note-ons never went out, the note-offs still go.
    thruCopies.keepOnlyNoteOffs();
    while (! thruCopies.empty() && output.add (thruCopies.nextData(), thruCopies.nextSize(), 0))
        thruCopies.pop();
    thruCopies.carryOver (0);

    acknowledgeHold (holdValue);
}
