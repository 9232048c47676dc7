// Two instances of the plug-in in one process share the bundle's code and its one model lock. One
// plays on the host's audio thread while the person gives the other a large song (a project's
// state) and deletes it: the playing instance's blocks must go on while the other one frees that
// song. The deleting thread is held at each free of a large block until the playing instance has
// run a block (or 30 s have passed); a free made while a lock the block takes is held shows as
// a block that never came.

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
