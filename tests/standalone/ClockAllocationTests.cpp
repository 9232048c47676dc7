#include "standalone/PusherThreadEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

// Counts the heap allocations of the thread that asks for it, so a test can show that a steady
// clock block allocates nothing. JUCE's containers allocate with malloc and realloc, and
// operator new ends in malloc too, so glibc's allocator is wrapped here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TOLVANE_COUNTS_ALLOCATIONS 0   // the sanitizer owns malloc
#else
 #define TOLVANE_COUNTS_ALLOCATIONS 1
#endif

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;
}

#if TOLVANE_COUNTS_ALLOCATIONS
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_realloc (memory, size);
}
}
#endif

namespace
{
struct CountingOutput final : MidiOutputPort
{
    juce::String getIdentifier() const override { return "count"; }
    juce::String getName() const override { return "Count"; }
    void sendMessageNow (const juce::MidiMessage&) override {}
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

    MidiOutputPort* output = nullptr;
    int inputEvents = 0;
};
}

TEST (ClockAllocation, SteadyBlocksWithInputAndOutputAllocateNothing)
{
    if (! TOLVANE_COUNTS_ALLOCATIONS)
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

    for (int i = 0; i < 3; ++i)
        blockWithInput();

    allocationCount = 0;
    countingAllocations = true;
    for (int i = 0; i < 20; ++i)
        blockWithInput();
    countingAllocations = false;

    EXPECT_EQ (allocationCount, 0);
    EXPECT_EQ (engine.inputEvents, 23 * 16);
    EXPECT_EQ (output.events, 23 * 8);
}
