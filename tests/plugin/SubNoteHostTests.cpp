#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "support/NoteBalance.h"

#include <gtest/gtest.h>

// Sub-notes shorter than a sample at fast tempi: starts that round to one sample restrike the
// note behind the previous sub-note's end, and every key must still end as often as it starts,
// through the built bundle, for any plan of host blocks.

namespace
{
using PluginHost::rate;

// One 1-beat pattern: a 1-tick note on each of its 4 steps, split into 7 sub-notes that divide
// the note's own length.
juce::String tinySubNoteSong (double bpm)
{
    juce::String notes;
    for (int step = 0; step < 4; ++step)
        notes << "<Note Index=\"" << step << "\" NoteNo=\"" << 60 + step
              << "\" DurationTick=\"1\" Velocity=\"0.8\" SubstepDiv=\"7\" ssDivMethod=\"1\"/>";

    return "<Tolvane xmlver=\"1\" bpm=\"" + juce::String (bpm) + "\" viewMode=\"pattern\"><Memo/><Patterns>"
           "<Pattern numBeats=\"1\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
           "<Track uuid=\"t1\" size=\"4\" subdiv=\"4\" name=\"T1\" midiOutChannel=\"1\"><Notes>" + notes
           + "</Notes></Track></Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}

struct SubNotePlan
{
    const char* name;
    std::vector<int> blocks;   // repeated until the beats are played
};
}

TEST (FastSubNotes, EveryKeyEndsAsOftenAsItStartsForEveryBlockPlan)
{
    const SubNotePlan plans[] = {
        { "1", { 1 } }, { "7", { 7 } }, { "64", { 64 } }, { "256", { 256 } }, { "4096", { 4096 } },
        { "8192", { 8192 } }, { "mixed", { 1, 300, 7, 4096, 64, 1001, 8192, 2, 256 } },
    };

    juce::String error;
    auto plugin = PluginHost::load (rate, 8192, error);
    ASSERT_NE (plugin, nullptr) << error;

    for (const double bpm : { 480.0, 999.0 })
    {
        // Two passes of the pattern, then the host stops.
        const auto samples = (juce::int64) std::ceil (2.0 * 60.0 / bpm * rate);

        for (auto& plan : plans)
        {
            SCOPED_TRACE (juce::String (bpm) + " bpm, blocks of " + plan.name);
            FakePlayHead host;
            host.bpm = bpm;
            plugin->setPlayHead (&host);
            plugin->releaseResources();
            plugin->prepareToPlay (rate, 8192);
            setComponentState (*plugin, makeChunk ({}, false, tinySubNoteSong (bpm)));

            NoteBalance heard;
            std::vector<TimedEvent> events;
            juce::int64 clock = 0;
            size_t next = 0;
            const auto block = [&] (int size)
            {
                juce::AudioBuffer<float> audio (plugin->getTotalNumOutputChannels(), size);
                juce::MidiBuffer midi;
                plugin->processBlock (audio, midi);
                heard.add (midi);
                for (const auto metadata : midi)
                    events.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes),
                                        clock + metadata.samplePosition });
                host.advance (size, rate);
                clock += size;
            };

            block (64);   // takes the new song while the host stands
            events.clear();
            heard = {};
            clock = 0;
            host.playing = true;
            while (clock < samples)
                block (plan.blocks[next++ % plan.blocks.size()]);

            host.playing = false;
            block (64);

            EXPECT_GT (heard.noteOns, 0);
            EXPECT_EQ (heard.noteOns, heard.noteOffs);
            EXPECT_TRUE (heard.isSilent()) << heard.describe();
            EXPECT_EQ (countHangingNotes (events), 0);
        }
    }

    plugin->setPlayHead (nullptr);
    plugin->releaseResources();
}
