/*
 * Records every message and block sent, in call order, into public vectors that a test reads
 * afterwards; there is no lock, and getName returns the identifier.
 */
#pragma once

#include "core/engine/MidiPort.h"

#include <vector>

// A MIDI output that records what is sent to it.
class FakeMidiOutput : public MidiOutputPort
{
public:
    explicit FakeMidiOutput (juce::String id = "fake") : identifier (std::move (id)) {}

    juce::String getIdentifier() const override { return identifier; }
    juce::String getName() const override { return identifier; }

    void sendMessageNow (const juce::MidiMessage& message) override { sentNow.push_back (message); }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double rate) override
    {
        blocks.push_back ({ buffer, startMs, rate });
    }

    struct Block
    {
        juce::MidiBuffer buffer;
        double startMs;
        double samplesPerSecond;
    };

    juce::String identifier;
    std::vector<juce::MidiMessage> sentNow;
    std::vector<Block> blocks;
};
