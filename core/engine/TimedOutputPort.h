#pragma once

#include "core/engine/MidiPort.h"

#include <array>
#include <cstdint>
#include <deque>

// A MIDI output that keeps what it is sent until its time, and then hands it to its device, from
// a thread of its own. The engine's blocks are sent well ahead of their time and the notes
// sounded by hand for now, so only here do the two meet in the order they are heard. There every
// note keeps to what sounds on its key, whoever sent it: a strike of a key that sounds ends the
// note sounding first, and the end of a note that something else ended since is not sent.
class TimedOutputPort : public MidiOutputPort
{
public:
    TimedOutputPort();
    // A derived class stops the sending (stopSending) before its device goes.
    ~TimedOutputPort() override;

    // The engine's messages.
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                              double samplesPerSecond) override;
    // A hand's.
    void sendHandBlock (const juce::MidiBuffer& buffer, double millisecondCounterToStartAt,
                        double samplesPerSecond, const void* hand) override;

    // Hands the device, in time order, every message whose time has come by nowMs (on the
    // wrapping millisecond counter), each as what sounds lets it go. Returns the milliseconds
    // until the next one is due, or -1 when none waits. One thread at a time calls it: the
    // sending thread while it runs.
    int sendDue (uint32_t nowMs);

    // The thread that sends what is due as its time comes.
    void startSending();
    void stopSending();

protected:
    // A message whose time has come, on the thread that calls sendDue.
    virtual void sendToDevice (const juce::MidiMessage& message) = 0;

private:
    struct Waiting
    {
        double dueMs;
        const void* source;
        juce::MidiMessage message;
    };

    class Sender;

    void add (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond, const void* source);
    void send (const Waiting& waiting);

    juce::CriticalSection lock;
    std::deque<Waiting> waiting;
    // Per channel and key, whose note sounds (the engine's: this port); null when none. Only
    // the thread that calls sendDue touches it.
    std::array<const void*, 16 * 128> sounding {};
    std::unique_ptr<Sender> sender;
};
