// Two instances of the plug-in in one process share the bundle's code, each with a model lock of
// its own. One plays on the host's audio thread while the person gives the other a large song (a
// project's state) and deletes it: the playing instance's blocks must go on while the other one
// frees that song. The deleting thread is held at each free of a large block until the playing
// instance has run a block (or 30 s have passed); a free made while a lock the block takes is held
// shows as a block that never came.
//
// And two instances each on an audio thread of its own, as a host that runs its tracks side by
// side plays them: one instance's block is held inside its render until the other instance has
// run a block (or 30 s have passed); a block of the other that waits for it never comes.

#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int neighbourBlockSize = 256;

// Every track's name takes a block of the heap of its own, larger than any block the instance
// frees around it: the free that is held is the song's.
constexpr int trackNameLength = 96 * 1024;
constexpr size_t heldBlockBytes = 64 * 1024;

// A pattern of 16 beats with that many tracks, each with a long name and a note on every beat.
juce::String songOfLargeTracks (int numTracks)
{
    juce::String tracks;
    const auto name = juce::String::repeatedString ("n", trackNameLength);

    for (int t = 0; t < numTracks; ++t)
    {
        juce::String notes;
        for (int beat = 0; beat < 16; ++beat)
            notes << noteAt (beat * 4, 36 + (t + beat) % 48, 120, 0.7);

        tracks << "<Track uuid=\"t" << t << "\" size=\"64\" subdiv=\"4\" name=\"" << name << t
               << "\"><Notes>" << notes << "</Notes></Track>";
    }

    return "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
           "<Pattern numBeats=\"16\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t0\">"
           + tracks + "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}

// Three tracks of 128 notes on the first step: the first block sends 384 note-ons, more than
// the 2,048 bytes JUCE's VST3 wrapper keeps for a block's MIDI, so the plug-in's render grows
// that buffer where it copies the block's MIDI into it (the host's buffer, with the model lock
// held).
constexpr int heldTracks = 3;
constexpr size_t wrapperGrowthBytes = 4096;

juce::String songOfOneDenseStep()
{
    juce::String tracks;

    for (int t = 0; t < heldTracks; ++t)
    {
        juce::String notes;
        for (int note = 0; note < 128; ++note)
            notes << noteAt (0, note, 240, 0.7);

        tracks << "<Track uuid=\"d" << t << "\" size=\"16\" subdiv=\"4\" name=\"D" << t
               << "\" midiOutChannel=\"" << (t + 1) << "\"><Notes>" << notes << "</Notes></Track>";
    }

    return "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
           "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"d0\">"
           + tracks + "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}

// The host's audio thread playing an instance block after block, each block told to the hold.
class NeighbourHost
{
public:
    explicit NeighbourHost (juce::AudioPluginInstance& p) : plugin (p)
    {
        head.playing = true;
        plugin.setPlayHead (&head);
        plugin.prepareToPlay (PluginHost::rate, neighbourBlockSize);
        thread = std::thread ([this] { run(); });
    }

    ~NeighbourHost()
    {
        running = false;
        thread.join();
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

    int64_t blocksPlayed() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (juce::jmax (1, plugin.getTotalNumOutputChannels()), neighbourBlockSize);
        juce::MidiBuffer midi;

        while (running)
        {
            midi.clear();
            plugin.processBlock (audio, midi);
            head.advance (neighbourBlockSize, PluginHost::rate);
            ++blocks;
            ScopedFreeHold::neighbourPassed();
        }
    }

    juce::AudioPluginInstance& plugin;
    FakePlayHead head;
    std::atomic<bool> running { true };
    std::atomic<int64_t> blocks { 0 };
    std::thread thread;
};
}

TEST (NeighbourInstances, ReplacingAndDeletingALargeSongLeavesTheOtherInstancesBlocksGoingOn)
{
    auto playing = loadPlugin();
    auto other = loadPlugin();
    ASSERT_NE (playing, nullptr);
    ASSERT_NE (other, nullptr);

    setComponentState (*playing, makeChunk ({}, false, songWithNotes (noteAt (0, 60, 240, 0.8) + noteAt (8, 64, 240, 0.8))));
    const auto large = makeChunk ({}, false, songOfLargeTracks (40));
    setComponentState (*other, large);

    NeighbourHost host (*playing);

    {
        const ScopedFreeHold hold (heldBlockBytes, std::chrono::seconds (30));

        // The large song in place of itself, then the instance goes.
        setComponentState (*other, large);
        other.reset();

        if (ScopedFreeHold::isAvailable())
        {
            EXPECT_GE (hold.held(), 80) << "the large song's tracks were not freed";
            EXPECT_EQ (hold.missed(), 0) << "the playing instance's blocks waited while the other instance freed its song";
        }
    }

    EXPECT_GT (host.blocksPlayed(), 0);
}

TEST (NeighbourInstances, AnInstancesBlocksGoOnWhileAnotherInstancesBlockIsHeldInItsRender)
{
    auto held = loadPlugin();
    auto light = loadPlugin();
    ASSERT_NE (held, nullptr);
    ASSERT_NE (light, nullptr);

    setComponentState (*held, makeChunk ({}, false, songOfOneDenseStep()));
    setComponentState (*light, makeChunk ({}, false, songWithNotes (noteAt (0, 60, 240, 0.8) + noteAt (8, 64, 240, 0.8))));

    NeighbourHost neighbour (*light);

    bool wasHeld = false, missed = false;
    int firstBlockEvents = 0;

    // Prepared here: JUCE's hosting takes the message thread's lock to prepare.
    FakePlayHead head;
    held->setPlayHead (&head);
    held->prepareToPlay (PluginHost::rate, neighbourBlockSize);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (1, held->getTotalNumOutputChannels()), neighbourBlockSize);
        juce::MidiBuffer midi;
        // The host's own buffer has room: the only large allocation of the held block is the
        // plug-in's.
        midi.ensureSize (64 * 1024);

        // A stopped block first: whatever the first block of a thread makes is made.
        held->processBlock (buffer, midi);
        head.playing = true;
        midi.clear();

        {
            const ScopedAllocationHold hold (wrapperGrowthBytes, std::chrono::seconds (30));
            held->processBlock (buffer, midi);
            wasHeld = hold.held();
            missed = hold.missed();
        }

        firstBlockEvents = midi.getNumEvents();

        // And on beside the neighbour, for the thread checker.
        for (int block = 0; block < 200; ++block)
        {
            head.advance (neighbourBlockSize, PluginHost::rate);
            midi.clear();
            held->processBlock (buffer, midi);
        }
    });

    audio.join();
    held->releaseResources();
    held->setPlayHead (nullptr);

    EXPECT_EQ (firstBlockEvents, heldTracks * 128) << "the first playing block sends every note of the step";
    EXPECT_GT (neighbour.blocksPlayed(), 0);

    if (! ScopedAllocationHold::isAvailable())
        GTEST_SKIP() << "the allocator cannot be watched in this build: the blocks ran side by side unheld";

    EXPECT_TRUE (wasHeld) << "the render did not grow the host's MIDI buffer: nothing held it";
    EXPECT_FALSE (missed) << "the other instance's blocks waited while this instance's block was held in its render";
}
