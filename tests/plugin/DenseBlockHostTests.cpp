#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "support/NoteBalance.h"
#include "support/ThruFlood.h"

#include <gtest/gtest.h>

// Blocks that carry more notes than a VST3 host takes at once: JUCE's wrapper passes at most
// 2,048 events of a block and drops the rest, so what does not fit must wait for the next block,
// through the built bundle, whatever ends the playing.

namespace
{
using PluginHost::rate;

constexpr int wrapperEventLimit = 2048;
constexpr int denseTracks = 16, chordNotes = 8, stepsPerBeat = 10, denseBeats = 16;
constexpr int denseNoteOns = denseTracks * chordNotes * stepsPerBeat * denseBeats;   // 20,480
constexpr double denseBpm = 400.0;

// 16 tracks on channels 1 to 16, an 8-note chord on each step at 10 steps a beat, half a step
// long, played once by a song that does not loop.
juce::String denseSong()
{
    juce::String chord;
    for (int note = 60; note < 60 + chordNotes; ++note)
        chord << "<Note Index=\"#\" NoteNo=\"" << note << "\" DurationTick=\"48\" Velocity=\"0.8\" SubstepDiv=\"1\"/>";

    juce::String notes;
    for (int step = 0; step < stepsPerBeat * denseBeats; ++step)
        notes << chord.replace ("#", juce::String (step));

    juce::String tracks;
    for (int t = 0; t < denseTracks; ++t)
        tracks << "<Track uuid=\"t" << t << "\" size=\"" << stepsPerBeat * denseBeats << "\" subdiv=\"" << stepsPerBeat
               << "\" name=\"T" << t << "\" midiOutChannel=\"" << t + 1 << "\"><Notes>" << notes << "</Notes></Track>";

    return "<Tolvane xmlver=\"1\" bpm=\"400\" viewMode=\"song\"><Memo/><Patterns>"
           "<Pattern numBeats=\"" + juce::String (denseBeats) + "\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t0\">"
           + tracks + "</Pattern></Patterns><Songs><Song loop=\"0\">"
           "<PatternInstance patternUuid=\"p1\" instanceUuid=\"i1\" selected=\"0\"/></Song></Songs></Tolvane>";
}

// The dense song in a fresh instance, the host standing at beat 0 at 400 bpm.
struct DenseRun
{
    explicit DenseRun (int size) : blockSize (size)
    {
        juce::String error;
        plugin = PluginHost::load (rate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return;

        plugin->setPlayHead (&host);
        setComponentState (*plugin, makeChunk ({}, false, denseSong()));
        plugin->prepareToPlay (rate, blockSize);
        host.bpm = denseBpm;
        blocks (1);   // takes the new song's seek while the host stands
        host.playing = true;
    }

    ~DenseRun()
    {
        if (plugin != nullptr)
        {
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> audio (plugin->getTotalNumOutputChannels(), blockSize);
            plugin->processBlock (audio, midi);
            largestBlock = juce::jmax (largestBlock, midi.getNumEvents());
            heard.add (midi);
            host.advance (blockSize, rate);
        }
    }

    int blocksFor (double beats) const { return (int) std::ceil (beats * 60.0 / denseBpm * rate / blockSize); }

    int blockSize;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    FakePlayHead host;
    NoteBalance heard;
    int largestBlock = 0;
};
}

TEST (DenseBlocks, EveryNoteArrivesWithItsOffAndNoBlockCarriesMoreThanTheWrapperPasses)
{
    for (const int blockSize : { 8192, 6007, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        DenseRun run (blockSize);
        ASSERT_NE (run.plugin, nullptr);

        // The song's 16 beats, then time for what waits (two blocks of events for every beat
        // at most), then the host stops.
        run.blocks (run.blocksFor (denseBeats * 1.5) + 1);
        run.host.playing = false;
        run.blocks (3);

        EXPECT_EQ (run.heard.noteOns, denseNoteOns);
        EXPECT_EQ (run.heard.noteOffs, denseNoteOns);
        EXPECT_TRUE (run.heard.isSilent()) << run.heard.describe();
        EXPECT_LE (run.largestBlock, wrapperEventLimit);
    }
}

TEST (DenseBlocks, WhatWaitsLeavesNothingSoundingWhenTheHostStopsOrANewStateComes)
{
    for (const bool newState : { false, true })
    {
        SCOPED_TRACE (newState ? "a new state" : "the host stops");
        DenseRun run (8192);
        ASSERT_NE (run.plugin, nullptr);

        // Well into the song, with many events waiting.
        run.blocks (run.blocksFor (denseBeats * 0.75));

        if (newState)
            setComponentState (*run.plugin, makeChunk ({}, false, silentSong()));
        else
            run.host.playing = false;

        run.blocks (6);
        run.host.playing = false;
        run.blocks (2);

        EXPECT_GT (run.heard.noteOns, 0);
        EXPECT_TRUE (run.heard.isSilent()) << run.heard.describe();
        EXPECT_LE (run.largestBlock, wrapperEventLimit);
    }
}

// Host MIDI copied through to 16 record-armed channels: 129 host events make 2,064 copies, more
// than a block carries. What does not fit follows in the next block, so every note-on copied
// through reaches the host with its note-off.
TEST (DenseBlocks, ThruCopiesPastAFullBlockReachTheHostInTheNext)
{
    juce::String tracks;
    for (int t = 0; t < 16; ++t)
        tracks << "<Track uuid=\"a" << t << "\" size=\"16\" subdiv=\"4\" name=\"A" << t << "\" midiOutChannel=\""
               << t + 1 << "\" rec=\"1\"><Notes/></Track>";

    const juce::String song = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
                              "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"a0\">" + tracks
                              + "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";

    juce::String error;
    auto plugin = PluginHost::load (rate, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    setComponentState (*plugin, makeChunk ({}, false, song));
    plugin->prepareToPlay (rate, 256);

    const auto input = thruFloodInput();

    NoteBalance heard;
    std::vector<int> sizes;
    for (auto midi : { input, juce::MidiBuffer(), juce::MidiBuffer() })
    {
        juce::AudioBuffer<float> audio (plugin->getTotalNumOutputChannels(), 256);
        plugin->processBlock (audio, midi);
        sizes.push_back (midi.getNumEvents());
        heard.add (midi);
    }

    EXPECT_EQ (sizes, (std::vector<int> { wrapperEventLimit, 16, 0 }));
    EXPECT_EQ (heard.noteOns, 64 * 16);
    EXPECT_EQ (heard.noteOffs, 64 * 16);
    EXPECT_TRUE (heard.isSilent()) << heard.describe();
    plugin->releaseResources();
}
