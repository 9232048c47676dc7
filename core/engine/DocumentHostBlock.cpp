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

    const EngineModelLock lock;

    const auto block = takeBlockSnapshot (transportState);

    hostBlockOutput.clear();
    HostBlockWriter output (hostBlockOutput);

    addMidiThru (midi, output, block.currentUuid);

    HostedFlushSink flushSink (output);
    HostedEmitSink emitSink (output);
    renderAndEmit (block, midi, flushSink, emitSink, numSamples);

    for (auto& pattern : patterns)
        for (auto& track : pattern->getTracks())
            track->renderAuditionMidi (output);

    // The host receives only what the block made. Copied rather than swapped, so the scratch
    // buffer keeps its reserved room whatever buffers the host passes; the bytes are copied
    // whole, the events being in order already.
    midi.clear();
    midi.data.addArray (hostBlockOutput.data.getRawDataPointer(), hostBlockOutput.data.size());
    hostBlockOutput.clear();

    finishBlock (block);
    return block.bpm;
}

void TrevantDocument::addMidiThru (const juce::MidiBuffer& input, HostBlockWriter& output,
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
                output.add (metadata.data, metadata.numBytes, metadata.samplePosition);
                continue;
            }

            juce::uint8 bytes[3] = {};
            std::copy (metadata.data, metadata.data + metadata.numBytes, bytes);
            bytes[0] = (juce::uint8) ((status & 0xf0) | (int) channelIndex);
            output.add (bytes, metadata.numBytes, metadata.samplePosition);
        }
    }
}

void TrevantDocument::releaseHostNotes (juce::MidiBuffer& midi)
{
    engineStarted.exchange (true);

    const EngineModelLock lock;

    const uint16_t holdValue = holdWord.load();

    purgeAllEvents();

    // After the host's own events; what does not fit goes with the next block.
    HostBlockWriter output (midi);
    HostedFlushSink flushSink (output);
    flushOrphanNoteOffs (flushSink);

    acknowledgeHold (holdValue);
}
