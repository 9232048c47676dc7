#include "core/TrevantDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

// Song mode against pattern mode and against itself over host block plans: every note that is
// due sounds once, at the same sample, whatever the blocks are; notes on a block's very first
// sample included.

namespace
{
constexpr double songBlockRate = 48000.0;

struct BlockPlan
{
    const char* name;
    std::vector<int> sizes;   // repeated until the run is played
};

const std::vector<BlockPlan>& blockPlans()
{
    static const std::vector<BlockPlan> plans {
        { "1", { 1 } },       { "7", { 7 } },       { "64", { 64 } },       { "256", { 256 } },
        { "4096", { 4096 } }, { "8192", { 8192 } }, { "mixed", { 1, 300, 7, 4096, 64, 8192, 13, 511, 256 } },
    };
    return plans;
}

// (sample from the start of the run, channel, note) of a note-on.
using NoteOnAt = std::tuple<juce::int64, int, int>;

// A track of the given steps at the given steps a beat, a short note (note + step) on each of
// the steps for which every is a divisor, on its own channel.
std::shared_ptr<Track> addStepTrack (Pattern& pattern, int steps, int perBeat, int channel, int every = 1)
{
    const auto uuid = pattern.addNewTrack ("T").first;
    auto xml = pattern.findTrackByUuid (uuid)->createXml (true);
    xml->setAttribute ("size", steps);
    xml->setAttribute ("subdiv", perBeat);
    pattern.replaceTrackFromXml (uuid, *xml);

    auto track = pattern.getTracks().back();
    track->clearSteps (0, -1);
    for (int step = 0; step < steps; step += every)
    {
        NoteData data;
        data.velocity = 0.75f;
        data.durationTick = Track::ticksPerBeat / (2 * perBeat);
        track->setNoteWithoutUpdate (step, 30 + step % 90, data);
    }
    track->setMidiOutChannel (channel);
    track->updateSchedule (true);
    return track;
}

// A hosted document with empty patterns of the given beats (the new song's own pattern is the
// first), played in that order by a looping song.
struct SongOfPatterns
{
    explicit SongOfPatterns (std::initializer_list<int> beats)
    {
        document.resetToNewSong();

        bool first = true;
        for (int b : beats)
        {
            auto* pattern = first ? document.getPatterns().front().get() : document.addNewPattern();
            pattern->setNumBeats (b);
            while (! pattern->getTracks().empty())
                pattern->removeTrack (pattern->getTracks().front()->getUuid());
            first = false;
        }

        auto& song = document.getSong();
        for (auto& pattern : document.getPatterns())
            song.insertInstance (song.getNumInstances(), pattern);
        song.setLoop (true);
    }

    Pattern& pattern (size_t index) { return *document.getPatterns()[index]; }

    // The note-ons of the first samples of a run from beat 0, in blocks of the plan, each
    // block at the position a host gives it (its samples so far, in beats).
    std::vector<NoteOnAt> play (const BlockPlan& plan, juce::int64 samples, double bpm, bool inPatternMode = false)
    {
        document.prepareToPlay (songBlockRate, 8192);
        document.bpm.store (bpm);
        document.patternMode.store (inPatternMode);
        document.playing.store (followingHost);
        document.reservedEvents.clear();
        document.getSong().lastRenderedPosition = EnginePosition::notRendered;
        for (auto& p : document.getPatterns())
            p->lastRenderedPosition = EnginePosition::notRendered;

        std::vector<NoteOnAt> noteOns;
        juce::int64 clock = 0;
        size_t next = 0;
        juce::AudioBuffer<float> audio (0, 8192);
        juce::MidiBuffer midi;

        while (clock < samples)
        {
            const int n = (int) std::min<juce::int64> (plan.sizes[next++ % plan.sizes.size()], samples - clock);
            audio.setSize (0, n, false, false, true);
            midi.clear();
            document.setPosition ((double) clock / songBlockRate * (bpm / 60.0));
            document.processHostBlock (audio, midi, followingHost);

            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                if (m.isNoteOn())
                    noteOns.emplace_back (clock + metadata.samplePosition, m.getChannel(), m.getNoteNumber());
            }
            clock += n;
        }
        return noteOns;
    }

    TrevantDocument document { true };
};

juce::int64 samplesOf (double beats, double bpm)
{
    return (juce::int64) std::llround (beats * 60.0 / bpm * songBlockRate);
}

//==============================================================================
TEST (SongModeBlocks, NotesOnABlocksFirstSampleSoundInEveryInstanceAndAcrossTheLoop)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> patternBeats;
        int stepsPerBeat;
        int trackSteps;   // 0: as many as the pattern has
        bool firstSilent;
        double beats, bpm;
        std::vector<int> blockSizes;
        size_t due;
    };

    const Case cases[] = {
        // A silent 3-beat pattern, then ten notes a beat for one beat, twice round.
        { "3 silent beats, then 1 beat", { 3, 1 }, 10, 0, true, 8.0, 100.0, { 64, 4096 }, 20 },
        // Every step of three patterns, four times round.
        { "3, 5 and 7 beats", { 3, 5, 7 }, 10, 0, false, 60.0, 100.0, { 64, 128, 512, 4096 }, 600 },
        // A track of 15 steps at 10 a beat in a 1-beat song: its last 5 steps reach into the next
        // loop, so 15 notes a beat.
        { "15 steps in a 1-beat pattern", { 1 }, 10, 15, false, 8.0, 100.0, { 64, 256 }, 120 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SongOfPatterns song (c.patternBeats);
        int channel = 1;
        size_t index = 0;
        for (int beats : c.patternBeats)
        {
            if (! (index == 0 && c.firstSilent))
                addStepTrack (song.pattern (index), c.trackSteps > 0 ? c.trackSteps : beats * c.stepsPerBeat, c.stepsPerBeat,
                              channel++);
            ++index;
        }

        for (int size : c.blockSizes)
        {
            const auto heard = song.play ({ "", { size } }, samplesOf (c.beats, c.bpm), c.bpm);
            EXPECT_EQ (heard.size(), c.due) << "in blocks of " << size;
        }
    }
}

// Every steps-a-beat setting, patterns whose lengths divide neither the others nor the block,
// a track longer and one shorter than its pattern: song mode sounds every note that is due, at
// the sample it is due, for every block plan, as pattern mode does.
TEST (SongModeBlocks, EveryBlockPlanHearsTheNotesThatAreDueToTheSample)
{
    constexpr double bpm = 600.0;   // 4800 samples a beat: a run of blocks of 1 stays short

    for (int perBeat = 1; perBeat <= Track::maxSubdiv; ++perBeat)
    {
        SCOPED_TRACE ("steps a beat " + std::to_string (perBeat));
        SongOfPatterns song ({ 1, 3, 2 });
        addStepTrack (song.pattern (0), perBeat, perBeat, 1);
        addStepTrack (song.pattern (1), 3 * perBeat, perBeat, 2);
        addStepTrack (song.pattern (1), 2 * perBeat + 1, perBeat, 3);   // shorter than its pattern: loops in it
        addStepTrack (song.pattern (2), 3 * perBeat - 1, perBeat, 4);   // longer than its pattern: past the song's end

        // Each instance plays each step of its tracks once, from its start; what reaches past the
        // song's end sounds from its start, in every loop (the first included).
        constexpr double songBeats = 6.0, runBeats = 9.0;
        std::vector<NoteOnAt> due;
        double start = 0.0;
        for (size_t p = 0; p < 3; ++p)
        {
            for (auto& track : song.pattern (p).getTracks())
                for (int step = 0; step < track->getNumSteps(); ++step)
                    for (double at = std::fmod (start + (double) step / perBeat, songBeats); at < runBeats; at += songBeats)
                        due.emplace_back (samplesOf (at, bpm), track->getMidiOutChannel(), 30 + step % 90);
            start += song.pattern (p).getNumBeats();
        }
        std::sort (due.begin(), due.end());

        for (auto& plan : blockPlans())
        {
            SCOPED_TRACE (std::string ("blocks ") + plan.name);
            auto heard = song.play (plan, samplesOf (runBeats, bpm), bpm);
            std::sort (heard.begin(), heard.end());
            EXPECT_EQ (heard, due);
        }

        // Pattern mode plays the 3-beat pattern's two tracks the same, each looping on itself.
        song.document.setCurrentPattern (song.document.getPatterns()[1]);
        std::vector<NoteOnAt> patternDue;
        for (auto& track : song.pattern (1).getTracks())
            for (int step = 0; step < track->getNumSteps(); ++step)
                for (double at = (double) step / perBeat; at < 4.5; at += track->getLengthInBeats())
                    patternDue.emplace_back (samplesOf (at, bpm), track->getMidiOutChannel(), 30 + step % 90);
        std::sort (patternDue.begin(), patternDue.end());

        for (auto& plan : blockPlans())
        {
            SCOPED_TRACE (std::string ("pattern mode, blocks ") + plan.name);
            auto heard = song.play (plan, samplesOf (4.5, bpm), bpm, true);
            std::sort (heard.begin(), heard.end());
            EXPECT_EQ (heard, patternDue);
        }
    }
}
}

// Notes far from their instance's own beats, from a track much longer than its pattern or
// shifted before its start, sound in a song of many instances as in a short one.
TEST (SongModeBlocks, NotesFarFromTheirInstanceSoundInALongSong)
{
    constexpr double bpm = 600.0;
    constexpr int instances = 40;
    SongOfPatterns song ({ 1, 1 });
    auto& arrangement = song.document.getSong();
    while (arrangement.getNumInstances() < instances)
        arrangement.insertInstance (arrangement.getNumInstances(), song.document.getPatterns()[1]);

    // 30 beats of steps in the first 1-beat pattern, a note every 12.5 beats; and a note on its
    // first step, shifted a quarter beat earlier: into the song's last beat.
    addStepTrack (song.pattern (0), 120, 4, 1, 50);
    auto shifted = addStepTrack (song.pattern (0), 4, 4, 2, 4);
    shifted->getModulators()[4]->setIntensity (-1.0);
    shifted->updateSchedule (true);

    const std::vector<NoteOnAt> due {
        { samplesOf (0.0, bpm), 1, 30 },       { samplesOf (12.5, bpm), 1, 80 },   { samplesOf (25.0, bpm), 1, 40 },
        { samplesOf (39.75, bpm), 2, 30 },     { samplesOf (40.0, bpm), 1, 30 },   { samplesOf (52.5, bpm), 1, 80 },
    };

    for (int size : { 64, 4096 })
    {
        auto heard = song.play ({ "", { size } }, samplesOf (instances + 13.0, bpm), bpm);
        std::sort (heard.begin(), heard.end());
        EXPECT_EQ (heard, due) << "in blocks of " << size;
    }
}
