#pragma once

#include "core/engine/EventSinks.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The engine contract the shells drive: prepare, one block, and one live input message.
class MidiProcessor
{
public:
    virtual ~MidiProcessor() = default;

    virtual void prepareToPlay (double sampleRate, int blockSize) = 0;

    // One engine block. The audio buffer is not used; outputs arrive empty and leave with
    // one (output, buffer) pair per emitted message, in emission order.
    virtual void processBlock (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& input,
                               MidiOutputPairs& outputs) = 0;

    // Live MIDI input, passed through at once.
    virtual void handleIncomingMidi (const juce::MidiMessage&) {}

    // The lock of the model this engine plays, which its block holds throughout. A shell holds
    // it while it sends what a block made: an output leaves the model under it.
    virtual const juce::CriticalSection& getModelLock() const noexcept = 0;
};
