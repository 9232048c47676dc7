/*
 * Tests for PusherThreadEx, the clock that runs the engine one 100 ms block at a time from a
 * caller-supplied millisecond counter and sleep function. In most tests the counter is an atomic
 * the test sets, and runDueBlocks or handleIncomingMidiMessage is called directly instead of
 * starting the thread. RecordingEngine notes the play head and queued input each block saw, and
 * CapturingOutput notes each block's time stamp and rate. The numbers follow from 4800 samples per
 * block at 48000 Hz, stamps 200 ms after a block's start, and input placed one block late.
 */
#include "standalone/PusherThreadEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>
#include <thread>

namespace
{
// Captures the time-stamped blocks, and whether another thread could take the engine's model
// lock meanwhile.
struct CapturingOutput final : MidiOutputPort
{
    explicit CapturingOutput (const juce::CriticalSection& engineLock) : modelLock (engineLock) {}

    struct Sent
    {
        double startMs;
        double rate;
        juce::MidiBuffer buffer;
        bool modelLockFree;
    };

    juce::String getIdentifier() const override { return "capture"; }
    juce::String getName() const override { return "Capture"; }
    void sendMessageNow (const juce::MidiMessage&) override {}

    // The lock is tried from another thread because juce::CriticalSection is re-entrant: a
    // tryEnter on the sending thread would succeed even while the clock holds it.
    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double rate) override
    {
        const bool lockFree = std::async (std::launch::async, [this]
        {
            if (! modelLock.tryEnter())
                return false;
            modelLock.exit();
            return true;
        }).get();

        sent.push_back ({ startMs, rate, buffer, lockFree });
    }

    const juce::CriticalSection& modelLock;
    std::vector<Sent> sent;
};

// An engine that records what each block saw and emits one note per block.
struct RecordingEngine final : MidiProcessor
{
    struct Block
    {
        int64_t samplePosition;
        double position;
        std::vector<std::pair<int, int>> input;   // (sample offset, note)
    };

    explicit RecordingEngine (PlayHead& transport) : playHead (transport) {}

    void prepareToPlay (double, int) override {}

    // Reads the play head before the clock advances it, so samplePosition and position are where
    // this block starts. A note goes out only when output is set; ClockInput leaves it null, so
    // nothing is sent there.
    void processBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer& input, MidiOutputPairs& outputs) override
    {
        Block block { playHead.samplePosition, playHead.getPosition(), {} };
        for (const auto meta : input)
            block.input.emplace_back (meta.samplePosition, meta.getMessage().getNoteNumber());
        blocks.push_back (block);

        if (output != nullptr)
            outputs.add (output, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    }

    void handleIncomingMidi (const juce::MidiMessage& message) override { thru.push_back (message); }
    const juce::CriticalSection& getModelLock() const noexcept override { return modelLock; }

    juce::CriticalSection modelLock;
    PlayHead& playHead;
    MidiOutputPort* output = nullptr;
    std::vector<Block> blocks;
    std::vector<juce::MidiMessage> thru;
};

// Members are built in declaration order: output refers to engine's lock and engine to playHead,
// so clock comes last. The no-op sleep and the atomic now let each test step time by hand.
class ClockTest : public ::testing::Test
{
protected:
    ClockTest()
    {
        engine.output = &output;
    }

    void wakeAt (uint32_t ms)
    {
        now = ms;
        clock.runDueBlocks();
    }

    void receiveAt (uint32_t ms, int note)
    {
        now = ms;
        clock.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    }

    std::vector<int64_t> blockSamples() const
    {
        std::vector<int64_t> samples;
        for (auto& block : engine.blocks)
            samples.push_back (block.samplePosition);
        return samples;
    }

    std::vector<double> stamps() const
    {
        std::vector<double> result;
        for (auto& s : output.sent)
            result.push_back (s.startMs);
        return result;
    }

    static constexpr uint32_t t0 = 100000;

    std::atomic<uint32_t> now { t0 };
    PlayHead playHead;
    RecordingEngine engine { playHead };
    CapturingOutput output { engine.modelLock };
    // Arguments are the engine, the play head, the millisecond source and the sleep function; the
    // sleep function gets the wait in ms.
    PusherThreadEx clock { engine, playHead, [this] { return now.load(); }, [] (int) {} };
};

//==============================================================================
TEST_F (ClockTest, RunsEachBlockWhenItsStartHasComeAndStampsIt200msLater)
{
    wakeAt (t0);
    EXPECT_EQ (blockSamples(), (std::vector<int64_t> { 0 }));
    EXPECT_EQ (playHead.startTimeMs, (int64_t) t0);

    wakeAt (t0 + 5);
    wakeAt (t0 + 99);
    EXPECT_EQ (engine.blocks.size(), 1u);

    // Nothing runs between t0+1 and t0+99; at t0+100 the second block starts at sample 4800, since
    // 100 ms at 48000 Hz is 4800 samples.
    wakeAt (t0 + 100);
    EXPECT_EQ (blockSamples(), (std::vector<int64_t> { 0, 4800 }));
    EXPECT_EQ (stamps(), (std::vector<double> { t0 + 200.0, t0 + 300.0 }));

    for (auto& sent : output.sent)
    {
        EXPECT_EQ (sent.rate, 48000.0);
        EXPECT_EQ (sent.buffer.getNumEvents(), 1);
    }
}

TEST_F (ClockTest, TheFirstWakeUpStartsTheClockEvenWithoutAResetRequest)
{
    // Not playing, so one block leaves the position at startBeat.
    playHead.resetRequested = false;
    playHead.startBeat = 2.0;
    wakeAt (t0);

    EXPECT_EQ (blockSamples(), (std::vector<int64_t> { 0 }));
    EXPECT_EQ (playHead.getPosition(), 2.0);
    EXPECT_EQ (stamps(), (std::vector<double> { t0 + 200.0 }));
}

TEST_F (ClockTest, ALateWakeUpRunsTheOverdueBlocksBackToBackWithTheirOwnStamps)
{
    wakeAt (t0);
    output.sent.clear();

    // At t0+350 the blocks due at t0+100, t0+200 and t0+300 all run, each stamped its own start
    // plus 200 ms; after four blocks the play head stands at 4 × 4800 = 19200.
    wakeAt (t0 + 350);
    EXPECT_EQ (blockSamples(), (std::vector<int64_t> { 0, 4800, 9600, 14400 }));
    EXPECT_EQ (stamps(), (std::vector<double> { t0 + 300.0, t0 + 400.0, t0 + 500.0 }));
    EXPECT_EQ (playHead.samplePosition, 19200);
}

TEST_F (ClockTest, BlocksAreSentBeforeModelLockIsReleased)
{
    wakeAt (t0);
    wakeAt (t0 + 100);

    ASSERT_EQ (output.sent.size(), 2u);
    for (auto& sent : output.sent)
        EXPECT_FALSE (sent.modelLockFree);

    // And the lock is free between blocks.
    EXPECT_TRUE (std::async (std::launch::async, [this]
    {
        const bool taken = engine.modelLock.tryEnter();
        if (taken)
            engine.modelLock.exit();
        return taken;
    }).get());
}

TEST (ClockInput, MessagesArePlacedWhereTheyArrivedOneBlockLate)
{
    // (ms of arrival relative to the start of the block that takes it, expected sample)
    const std::vector<std::pair<int, int>> cases {
        { -50, 2400 }, { -150, 0 }, { -100, 0 }, { -99, 48 }, { -1, 4752 },
        { 0, 4799 }, { 10, 4799 }
    };

    for (auto [relative, expected] : cases)
    {
        SCOPED_TRACE (relative);
        std::atomic<uint32_t> now { 5000 };
        PlayHead playHead;
        RecordingEngine engine { playHead };
        PusherThreadEx clock { engine, playHead, [&] { return now.load(); }, [] (int) {} };

        clock.runDueBlocks();                   // block 0 at 5000; the next starts at 5100
        now = (uint32_t) (5100 + relative);
        clock.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1));
        // A late arrival also moves the wake-up, so block 1 still runs at 5100 or later.
        now = juce::jmax (5100u, now.load());
        clock.runDueBlocks();

        ASSERT_EQ (engine.blocks.size(), 2u);
        ASSERT_EQ (engine.blocks[1].input.size(), 1u);
        EXPECT_EQ (engine.blocks[1].input[0].first, expected);
        EXPECT_EQ (engine.thru.size(), 1u);
    }
}

TEST_F (ClockTest, InputPassesThroughAtOnceAndIsQueuedForOneBlockOnly)
{
    wakeAt (t0);
    receiveAt (t0 + 50, 70);
    receiveAt (t0 + 60, 71);

    ASSERT_EQ (engine.thru.size(), 2u);
    EXPECT_EQ (engine.thru[1].getNoteNumber(), 71);

    wakeAt (t0 + 100);
    wakeAt (t0 + 200);
    ASSERT_EQ (engine.blocks.size(), 3u);
    // 70 arrived at t0+50 → 2400, and 71 at t0+60 → 2880. Block 2 sees nothing, as the queue is
    // emptied once.
    EXPECT_EQ (engine.blocks[1].input, (std::vector<std::pair<int, int>> { { 2400, 70 }, { 2880, 71 } }));
    EXPECT_TRUE (engine.blocks[2].input.empty());
}

TEST_F (ClockTest, AFullInputQueueDropsTheNewestMessages)
{
    wakeAt (t0);
    // Thru gets every message at once; only the first inputQueueCapacity wait for the block.
    for (int i = 0; i < PusherThreadEx::inputQueueCapacity + 10; ++i)
        receiveAt (t0 + 50, i % 128);

    wakeAt (t0 + 100);
    EXPECT_EQ (engine.thru.size(), (size_t) PusherThreadEx::inputQueueCapacity + 10);
    EXPECT_EQ (engine.blocks[1].input.size(), (size_t) PusherThreadEx::inputQueueCapacity);
}

//==============================================================================
TEST_F (ClockTest, PlayingAdvancesByTheBlocksBeatsAndTheAudiblePositionTrails)
{
    playHead.bpm = 120.0;
    playHead.playing = runningOnOwnClock;

    wakeAt (t0);
    std::vector<double> positions { playHead.getPosition() };
    std::vector<double> audible { playHead.audiblePosition.load() };

    for (uint32_t i = 1; i <= 4; ++i)
    {
        wakeAt (t0 + 100 * i);
        positions.push_back (playHead.getPosition());
        audible.push_back (playHead.audiblePosition.load());
    }

    // At 120 bpm a 100 ms block is 0.2 beats, so each wake-up moves the position by 0.2. The
    // audible position stays 0.4 beats behind, not below 0.
    const std::vector<double> expectedPositions { 0.2, 0.4, 0.6, 0.8, 1.0 };
    const std::vector<double> expectedAudible { 0.0, 0.0, 0.2, 0.4, 0.6 };
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_NEAR (positions[i], expectedPositions[i], 1e-12);
        EXPECT_NEAR (audible[i], expectedAudible[i], 1e-12);
    }

    // Each block is rendered at the position it starts from.
    EXPECT_NEAR (engine.blocks[2].position, 0.4, 1e-12);
}

TEST_F (ClockTest, StoppedKeepsThePositionAndThePendingJumpForThePlay)
{
    playHead.bpm = 120.0;
    wakeAt (t0);
    // The jump waits while stopped and is only taken once playing starts.
    playHead.pendingJump = 1.0;

    wakeAt (t0 + 100);
    wakeAt (t0 + 200);
    EXPECT_EQ (engine.blocks.size(), 3u);
    EXPECT_EQ (playHead.getPosition(), 0.0);
    EXPECT_EQ (playHead.pendingJump.load(), 1.0);

    playHead.playing = runningOnOwnClock;
    wakeAt (t0 + 300);
    // The block at t0+300 starts at the jump target 1.0 and ends at 1.2; the audible position is
    // then 1.2 − 0.4 = 0.8.
    EXPECT_NEAR (playHead.getPosition(), 1.2, 1e-12);
    EXPECT_EQ (playHead.pendingJump.load(), 0.0);
    EXPECT_NEAR (playHead.audiblePosition.load(), 0.8, 1e-12);
}

TEST_F (ClockTest, ASeekRestartsTheClockAtTheTarget)
{
    playHead.bpm = 120.0;
    playHead.playing = runningOnOwnClock;
    wakeAt (t0);
    wakeAt (t0 + 100);
    output.sent.clear();

    // The seek makes the clock start over at t0+130. One block at the target gives sample 4800,
    // position 4.2, a stamp of t0+330, and the next block due at t0+230, not t0+229.
    playHead.requestSeek (4.0);
    wakeAt (t0 + 130);

    EXPECT_EQ (playHead.startTimeMs, (int64_t) t0 + 130);
    EXPECT_EQ (playHead.samplePosition, 4800);
    EXPECT_NEAR (playHead.getPosition(), 4.2, 1e-12);
    EXPECT_EQ (playHead.audiblePosition.load(), 4.0);
    EXPECT_EQ (stamps(), (std::vector<double> { t0 + 330.0 }));
    EXPECT_EQ (engine.blocks.back().position, 4.0);

    wakeAt (t0 + 229);
    EXPECT_EQ (output.sent.size(), 1u);
    wakeAt (t0 + 230);
    EXPECT_EQ (stamps(), (std::vector<double> { t0 + 330.0, t0 + 430.0 }));
}

TEST_F (ClockTest, InvalidTempoCountsAsTheDefault)
{
    playHead.bpm = std::numeric_limits<double>::quiet_NaN();
    playHead.playing = runningOnOwnClock;
    wakeAt (t0);
    // One block moves 0.1 beats, which is 60 bpm.
    EXPECT_NEAR (playHead.getPosition(), 0.1, 1e-12);
}

TEST_F (ClockTest, KeepsRunningAcrossTheCounterWrap)
{
    // start + 151 passes 2^32, so the counter wraps between the second and third wake-ups; the
    // expected stamps are cast to uint32_t so they wrap the same way.
    const uint32_t start = 0xffffffffu - 150;
    receiveAt (start, 0);
    wakeAt (start);

    for (uint32_t k = 1; k <= 5; ++k)
    {
        if (k == 3)
            receiveAt (start + 250, 64);          // 50 ms before the block starting at start + 300

        wakeAt (start + 100 * k);
        EXPECT_EQ (engine.blocks.size(), (size_t) k + 1);
    }

    std::vector<double> expected;
    for (uint32_t k = 0; k <= 5; ++k)
        expected.push_back ((double) (uint32_t) (start + 200 + 100 * k));
    EXPECT_EQ (stamps(), expected);

    ASSERT_EQ (engine.blocks[3].input.size(), 1u);
    // 50 ms before block 3 starts, so it is taken by block 3 at offset 2400, as in ClockInput.
    EXPECT_EQ (engine.blocks[3].input[0], (std::pair<int, int> { 2400, 64 }));
}

TEST_F (ClockTest, ADetachedEngineGetsNeitherInputNorBlocks)
{
    wakeAt (t0);
    clock.detachProcessor();

    receiveAt (t0 + 10, 60);
    wakeAt (t0 + 100);

    EXPECT_TRUE (engine.thru.empty());
    EXPECT_EQ (engine.blocks.size(), 1u);
    // Once detached, the engine gets no input or blocks, but the clock still advances two blocks,
    // to 9600.
    EXPECT_EQ (playHead.samplePosition, 9600);
}

//==============================================================================
TEST (ClockThread, RunsUntilAskedToStopWithoutBeingKilled)
{
    std::atomic<uint32_t> now { 1000 };
    PlayHead playHead;
    RecordingEngine engine { playHead };
    std::atomic<int> wakeUps { 0 };

    // This sleep function is the only thing that moves the fake time forward, by 25 ms per
    // wake-up; the thread is expected to ask for 5 ms each time.
    PusherThreadEx clock { engine, playHead, [&] { return now.load(); }, [&] (int ms)
    {
        EXPECT_EQ (ms, 5);
        now += 25;
        ++wakeUps;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } };

    EXPECT_EQ (clock.getThreadName(), "PusherThread");
    ASSERT_TRUE (clock.startThread());

    while (wakeUps < 40)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // The thread is asked to exit and joins within 2 s; it is never killed.
    clock.signalThreadShouldExit();
    EXPECT_TRUE (clock.waitForThreadToExit (2000));

    // 25 ms of fake time per wake-up: a block every fourth one.
    EXPECT_GE (engine.blocks.size(), 10u);
}
}
