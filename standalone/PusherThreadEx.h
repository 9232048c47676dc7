#pragma once

#include "core/engine/EventSinks.h"
#include "core/engine/MidiProcessor.h"
#include "core/engine/PlayHead.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <functional>
#include <vector>

// The standalone program's clock: a virtual 48000 Hz sample clock kept against the system's
// millisecond counter. Every 5 ms it runs each 4800-sample block whose start time has come,
// sends the block's MIDI stamped 200 ms after the block's start, and advances the transport.
// It is also the receiver of every MIDI input: live messages go through at once (MIDI thru)
// and are queued for the next block.
class PusherThreadEx : public juce::Thread,
                       public juce::MidiInputCallback
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockLength = 4800;
    static constexpr int outputLeadMs = 200;
    static constexpr int wakeUpIntervalMs = 5;
    static constexpr int inputQueueCapacity = 1024;
    // How late a message may be before a JUCE output thread drops it.
    static constexpr int outputDropWindowMs = 200;

    // The clock's time source (the wrapping millisecond counter) and its pause between
    // wake-ups; tests replace both. Empty ones mean the system counter and Thread::wait.
    using CounterSource = std::function<uint32_t()>;
    using Sleeper = std::function<void (int milliseconds)>;

    PusherThreadEx (MidiProcessor& processor, PlayHead& playHead,
                    CounterSource counterSource = {}, Sleeper sleeper = {});
    ~PusherThreadEx() override;

    void run() override;

    // One wake-up: runs every block that is due by now. The thread calls it every 5 ms.
    void runDueBlocks();

    // MIDI input thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // From now on MIDI input reaches nobody and no block runs the engine. Never called with the
    // engine's model lock held.
    void detachProcessor();

private:
    struct QueuedInput
    {
        uint32_t arrivalMs = 0;
        juce::MidiMessage message;
    };

    void runBlock (double blockBpm, bool isPlaying);
    void collectInput (double blockStartMs);
    // The time stamp a pair's buffer is sent with; see the definition.
    double stampFor (const juce::MidiBuffer& buffer, double blockSendAtMs) const noexcept;
    // A counter reading as a time on the clock's 64-bit scale.
    int64_t toClockTime (uint32_t counterValue) const noexcept;

    PlayHead* playHead = nullptr;
    MidiProcessor* processor = nullptr;
    CounterSource readCounter;
    Sleeper sleep;

    juce::AudioBuffer<float> audioBuffer;
    MidiOutputPairs outputPairs;
    juce::MidiBuffer inputBuffer;

    // The millisecond counter wraps after about 49.7 days. The clock runs on a 64-bit count
    // of milliseconds that advances by the counter's modular difference at each wake-up.
    bool clockStarted = false;
    uint32_t lastCounter = 0;
    int64_t clockNowMs = 0;

    // Live input waiting for the next block: a ring of fixed size, guarded by inputLock
    // together with processor.
    juce::CriticalSection inputLock;
    std::vector<QueuedInput> inputQueue;
    int inputHead = 0;
    int inputCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PusherThreadEx)
};
