/*
 * Checks that the clock, once warmed up, runs blocks carrying both incoming MIDI and outgoing
 * notes with no heap allocation at all. The test drives PusherThreadEx by hand through an atomic
 * time value and a wait that does nothing. Each round queues sixteen note-ons, advances time by
 * 100 and runs the due blocks, while the engine adds eight notes to a counting output.
 */
#include "standalone/PusherThreadEx.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace
{
struct CountingOutput final : MidiOutputPort
{
    juce::String getIdentifier() const override { return "count"; }
    juce::String getName() const override { return "Count"; }
    void sendMessageNow (const juce::MidiMessage&) override {}
    // Adds every event of each handed-over buffer, so the total counts messages rather than calls.
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double, double) override { events += buffer.getNumEvents(); }

    int events = 0;
};

// Emits a few notes per block and counts the input it sees, allocating nothing itself.
struct QuietEngine final : MidiProcessor
{
    void prepareToPlay (double, int) override {}

    void processBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer& input, MidiOutputPairs& outputs) override
    {
        inputEvents += input.getNumEvents();
        for (int i = 0; i < 8; ++i)
            outputs.add (output, juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 90), i * 100);
    }

    const juce::CriticalSection& getModelLock() const noexcept override { return modelLock; }

    juce::CriticalSection modelLock;
    MidiOutputPort* output = nullptr;
    int inputEvents = 0;
};
}

TEST (ClockAllocation, SteadyBlocksWithInputAndOutputAllocateNothing)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a sanitizer build";

    std::atomic<uint32_t> now { 1000 };
    PlayHead playHead;
    playHead.playing = runningOnOwnClock;
    CountingOutput output;
    QuietEngine engine;
    engine.output = &output;
    PusherThreadEx clock { engine, playHead, [&] { return now.load(); }, [] (int) {} };

    auto blockWithInput = [&]
    {
        for (int i = 0; i < 16; ++i)
            clock.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 64));
        now += 100;
        clock.runDueBlocks();
    };

    // Three uncounted rounds first, so that any first-use allocations fall outside the measured
    // span.
    for (int i = 0; i < 3; ++i)
        blockWithInput();

    std::size_t allocations = 0;
    {
        ScopedAllocationCounter counter;
        for (int i = 0; i < 20; ++i)
            blockWithInput();
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    // 3 warm-up plus 20 counted rounds, each feeding 16 note-ons, give 23 × 16 = 368 input events.
    EXPECT_EQ (engine.inputEvents, 23 * 16);
    EXPECT_EQ (output.events, 23 * 8);
}
