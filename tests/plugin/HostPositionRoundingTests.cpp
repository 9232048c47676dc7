#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

// Hosts that count their position in ticks report it rounded (Ardour to 1/1920 beat): from one
// block to the next the position then wanders by up to a tick around where the last block
// ended. The built bundle must take that as drift, so every note keeps its length and sounds
// once, and still end every sounding note when the host really moves.

namespace
{
using PluginHost::rate;

// A sixteenth-note run, note 60 + step at every step of a 4-beat pattern, each an eighth of a
// beat long, in a song of 80 bpm (the host's tempo wins while it plays).
constexpr double runSpacing = 0.25, runNoteLength = 0.125;

juce::String sixteenthsSong()
{
    juce::String notes;
    for (int step = 0; step < 16; ++step)
        notes << noteAt (step, 60 + step, 120, 0.5);
    return songWithNotes (notes).replace ("bpm=\"120\"", "bpm=\"80\"");
}

struct HeardNote
{
    int note;
    double on, off;   // samples from the start of the run
    bool cut;         // ended by a relocation or the host stopping, at that block's first sample
};

// What the host heard, note by note, in the order struck.
std::vector<HeardNote> pairNotes (const std::vector<TimedEvent>& events, juce::StringArray& problems)
{
    std::vector<HeardNote> heard;
    for (auto& n : pairNoteEvents (events, problems))
        heard.push_back ({ n.note, (double) n.on, (double) n.off, false });

    std::sort (heard.begin(), heard.end(), [] (auto& x, auto& y) { return x.on < y.on; });
    return heard;
}

// The song's notes in a stretch the host plays from startBeat at sample start to sample end;
// a note still sounding at end is cut there.
void addExpectedNotes (std::vector<HeardNote>& expected, double samplesPerBeat, double start,
                       double startBeat, double end)
{
    const double endBeat = startBeat + (end - start) / samplesPerBeat;

    for (double beat = std::ceil (startBeat / runSpacing) * runSpacing; beat < endBeat; beat += runSpacing)
    {
        const double on = start + (beat - startBeat) * samplesPerBeat;
        const double off = on + runNoteLength * samplesPerBeat;
        const int step = (int) std::lround (beat / runSpacing) % 16;
        expected.push_back ({ 60 + step, on, juce::jmin (off, end), off >= end });
    }
}
}

TEST (HostPositionRounding, NotesKeepTheirLengthAndSoundOnceAndRelocationsStillEndThem)
{
    const auto song = makeChunk ({}, false, sixteenthsSong());

    for (const double resolution : { 0.0, 1.0 / 1920.0, 1.0 / 960.0 })
    for (const double bpm : { 97.0, 120.0, 150.0 })
    for (const int blockSize : { 64, 100, 256, 441, 512, 1000, 1024 })
    for (const bool loopsBack : { true, false })
    {
        SCOPED_TRACE (juce::String ("resolution 1/") + juce::String (resolution > 0.0 ? 1.0 / resolution : 0.0)
                      + ", " + juce::String (bpm) + " bpm, blocks of " + juce::String (blockSize)
                      + (loopsBack ? ", the host loops back" : ", the host nudges ahead"));

        // A new instance each time: it stands at beat 0 until the host starts.
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        FakePlayHead host;
        plugin->setPlayHead (&host);
        setComponentState (*plugin, song);
        plugin->prepareToPlay (rate, blockSize);

        host.playing = false;
        host.bpm = bpm;
        host.ppq = 0.0;
        host.timeInSamples = 0;
        host.ppqResolution = resolution;
        const double samplesPerBeat = rate * 60.0 / bpm;

        std::vector<TimedEvent> out;
        juce::int64 clock = 0;
        const auto playUntil = [&] (double sample)
        {
            while (clock < sample)
            {
                playHostBlock (*plugin, blockSize, clock, out);
                host.advance (blockSize, rate);
                clock += blockSize;
            }
        };

        // A host runs the plug-in while it stands still, then starts from there.
        playUntil (4.0 * blockSize);
        ASSERT_TRUE (out.empty());
        clock = 0;
        host.playing = true;

        // Two passes over the loop point, into the note at beat 8; then the host moves (a loop
        // back to beat 2.3, or a nudge of a hundredth of a beat) and its sample time with it,
        // plays a little more and stops. No note starts within a grid step of where the host
        // moves or stops.
        playUntil (8.03 * samplesPerBeat);
        const auto relocatedAt = clock;
        host.ppq = loopsBack ? 2.3 : *host.ppq + 0.01;
        host.timeInSamples += (juce::int64) std::lround ((*host.ppq - 8.03) * samplesPerBeat);
        const double beatAfter = *host.ppq;
        playUntil ((double) relocatedAt + 1.1 * samplesPerBeat);
        const auto stoppedAt = clock;
        host.playing = false;
        playUntil ((double) clock + 2 * blockSize);

        std::vector<HeardNote> expected;
        addExpectedNotes (expected, samplesPerBeat, 0.0, 0.0, (double) relocatedAt);
        ASSERT_TRUE (expected.back().cut) << "the relocation falls into the note at beat 8";
        addExpectedNotes (expected, samplesPerBeat, (double) relocatedAt, beatAfter, (double) stoppedAt);

        juce::StringArray problems;
        const auto heard = pairNotes (out, problems);

        if (heard.size() != expected.size())
            problems.add (juce::String ((int) heard.size()) + " notes heard, " + juce::String ((int) expected.size()) + " expected");

        // A rounded position is off by up to half a step of the host's grid, so a note starts
        // up to that far from its place and its length changes by up to one step; add a
        // sample of rounding at either end.
        const double startTolerance = resolution / 2.0 * samplesPerBeat + 1.0;
        const double lengthTolerance = resolution * samplesPerBeat + 2.0;

        for (size_t i = 0; i < juce::jmin (heard.size(), expected.size()); ++i)
        {
            const auto& e = expected[i];
            const auto& h = heard[i];
            const auto describe = [&] { return "note " + juce::String (h.note) + " " + juce::String (h.on) + ".."
                                               + juce::String (h.off) + ", expected " + juce::String (e.note) + " "
                                               + juce::String (e.on, 1) + ".." + juce::String (e.off, 1); };

            if (h.note != e.note || std::abs (h.on - e.on) > startTolerance)
                problems.add (describe() + ": not in its place");
            else if (e.cut && h.off != e.off)
                problems.add (describe() + ": not ended where the host moved");
            else if (! e.cut && std::abs (h.off - h.on - runNoteLength * samplesPerBeat) > lengthTolerance)
                problems.add (describe() + ": length changed");
        }

        EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                         << problems.joinIntoString ("\n", 0, 5);

        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}
