/*
 * Plays tracks through a TrevantDocument engine and checks, sample by sample, the note events that
 * reach a fake MIDI output. PlaybackFixture renders block after block and advances the position
 * itself, while renderFollowing sets each block's position as an outside clock would; dueOns and
 * expectOnsNear produce and check the note-ons a looping track should give. The tests cover loop
 * points, drift between the last rendered position and the new one, jumps, silencing, probability
 * and song mode. The rest cover recording: notes played into an armed track reach its grid once
 * the engine's mail is collected and the message thread runs. At 48 kHz and 120 bpm a beat is
 * 24000 samples.
 */
#include "TrackTestSupport.h"

#include "core/model/TrackLogText.h"
#include "modifiers/HumanizeModulators.h"
#include "support/FakeMidiOutput.h"
#include "support/TestWindow.h"
#include "ui/NoteNames.h"

#include <map>

using namespace TrackTest;

namespace
{
// Samples in one beat at the fixture's tempo: 24000 at 48 kHz and 120 bpm.
constexpr double samplesPerBeat = rate * 60.0 / bpm;

// One MIDI note message as the fake output received it; equality and printing let EXPECT_EQ
// compare whole lists and show which event differs.
struct Played
{
    int64_t sample;     // from the start of the render
    bool on;
    int note;

    bool operator== (const Played& other) const { return sample == other.sample && on == other.on && note == other.note; }
};

// Prints an event as on or off, with pitch and sample, in gtest failure messages.
std::ostream& operator<< (std::ostream& os, const Played& p)
{
    return os << (p.on ? "on " : "off ") << p.note << " @" << p.sample;
}

using PlayedList = std::vector<Played>;

// Drives the document's engine block by block, advancing the position the way a clock does.
class PlaybackFixture : public ::testing::Test
{
protected:
    // Works on the current pattern's first track, emptied and routed to the fake output, at the
    // file's tempo with the document running on its own clock.
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        track->clearSteps (0, -1);
        track->setMidiOutput ("out", &output);
        document.bpm.store (bpm);
        document.playing.store (runningOnOwnClock);
    }

    // Starts over at a position: nothing queued, the pattern never rendered.
    void restart (double position, int blockSize)
    {
        // render and messagesAt take the block size from document.blockSize, so restart must run
        // before them.
        document.prepareToPlay (rate, blockSize);
        document.reservedEvents.clear();
        document.setPosition (position);
        pattern->lastRenderedPosition = -10000.0;
        // Sample times start again at zero; render keeps counting across calls until the next
        // restart.
        rendered = 0;
    }

    PlayedList render (int64_t numSamples, const std::function<void (juce::MidiBuffer&, int64_t blockStart)>& feed = {})
    {
        PlayedList played;
        const int blockSize = document.blockSize;

        // The loop steps in whole blocks, so the last block can end past numSamples when that is
        // not a multiple of the block size.
        for (int64_t end = rendered + numSamples; rendered < end; rendered += blockSize)
        {
            input.clear();
            if (feed)
                feed (input, rendered);

            pairs.clear();
            // Each block sees fresh input and an emptied list of output pairs; each event is
            // stamped with the block's start plus its offset within the block.
            document.processBlock (audio, input, pairs);

            for (auto& [out, buffer] : pairs)
                for (const auto metadata : buffer)
                    played.push_back ({ rendered + metadata.samplePosition, metadata.getMessage().isNoteOn(),
                                        metadata.getMessage().getNoteNumber() });

            // Moves the position on by one block in beats: 4800 samples at 48 kHz and 120 bpm is
            // 0.2 beat.
            document.advancePosition (blockSize / rate * bpm / 60.0);
        }

        return played;
    }

    // Keeps only the note-ons, in order.
    static PlayedList onsOf (const PlayedList& list)
    {
        PlayedList result;
        for (auto& p : list)
            if (p.on)
                result.push_back (p);
        return result;
    }

    TrevantDocument document;
    FakeMidiOutput output;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer input;
    MidiOutputPairs pairs;
    int64_t rendered = 0;
};

using TrackPlayback = PlaybackFixture;

// Beats from the render's start, rounded to the nearest sample.
int64_t samplesOf (double beats) { return (int64_t) std::llround (beats * samplesPerBeat); }

TEST_F (TrackPlayback, NotesComeOutAtTheirSamplesAndLoop)
{
    pattern->setNumBeats (1);
    track->setNote (0, 60, noteData (0.5f, 120), false);
    track->setNote (2, 62, noteData (1.0f, 480), false);

    // One pass of the 1-beat loop is 24000 samples; two passes render in blocks of 4800.
    restart (0.0, 4800);
    const auto played = render (2 * 24000);

    // Note 60 sits at step 0, and its 120 ticks are 0.125 beat, or 3000 samples. Note 62 starts at
    // step 2, beat 0.5 or sample 12000, and its 480 ticks last half a beat, so it ends on the loop
    // point where note 60 starts again.
    const PlayedList expected {
        { 0, true, 60 }, { 3000, false, 60 }, { 12000, true, 62 },
        { 24000, false, 62 }, { 24000, true, 60 },      // note-off before note-on at one sample
        { 27000, false, 60 }, { 36000, true, 62 },
    };
    EXPECT_EQ (played, expected);
}

TEST_F (TrackPlayback, EventTimesDoNotDependOnTheBlockSize)
{
    pattern->setNumBeats (2);
    // Seeded, note-independent timing humanize and swing move the notes off the grid, so equal
    // results across block sizes also cover times between samples of the grid.
    auto* humanize = dynamic_cast<HumanizeTiming*> (track->getModulators()[timingHumanize]);
    ASSERT_NE (humanize, nullptr);
    humanize->setIntensity (0.4);
    humanize->setNoteIndependent (true);
    humanize->setSeed (77);
    track->getModulators()[swing]->setIntensity (0.3);

    // One note on each of the 8 steps, pitches 40 to 47, with lengths starting at 100 ticks and
    // rising by 37 a step.
    for (int s = 0; s < track->getNumSteps(); ++s)
        track->setNote (s, 40 + s, noteData (0.8f, 100 + 37 * s), false);
    // Adds pitch 90 on step 7, split by its length into 3 sub-notes.
    auto split = noteData (0.7f, 400);
    split.substepDiv = 3;
    split.ssDivMethod = true;
    track->setNote (7, 90, split, false);

    PlayedList reference;

    // The 4800-sample blocks give the reference, and blocks of 1, 64 and 511 samples must produce
    // the same events.
    for (int blockSize : { 4800, 1, 64, 511 })
    {
        restart (0.0, blockSize);
        // Three passes of 2 beats, 48000 samples each, plus 5000 more.
        const int64_t length = 3 * 2 * 24000 + 5000;
        auto played = render (length);
        // Larger blocks end later: only what every render covers counts.
        played.erase (std::remove_if (played.begin(), played.end(), [=] (const Played& p) { return p.sample >= length; }),
                      played.end());
        std::stable_sort (played.begin(), played.end(), [] (const Played& a, const Played& b) { return a.sample < b.sample; });

        if (reference.empty())
        {
            reference = played;
            EXPECT_GE (onsOf (played).size(), 3u * 11u);    // 8 notes and 3 sub-notes a pass
        }
        else
        {
            // Events that share a sample can come out in a different order, so both lists are
            // sorted by sample, on-flag and note before they are compared.
            auto sortKey = [] (PlayedList list)
            {
                std::sort (list.begin(), list.end(), [] (const Played& a, const Played& b)
                           { return std::tie (a.sample, a.on, a.note) < std::tie (b.sample, b.on, b.note); });
                return list;
            };
            const auto a = sortKey (played), b = sortKey (reference);
            EXPECT_EQ (a.size(), b.size()) << "block size " << blockSize;
            for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
                if (! (a[i] == b[i])) { ADD_FAILURE() << blockSize << ": " << a[i] << " vs " << b[i] << " at " << i; break; }
        }
    }
}

TEST_F (TrackPlayback, EntriesAcrossTheLoopPointPlayInOneWrappedBlock)
{
    pattern->setNumBeats (4);
    track->getModulators()[shift]->setIntensity (-0.04);      // -0.01 beat: at L - 0.01
    track->setNote (0, 60, noteData(), false);

    // A second track on the same output, shifted the other way.
    auto second = pattern->findTrackByUuid (pattern->addNewTrack ("Late").first);
    second->setMidiOutput ("out", &output);
    second->getModulators()[shift]->setIntensity (0.04);      // +0.01 beat
    second->setNote (0, 61, noteData(), false);

    restart (4.0 - 0.05, 2400);     // the block covers [L - 0.05, 0.05)
    const auto played = onsOf (render (2400));

    // Note 60 at 3.99 is 0.04 beat after the start at 3.95, sample 960; note 61 at 0.01 past the
    // loop point is 0.06 beat in, sample 1440.
    EXPECT_EQ (played, (PlayedList { { samplesOf (0.04), true, 60 }, { samplesOf (0.06), true, 61 } }));
}

TEST_F (TrackPlayback, ForwardDriftSendsTheUncoveredEntriesLate)
{
    pattern->setNumBeats (4);
    track->getModulators()[shift]->setIntensity (-0.00012);     // step 4 at 1.0 - 0.00003
    track->setNote (4, 60, noteData (0.5f, 120), false);
    track->setNote (5, 62, noteData (0.5f, 120), false);        // 1.25: inside the block, on time

    restart (1.0, 4800);
    // Treats the previous block as ending at 0.99995, so [0.99995, 1.0) was never rendered and the
    // step-4 note at 0.99997 lies in that gap.
    pattern->lastRenderedPosition = 1.0 - 0.00005;
    ASSERT_TRUE (document.reservedEvents.empty());

    const auto played = render (4800 * 3);
    const auto gap = 0.00005;
    // The missed note-on comes out at sample 0 instead of being dropped, and its note-off lands at
    // 0.125 - 0.00005 beat, sample 2999. Note 62 keeps its shifted time of 0.24997 beat, sample
    // 5999.
    EXPECT_EQ (played, (PlayedList { { 0, true, 60 }, { samplesOf (0.125 - gap), false, 60 },
                                     { samplesOf (0.25 - 0.00003), true, 62 }, { samplesOf (0.375 - 0.00003), false, 62 } }));
}

TEST_F (TrackPlayback, BackwardDriftSkipsWhatThePreviousBlockPlayed)
{
    pattern->setNumBeats (4);
    track->getModulators()[shift]->setIntensity (0.00008);      // 1.0 + 0.00002
    track->setNote (4, 60, noteData(), false);
    track->setNote (6, 62, noteData(), false);

    restart (1.0, 4800);
    // The previous block is treated as having reached 1.00005, past the note at 1.00002, so that
    // note counts as played and is not sent again.
    pattern->lastRenderedPosition = 1.0 + 0.00005;
    const auto played = onsOf (render (4800 * 3));
    // Only step 6 plays: 1.5 + 0.00002 beat is 0.50002 beat after the start, sample 12000.
    EXPECT_EQ (played, (PlayedList { { samplesOf (0.5 + 0.00002), true, 62 } }));
}

TEST_F (TrackPlayback, AJumpFlushesTheOldPositionAndPlaysTheNewOne)
{
    pattern->setNumBeats (4);
    // 1920 ticks at 960 a beat.
    track->setNote (0, 60, noteData (0.5f, 1920), false);       // two beats long
    track->setNote (12, 64, noteData (0.5f, 120), false);       // at beat 3

    restart (0.0, 4800);
    EXPECT_EQ (render (4800), (PlayedList { { 0, true, 60 } }));

    // Jumps from the block's end at 0.2 beat to beat 3.
    document.setPosition (3.0);
    const auto played = render (4800);
    // At the jump, sample 4800, the held note 60 ends and note 64 at beat 3 starts; it ends 120
    // ticks later, 0.125 beat or 3000 samples, at 7800.
    EXPECT_EQ (played, (PlayedList { { 4800, false, 60 }, { 4800, true, 64 }, { 7800, false, 64 } }));
}

TEST_F (TrackPlayback, ZeroAndNegativeLengthsStillEndAfterTheyStart)
{
    document.bypassAllMod.store (true);     // the chain would lengthen them
    pattern->setNumBeats (1);
    track->setNote (1, 60, noteData (0.5f, 0), false);
    track->setNote (2, 62, noteData (0.5f, -500), false);
    // Entry 0 is the step-1 note, whose 0 ticks give a length of 0.
    ASSERT_DOUBLE_EQ (track->getScheduleCopy()[0].length, 0.0);

    restart (0.0, 4800);
    const auto played = render (24000);
    // Each note-off comes one sample after its note-on; 6000 is step 1 at 0.25 beat and 12000 is
    // step 2.
    EXPECT_EQ (played, (PlayedList { { 6000, true, 60 }, { 6001, false, 60 }, { 12000, true, 62 }, { 12001, false, 62 } }));
}

TEST_F (TrackPlayback, MutedHeldAndStoppedTracksMakeNoEvents)
{
    pattern->setNumBeats (1);
    track->setNote (0, 60, noteData(), false);

    const std::function<void()> silencers[] = {
        [this] { track->setMute (1); },
        [this] { document.holdWord.store (1); },
        [this] { document.playing.store (stopped); },
        [this] { document.on.store (false); },
        [this] { track->setAnySolo (1); },
    };

    // Each silencer is applied alone after every control is put back to the playing state, and one
    // beat must then render no events.
    for (auto& silence : silencers)
    {
        track->setMute (0);
        track->setAnySolo (0);
        document.holdWord.store (0);
        document.playing.store (runningOnOwnClock);
        document.on.store (true);
        silence();

        restart (0.0, 4800);
        EXPECT_TRUE (render (24000).empty());
    }
}

TEST_F (TrackPlayback, ProbabilityPlaysAboutHalfAndSubNotesFollowTheFirst)
{
    pattern->setNumBeats (1);
    auto data = noteData (0.5f, 240);
    data.substepDiv = 3;
    data.probability = 0.5f;
    // The three sub-notes carry probability 0.5, while pitch 64 on step 2 has probability 1.
    track->setNote (0, 60, data, false);
    track->setNote (2, 64, noteData(), false);      // probability 1: always

    restart (0.0, 4800);
    const int passes = 400;
    // 400 one-beat passes; each note-on's pass is its sample divided by 24000.
    const auto played = onsOf (render ((int64_t) passes * 24000));

    std::vector<int> subNotesPerPass ((size_t) passes, 0);
    int always = 0;
    for (auto& p : played)
    {
        if (p.note == 60)
            ++subNotesPerPass[(size_t) (p.sample / 24000)];
        else
            ++always;
    }

    EXPECT_EQ (always, passes);
    int sounding = 0;
    for (int count : subNotesPerPass)
    {
        // A pass plays all three sub-notes or none of them.
        EXPECT_TRUE (count == 0 || count == 3) << count;
        sounding += count == 3 ? 1 : 0;
    }
    // Between 35% and 65% of the passes, that is 140 to 260 of the 400.
    EXPECT_GT (sounding, passes * 35 / 100);
    EXPECT_LT (sounding, passes * 65 / 100);

    // Rendering on without a restart, 10 more passes at probability 0 give only the 10 notes of
    // pitch 64.
    track->setNoteProbability (0, 60, 0.0f);
    { auto l = onsOf (render (10 * 24000)); EXPECT_EQ (l.size(), 10u) << ::testing::PrintToString (l); }
}

TEST_F (TrackPlayback, SongModePlaysEachInstanceFromItsStart)
{
    pattern->setNumBeats (1);
    track->setNote (0, 60, noteData(), false);
    document.patternMode.store (false);
    // Appends two instances of the same pattern to the song, which plays because patternMode is
    // false.
    document.getSong().insertInstance (document.getSong().getNumInstances(), pattern);
    document.getSong().insertInstance (document.getSong().getNumInstances(), pattern);
    document.getSong().lastRenderedPosition = -10000.0;

    restart (0.0, 4800);
    // The song keeps its own last rendered position, so it is reset here after restart as well.
    document.getSong().lastRenderedPosition = -10000.0;
    const auto played = onsOf (render (3 * 24000));
    // Each instance starts with its step-0 note, one note a beat.
    EXPECT_EQ (played, (PlayedList { { 0, true, 60 }, { 24000, true, 60 }, { 48000, true, 60 } }));
}

// Blocks of a tempo of their own, each starting where a clock reports the position: exactly,
// or rounded to a host's grid of ticks.
PlayedList renderFollowing (TrevantDocument& document, juce::AudioBuffer<float>& audio, double tempo, int blockSize,
                            double startBeat, int64_t numSamples, double grid = 0.0)
{
    PlayedList played;
    MidiOutputPairs pairs;
    document.prepareToPlay (rate, blockSize);
    document.bpm.store (tempo);

    // Each block's position comes from the start beat plus the samples elapsed at this tempo,
    // rounded to the grid when one is given; the engine's own advance is never called.
    for (int64_t at = 0; at < numSamples; at += blockSize)
    {
        const double exact = startBeat + at / rate * tempo / 60.0;
        document.setPosition (grid > 0.0 ? std::round (exact / grid) * grid : exact);
        pairs.clear();
        document.processBlock (audio, {}, pairs);

        for (auto& [out, buffer] : pairs)
            for (const auto metadata : buffer)
                played.push_back ({ at + metadata.samplePosition, metadata.getMessage().isNoteOn(),
                                    metadata.getMessage().getNoteNumber() });
    }

    return played;
}

// Note-ons (note, sample) due from startBeat on, every cycle beats at the given beats.
PlayedList dueOns (double tempo, double startBeat, int64_t numSamples, double cycle,
                   const std::vector<std::pair<double, int>>& notes)
{
    PlayedList due;
    const double perBeat = rate * 60.0 / tempo;

    // Walks the passes in order and the notes in the given order, so the notes must be listed by
    // ascending beat; the first note due at or after numSamples ends the list.
    for (int pass = 0;; ++pass)
        for (auto& [beat, note] : notes)
        {
            // At 600 bpm a beat is 4800 samples, so the note at 0.25 beat in pass 2 of a 1-beat
            // cycle is due at (2 + 0.25) × 4800 = 10800.
            const double on = (pass * cycle + beat - startBeat) * perBeat;
            if (on >= (double) numSamples)
                return due;
            // Keeps notes from half a sample before the start onward, which round to sample 0 or
            // later.
            if (on > -0.5)
                due.push_back ({ (int64_t) std::llround (on), true, note });
        }
}

// Every note-on of played against due, within tolerance samples, each followed by its note-off.
void expectOnsNear (const PlayedList& played, const PlayedList& due, double tolerance)
{
    // For each pitch the number of sounding notes must stay at 0 or 1: each note-on is closed by a
    // note-off before the next note-on of that pitch.
    std::map<int, int> sounding;
    for (auto& p : played)
    {
        auto& count = sounding[p.note];
        count += p.on ? 1 : -1;
        EXPECT_TRUE (count == 0 || count == 1) << p;
    }

    const auto ons = [&]
    {
        PlayedList result;
        for (auto& p : played)
            if (p.on)
                result.push_back (p);
        return result;
    }();

    // The i-th note-on must match the i-th due one in pitch and lie within tolerance samples of
    // it.
    ASSERT_EQ (ons.size(), due.size());
    for (size_t i = 0; i < ons.size(); ++i)
        if (ons[i].note != due[i].note || std::abs ((double) (ons[i].sample - due[i].sample)) > tolerance)
        {
            ADD_FAILURE() << ons[i] << ", due " << due[i] << " (note-on " << i << ")";
            break;
        }
}

TEST_F (TrackPlayback, ABlockLongerThanTheLoopPlaysEveryPassOfIt)
{
    pattern->setNumBeats (1);
    for (int step = 0; step < 4; ++step)
        track->setNote (step, 60 + step, noteData (0.5f, 60), false);

    // Four notes, one on each step of the 1-beat loop.
    const std::vector<std::pair<double, int>> notes { { 0.0, 60 }, { 0.25, 61 }, { 0.5, 62 }, { 0.75, 63 } };

    for (const bool songMode : { false, true })
    for (const double tempo : { 600.0, 700.0, 999.0 })
    {
        SCOPED_TRACE ((songMode ? "a looping song at " : "a pattern at ") + juce::String (tempo) + " bpm");
        document.patternMode.store (! songMode);
        // The song gets a single looping instance of the pattern the first time song mode runs.
        if (songMode && document.getSong().getNumInstances() == 0)
        {
            document.getSong().insertInstance (0, pattern);
            document.getSong().loop = true;
        }
        // Both last rendered positions and the queued events are reset so that each tempo starts
        // fresh.
        document.getSong().lastRenderedPosition = -10000.0;
        pattern->lastRenderedPosition = -10000.0;
        document.reservedEvents.clear();

        // The standalone program's blocks: 4800 samples, a beat or more at these tempi.
        const int64_t length = 10 * 4800;
        expectOnsNear (renderFollowing (document, audio, tempo, 4800, 0.0, length),
                       dueOns (tempo, 0.0, length, 1.0, notes), 1.0);
    }
}

TEST_F (TrackPlayback, ATrackOfALengthOfItsOwnLoopsOnItWhateverTheDrift)
{
    // As a file can hold it: 20 steps at 4 a beat in a 4-beat pattern, note 60 + step on each.
    juce::String notes;
    for (int step = 0; step < 20; ++step)
        notes << "<Note Index=\"" << step << "\" NoteNo=\"" << 60 + step
              << "\" DurationTick=\"120\" Velocity=\"0.5\" SubstepDiv=\"1\"/>";
    // 20 steps at 4 a beat make a track 5 beats long, in a pattern of 4 beats.
    const auto xml = juce::parseXML ("<Track uuid=\"odd\" size=\"20\" subdiv=\"4\"><Notes>" + notes + "</Notes></Track>");
    ASSERT_NE (xml, nullptr);
    pattern->replaceTrackFromXml (track->getUuid(), *xml);
    pattern->getTracks().front()->setMidiOutput ("out", &output);
    ASSERT_DOUBLE_EQ (pattern->getTracks().front()->getLengthInBeats(), 5.0);

    std::vector<std::pair<double, int>> due;
    // Note 60 + step is due at step / 4 beats, repeating every 5 beats.
    for (int step = 0; step < 20; ++step)
        due.push_back ({ step * 0.25, 60 + step });

    // A host's grid of 1/1920 beat puts each block up to half a tick off: drift both ways.
    for (const int blockSize : { 64, 512, 1001 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        pattern->lastRenderedPosition = -10000.0;
        document.reservedEvents.clear();
        // Twelve and an eighth beats: two whole 5-beat loops and part of a third.
        const int64_t length = 12 * 24000 + 3000;
        // Half a tick of 1/1920 beat is 24000 / 3840 = 6.25 samples, inside the tolerance of 8.
        expectOnsNear (renderFollowing (document, audio, bpm, blockSize, 0.0, length, 1.0 / 1920.0),
                       dueOns (bpm, 0.0, length, 5.0, due), 8.0);
    }
}

TEST_F (TrackPlayback, AStartAHairAfterANotePlaysItWithItsNoteOff)
{
    pattern->setNumBeats (4);
    track->setNote (0, 60, noteData (0.5f, 240), false);
    track->setNote (4, 61, noteData (0.5f, 240), false);

    // Up to half a sample after the note (at 120 bpm and 48 kHz, 2.08e-5 beat) it rounds to
    // the first sample; further on it has passed.
    for (const double start : { 1.0e-12, 1.0e-5, 2.0e-5, 3.0e-5 })
    {
        SCOPED_TRACE ("starting at beat " + juce::String (start, 13));
        pattern->lastRenderedPosition = -10000.0;
        document.reservedEvents.clear();
        // Blocks of 512 samples from each start beat, following the clock exactly.
        const auto played = renderFollowing (document, audio, bpm, 512, start, 2 * 24000);
        // Half a sample is 0.5 / 24000 beat; starts below that still hear the step-0 note.
        const bool heard = start < 0.5 / 24000.0;
        // Rounds the samples from the start to a beat: with a start of 2e-5, the step-4 note at
        // beat 1 falls at 23999.52, which is sample 24000.
        const auto sampleOf = [&] (double beat) { return (int64_t) std::llround ((beat - start) * 24000.0); };
        PlayedList expected;
        if (heard)
            expected = { { 0, true, 60 }, { sampleOf (0.25), false, 60 } };
        expected.push_back ({ sampleOf (1.0), true, 61 });
        expected.push_back ({ sampleOf (1.25), false, 61 });
        EXPECT_EQ (played, expected);
    }
}

TEST (TrackLogText, TheNegativeOffsetLineAndNoteNames)
{
    char line[200];
    formatNegativeOffsetLine (line, sizeof (line), -3, -0.000125, 0.5, 0.6, 60);
    EXPECT_STREQ (line, "Invalid schedling negative : Scheduled at offset -3/-0.000125/0.5/0.6/note : C3");

    // Checks formatNoteName against getNoteName across the MIDI range and one value past each end.
    for (int n = -1; n <= 128; ++n)
    {
        char name[8];
        formatNoteName (name, sizeof (name), n);
        EXPECT_EQ (juce::String (name), getNoteName (n)) << n;
    }

    // juce::String prints 0.000125 as written and 1234567 with six significant digits, and the log
    // line is expected to print its numbers the same way.
    EXPECT_EQ (juce::String (0.000125), "0.000125");
    EXPECT_EQ (juce::String (1234567.0), "1.23457e+06");
    formatNegativeOffsetLine (line, sizeof (line), 0, 1234567.0, 0, 0, 0);
    EXPECT_STREQ (line, "Invalid schedling negative : Scheduled at offset 0/1.23457e+06/0/0/note : C-2");
}
}

//==============================================================================
namespace
{
class Recording : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        // Arms the fixture's track, sets the transport to record, and listens for the track's info
        // changes.
        track->setRec (1);
        document.record.store (true);
        track->addInfoListener (&listener);
    }

    // Feeds messages at (block start + sample) positions of the render.
    std::function<void (juce::MidiBuffer&, int64_t)> messagesAt (std::vector<std::pair<int64_t, juce::MidiMessage>> messages)
    {
        // The block size is read when the feed is made, so restart must come first. The feed
        // places each message in the block whose span holds its sample, at its offset in that
        // block.
        const int blockSize = document.blockSize;
        return [messages, blockSize] (juce::MidiBuffer& buffer, int64_t blockStart)
        {
            for (auto& [sample, message] : messages)
                if (sample >= blockStart && sample < blockStart + blockSize)
                    buffer.addEvent (message, (int) (sample - blockStart));
        };
    }

    RecordingTrackListener listener;
};

TEST_F (Recording, StandaloneSubtractsTheOutputLatency)
{
    restart (2.0, 4800);
    // 120 bpm, 4800 samples at 48 kHz: (100 ms + 200 ms) is 0.6 beat.
    render (4800, messagesAt ({ { 0, juce::MidiMessage::noteOn (3, 50, (juce::uint8) 100) },
                                { 2400, juce::MidiMessage::noteOff (3, 50) } }));

    EXPECT_FALSE (track->getNoteEvent (6, 50).present);     // written on the message thread
    // Notes reach the grid only after the engine's mail is collected and the message thread has
    // run.
    document.collectEngineMail();
    pumpMessages();

    const auto& cell = track->getNoteEvent (6, 50);        // 1.4 beats: step 5.6 rounds to 6
    ASSERT_TRUE (cell.present);
    // The note-off came 2400 samples later, which is 0.1 beat or 96 ticks at 960 a beat.
    EXPECT_EQ (cell.durationTick, 96);
    EXPECT_FLOAT_EQ (cell.velocity, 100.0f / 127.0f);
    EXPECT_FALSE (cell.selected);
    // The listener got a single notes change, the document is marked modified, and the new note is
    // scheduled.
    EXPECT_EQ (listener.calls, (std::vector<int> { TrackInfoFlag::notes }));
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (track->getNumScheduleEntries (6, 50), 1);
}

TEST (RecordingHosted, ThePlugInSubtractsNothing)
{
    // A hosted document; the track's processBlock runs directly with a context built here.
    TrevantDocument document (true);
    auto track = document.getCurrentPattern()->getTracks().front();
    track->setRec (1);

    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 64), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, 50), 6000);

    TrackBlockContext context;
    context.positionCode = 0;
    context.records = context.record = context.playing = true;
    context.sampleRate = rate;
    context.startPosition = 2.0;
    context.blockSize = 12000;
    context.bpm = bpm;
    context.input = &input;
    context.loopLength = 8.0;
    track->processBlock (context, document.reservedEvents);
    document.collectEngineMail();
    pumpMessages();

    // Position 2.0, with no latency taken off, is step 8 at 4 steps a beat.
    ASSERT_TRUE (track->getNoteEvent (8, 50).present);
    EXPECT_EQ (track->getNoteEvent (8, 50).durationTick, 240);     // a quarter beat
}
}

namespace
{
// One recording block handed straight to the track: position, loop, offset and messages.
struct RecordCase
{
    const char* what;
    // The block's start beat, the loop length in beats, and the instance's start in song mode,
    // which is 0 in pattern mode.
    double position, loopLength, offset;
    // Each message with its sample offset in the block.
    std::vector<std::pair<int, juce::MidiMessage>> messages;
    int step, note, ticks;      // step -1: nothing written
};

TEST (RecordingRules, TableOfCases)
{
    using M = juce::MidiMessage;
    // At 24000 samples and 960 ticks a beat, 3000 samples is 120 ticks, 6000 is 240 and 100 is 4.
    // A start at 7.9 of 8 beats is step 31.6, which rounds to 32, the loop's end, and is dropped.
    // In song mode steps count from the offset: 0.1 beat before it is -0.4 step and rounds to 0,
    // 0.15 beat before is -0.6 step and rounds to -1 and is dropped, and 1 beat after is step 4.
    const RecordCase cases[] = {
        { "note-on velocity 0 ends a note", 0.0, 8.0, 0.0, { { 0, M::noteOn (1, 40, (juce::uint8) 90) }, { 3000, M::noteOn (1, 40, (juce::uint8) 0) } }, 0, 40, 120 },
        { "same sample: 0 ticks", 1.0, 8.0, 0.0, { { 10, M::noteOn (1, 41, (juce::uint8) 90) }, { 10, M::noteOff (1, 41) } }, 4, 41, 0 },
        { "note-off alone is ignored", 0.0, 8.0, 0.0, { { 10, M::noteOff (1, 42) } }, -1, 42, 0 },
        { "any channel", 0.5, 8.0, 0.0, { { 0, M::noteOn (16, 43, (juce::uint8) 90) }, { 6000, M::noteOff (9, 43) } }, 2, 43, 240 },
        { "half a step before the loop point rounds out", 8.0 - 0.1, 8.0, 0.0,
          { { 0, M::noteOn (1, 44, (juce::uint8) 90) }, { 100, M::noteOff (1, 44) } }, -1, 44, 0 },
        { "song: 0.4 step before the instance", 4.0 - 0.1, 16.0, 4.0,
          { { 0, M::noteOn (1, 45, (juce::uint8) 90) }, { 100, M::noteOff (1, 45) } }, 0, 45, 4 },
        { "song: 0.6 step before the instance", 4.0 - 0.15, 16.0, 4.0,
          { { 0, M::noteOn (1, 46, (juce::uint8) 90) }, { 100, M::noteOff (1, 46) } }, -1, 46, 0 },
        { "song: the instance's own step", 4.0 + 1.0, 16.0, 4.0,
          { { 0, M::noteOn (1, 47, (juce::uint8) 90) }, { 100, M::noteOff (1, 47) } }, 4, 47, 4 },
        { "other messages are ignored", 0.0, 8.0, 0.0, { { 0, M::controllerEvent (1, 7, 100) }, { 0, M::pitchWheel (1, 100) } }, -1, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TrevantDocument document (true);
        auto track = document.getCurrentPattern()->getTracks().front();
        track->clearSteps (0, -1);
        track->setRec (1);

        juce::MidiBuffer input;
        for (auto& [sample, message] : c.messages)
            input.addEvent (message, sample);

        TrackBlockContext context;
        context.records = context.record = context.playing = true;
        // Song mode is on exactly when the case has an instance offset.
        context.songMode = c.offset > 0.0;
        context.sampleRate = rate;
        context.startPosition = c.position;
        context.blockSize = 12000;
        context.bpm = bpm;
        context.input = &input;
        context.loopLength = c.loopLength;
        context.startOffset = c.offset;
        track->processBlock (context, document.reservedEvents);
        document.collectEngineMail();
    pumpMessages();

        const auto present = presentNotes (*track);
        // Cases with step -1 expect no note at all.
        if (c.step < 0)
        {
            EXPECT_TRUE (present.empty());
            continue;
        }

        ASSERT_EQ (present, (std::vector<std::pair<int, int>> { { c.step, c.note } }));
        EXPECT_EQ (track->getNoteEvent (c.step, c.note).durationTick, c.ticks);
    }
}

TEST_F (Recording, APendingNoteSpansBlocksAndRecordingGoesOnWhileMutedOrHeld)
{
    // Hold and mute silence playback, but the armed track keeps recording.
    document.holdWord.store (1);
    track->setMute (1);
    restart (0.0, 4800);
    // The note-on arrives in the first block and its note-off in the third, so the pending note
    // must last across two block boundaries.
    render (4800 * 3, messagesAt ({ { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) },
                                    { 4800 * 2 + 100, juce::MidiMessage::noteOff (1, 60) } }));
    document.collectEngineMail();
    pumpMessages();

    // Started at 0.00417 - 0.6 beat: wrapped to 7.40 in the 8-beat pattern, step 29.6 -> 30.
    ASSERT_TRUE (track->getNoteEvent (30, 60).present);
    // From sample 100 to sample 9700 is 9600 samples: 0.4 beat, or 384 ticks.
    EXPECT_EQ (track->getNoteEvent (30, 60).durationTick, 384);

    // Not armed, or the transport not recording: nothing.
    track->clearSteps (0, -1);
    // Disarming the track, or stopping the transport from recording, must each on their own keep
    // any note from being written.
    for (auto disarm : { std::function<void()> ([this] { track->setRec (0); }),
                         std::function<void()> ([this] { track->setRec (1); document.record.store (false); }) })
    {
        disarm();
        restart (0.0, 4800);
        render (4800, messagesAt ({ { 0, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 127) },
                                    { 100, juce::MidiMessage::noteOff (1, 61) } }));
        document.collectEngineMail();
    pumpMessages();
        EXPECT_TRUE (presentNotes (*track).empty());
    }
}

//==============================================================================
// The engine records into a track while the message thread edits it: the grid is written only
// on the message thread, so the two never touch the same data (run under ThreadSanitizer).
TEST_F (Recording, RecordingWhileTheMessageThreadEditsTheSameTrack)
{
    pattern->setNumBeats (4);
    restart (0.0, 480);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // The engine thread renders 480-sample blocks, feeds each one a short note of pitch 30 to 69,
    // and counts the blocks it finishes.
    std::thread engine ([&]
    {
        MidiOutputPairs enginePairs;
        juce::AudioBuffer<float> engineAudio;
        juce::MidiBuffer engineInput;
        enginePairs.reserve (256);
        int block = 0;

        while (running.load())
        {
            engineInput.clear();
            const int note = 30 + (block % 40);
            engineInput.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            engineInput.addEvent (juce::MidiMessage::noteOff (1, note), 200);
            enginePairs.clear();
            document.processBlock (engineAudio, engineInput, enginePairs);
            // Advances by one 480-sample block, 0.02 beat.
            document.advancePosition (480 / rate * bpm / 60.0);
            ++block;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // Edits for a second at the least, and on until the engine has recorded blocks while they go
    // on, however seldom a busy machine lets it run (up to the far deadline).
    const auto start = juce::Time::getMillisecondCounter();
    const auto editingFor = [start] { return juce::Time::getMillisecondCounter() - start; };
    int round = 0;

    while (editingFor() < 1000 || round < 20
           || (blocks.load() < 20 && editingFor() < (juce::uint32) TestWindow::patientMs))
    {
        // The edits use pitches 80 to 99, clear of the engine's 30 to 69, so the count below sees
        // only recorded notes.
        const int step = round % track->getNumSteps();
        track->setNote (step, 80 + round % 20, noteData(), true);
        track->removeNote ((step + 3) % track->getNumSteps(), 80 + (round + 5) % 20, true);
        track->setVelocityOfPitch (80, 0.3f);
        // Every 50 rounds the top of the range moves among 125, 126 and 127.
        if (round % 50 == 0)
            track->setNoteRange (0, 127 - round % 3);
        // Swing steps through 0 to 0.45 in steps of 0.05, and the modulator is told its value is
        // changing.
        track->getModulators()[swing]->setIntensity ((round % 10) / 20.0);
        track->getModulators()[swing]->notifyValueChanging();
        pumpMessages (1);
        ++round;
    }

    // Stops the engine and waits for its thread before the final mail is collected.
    running.store (false);
    engine.join();
    document.collectEngineMail();
    pumpMessages();
    // The engine must have finished at least 20 blocks while the edits ran.
    EXPECT_GE (blocks.load(), 20);

    int recorded = 0;
    // Pitches below 70 can come only from the engine's recording.
    for (auto [s, n] : presentNotes (*track))
        recorded += n < 70 ? 1 : 0;

    EXPECT_GT (recorded, 0);
}
}
