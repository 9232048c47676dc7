#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A MIDI output as the engine and the tracks see it. The device manager wraps JUCE's
// MidiOutput in one; tests use their own to capture what is sent.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual juce::String getIdentifier() const = 0;
    virtual juce::String getName() const = 0;

    // Sends at once, outside any time-stamped block (MIDI thru).
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    // Sends a buffer whose sample positions are counted at samplesPerSecond from the given
    // millisecond-counter time.
    virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer,
                                      double millisecondCounterToStartAt,
                                      double samplesPerSecond) = 0;

    // Sends notes sounded by hand, timed as sendBlockOfMessages; hand tells them from the
    // engine's and from another hand's. By default they go as any block.
    virtual void sendHandBlock (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                                double samplesPerSecond, const void* hand)
    {
        juce::ignoreUnused (hand);
        sendBlockOfMessages (buffer, millisecondCounterToStartAt, samplesPerSecond);
    }
};

// An opened MIDI input as the device manager sees it. It delivers to the callback it was
// opened with, between start and stop.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual juce::String getIdentifier() const = 0;
    virtual juce::String getName() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
};
