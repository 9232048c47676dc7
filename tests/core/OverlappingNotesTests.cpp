#include "TrackTestSupport.h"

#include "core/engine/EnginePosition.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"

#include <gtest/gtest.h>

#include <functional>

// Two tracks of one output and channel that strike one key while the other's note still sounds:
// the earlier note ends just before the strike, on its sample, the new note sounds whole, and the
// earlier note's own end ends nothing, neither where it is due nor when a stop or a purge
// releases what waits. The standalone program per MIDI output, the plug-in in the host's stream.

namespace
{
using TrackTest::noteData;
using TrackTest::rate;

constexpr int overlapBlock = 480;

// One message as an output received it: from the start of the run.
struct Received
{
    int64_t sample;
    bool on;
    int note;

    bool operator== (const Received& other) const { return sample == other.sample && on == other.on && note == other.note; }
};

std::ostream& operator<< (std::ostream& os, const Received& r)
{
    return os << (r.on ? "on " : "off ") << r.note << " @" << r.sample;
}

using ReceivedList = std::vector<Received>;

// A 4-beat pattern at 120 bpm (a beat is 24000 samples): track A holds key 60 for 2 beats from
// beat 0, track B strikes it at beat 1 for a quarter beat, both on channel 1 of one output.
class OverlappingNotes : public ::testing::TestWithParam<bool>
{
protected:
    bool hosted() const { return GetParam(); }

    void SetUp() override
    {
        // Called again by a test for each case: what the last document holds goes before it.
        a.reset();
        b.reset();
        pattern.reset();
        document.reset();

        received.clear();
        rendered = 0;
        document = std::make_unique<TrevantDocument> (hosted());
        document->prepareToPlay (rate, overlapBlock);
        document->bpm.store (120.0);
        document->playing.store (hosted() ? followingHost : runningOnOwnClock);

        pattern = document->getCurrentPattern();
        pattern->setNumBeats (4);
        a = pattern->getTracks().front();
        b = pattern->findTrackByUuid (pattern->addNewTrack ("B").first);

        for (auto* track : { a.get(), b.get() })
        {
            track->clearSteps (0, -1);
            track->midiOutChannel.store (1);
            track->setMidiOutput ("out", &output);
        }

        a->setNote (0, 60, noteData (0.5f, 1920), false);
        b->setNote (4, 60, noteData (0.5f, 240), false);
        document->setPosition (0.0);
        pattern->lastRenderedPosition = EnginePosition::notRendered;
    }

    // Blocks up to the given sample of the run, the position moving on as a clock's or a host's.
    void renderTo (int64_t end)
    {
        while (rendered < end)
        {
            const auto at = rendered;
            const auto take = [&] (const juce::MidiBuffer& buffer)
            {
                for (const auto metadata : buffer)
                    received.push_back ({ at + metadata.samplePosition, metadata.getMessage().isNoteOn(),
                                          metadata.getMessage().getNoteNumber() });
            };

            if (hosted())
            {
                juce::AudioBuffer<float> audio (0, overlapBlock);
                juce::MidiBuffer midi;
                document->processHostBlock (audio, midi);
                take (midi);
            }
            else
            {
                juce::AudioBuffer<float> audio;
                MidiOutputPairs pairs;
                document->processBlock (audio, {}, pairs);
                for (auto& [port, buffer] : pairs)
                {
                    EXPECT_EQ (port, &output);
                    take (buffer);
                }
            }

            document->advancePosition (overlapBlock / rate * 2.0);
            rendered += overlapBlock;
        }
    }

    // What came in from the given sample on.
    ReceivedList from (int64_t sample) const
    {
        ReceivedList result;
        for (auto& r : received)
            if (r.sample >= sample)
                result.push_back (r);
        return result;
    }

    FakeMidiOutput output;
    std::unique_ptr<TrevantDocument> document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> a, b;
    ReceivedList received;
    int64_t rendered = 0;
};

TEST_P (OverlappingNotes, TheEarlierNoteEndsWhereTheKeyIsStruckAgainAndItsOwnEndEndsNothing)
{
    // Two passes of the pattern: A's end at beat 2 is not sent.
    renderTo (2 * 96000);
    EXPECT_EQ (received, (ReceivedList { { 0, true, 60 }, { 24000, false, 60 }, { 24000, true, 60 }, { 30000, false, 60 },
                                         { 96000, true, 60 }, { 120000, false, 60 }, { 120000, true, 60 },
                                         { 126000, false, 60 } }));
}

// A stop, a locate or a new song while B sounds, A's end still waiting: one end, B's, where the
// engine lets go of what waits, and nothing left sounding.
TEST_P (OverlappingNotes, WhatLetsGoOfTheWaitingNotesEndsOnlyTheNoteThatSounds)
{
    const std::pair<const char*, std::function<void (TrevantDocument&)>> releases[] = {
        { "a stop", [] (TrevantDocument& d) { d.playing.store (stopped); } },
        { "a locate", [] (TrevantDocument& d) { d.setPosition (3.0); } },
        { "a new song", [] (TrevantDocument& d) { d.resetToNewSong(); } },
    };

    for (auto& [what, release] : releases)
    {
        SCOPED_TRACE (what);
        SetUp();
        renderTo (26400);
        release (*document);
        renderTo (2 * 24000);

        ReceivedList keyOfBoth;
        for (auto& r : from (24000))
            if (r.note == 60)
                keyOfBoth.push_back (r);

        EXPECT_EQ (keyOfBoth, (ReceivedList { { 24000, false, 60 }, { 24000, true, 60 }, { 26400, false, 60 } }));
    }
}

TEST_P (OverlappingNotes, APurgeOfTheEarlierNotesTrackLeavesTheNewNoteSounding)
{
    // The first pass up to where B sounds over A, then A's track goes (as a removed track's
    // events go): its note has ended already, and its end waits for the next block.
    renderTo (26400);
    document->purgeEventsOf (a.get());
    renderTo (48000);

    EXPECT_EQ (received, (ReceivedList { { 0, true, 60 }, { 24000, false, 60 }, { 24000, true, 60 }, { 30000, false, 60 } }));
}

TEST_P (OverlappingNotes, AStopBeforeTheLaterNoteOfAKeyIsStruckEndsTheEarlierOne)
{
    // Two notes of one track's key, the later struck before the earlier ends: the stop comes
    // after the first is struck and before the second, whose note-on never goes out.
    a->clearSteps (0, -1);
    b->clearSteps (0, -1);
    const auto at = [] (int sample) { return sample / rate * 2.0; };
    ReservedEvent firstOn { true, 1, 60, 0.5f, at (100), a.get(), &output };
    ReservedEvent firstOff { false, 1, 60, 0.0f, at (2000), a.get(), &output };
    ReservedEvent secondOn { true, 1, 60, 0.5f, at (1000), a.get(), &output };
    ReservedEvent secondOff { false, 1, 60, 0.0f, at (3000), a.get(), &output };
    ASSERT_TRUE (insertReservedNote (document->reservedEvents, firstOn, firstOff, 120.0, rate));
    ASSERT_TRUE (insertReservedNote (document->reservedEvents, secondOn, secondOff, 120.0, rate));
    pattern->lastRenderedPosition = 0.0;

    renderTo (overlapBlock);
    document->playing.store (stopped);
    renderTo (4 * overlapBlock);

    EXPECT_EQ (received, (ReceivedList { { 100, true, 60 }, { overlapBlock, false, 60 } }));
}

// Notes sounded by hand (the editors' auditions) on the song's output and channel keep to the
// same rule: a strike by hand over the song's sounding note ends it first, a strike of the song
// over a note sounding by hand ends that first, and the end of a note that was ended so is not
// sent, however the track lets go of it. A note is never ended on the sample it was struck.
class HandNotesOverTheSong : public OverlappingNotes
{
protected:
    // What came in on the key from the given sample on.
    ReceivedList ofKey (int note, int64_t fromSample = 0) const
    {
        ReceivedList result;
        for (auto& r : from (fromSample))
            if (r.note == note)
                result.push_back (r);
        return result;
    }
};

TEST_P (HandNotesOverTheSong, AStrikeByHandOverTheSongsNoteEndsItFirstAndTheSongsEndThenEndsNothing)
{
    // A's note sounds from 0 to beat 2; the hand strikes its key at 4800 and lets go at 9600.
    renderTo (4800);
    a->auditionNotes ({ 60 });
    renderTo (9600);
    a->stopAudition();
    renderTo (2 * 24000 + overlapBlock);

    EXPECT_EQ (ofKey (60), (ReceivedList { { 0, true, 60 }, { 4800, false, 60 }, { 4800, true, 60 }, { 9600, false, 60 },
                                           { 24000, true, 60 }, { 30000, false, 60 } }));
}

TEST_P (HandNotesOverTheSong, ASongStrikeOverANoteSoundingByHandEndsItFirstAndTheReleaseEndsNothing)
{
    // Only B plays the key, from beat 1; the hand holds it from 19200 to 26400.
    a->clearSteps (0, -1);
    renderTo (19200);
    a->auditionNotes ({ 60 });
    renderTo (26400);
    a->stopAudition();
    renderTo (2 * 24000);

    EXPECT_EQ (ofKey (60), (ReceivedList { { 19200, true, 60 }, { 24000, false, 60 }, { 24000, true, 60 }, { 30000, false, 60 } }));
}

TEST_P (HandNotesOverTheSong, ANoteIsNeverEndedOrStruckOverOnTheSampleItWasStruck)
{
    // A press and its release before the next block: the end goes with the block after.
    renderTo (4800);
    a->auditionNotes ({ 62 });
    a->stopAudition();
    renderTo (4800 + 3 * overlapBlock);
    EXPECT_EQ (ofKey (62), (ReceivedList { { 4800, true, 62 }, { 4800 + overlapBlock, false, 62 } }));

    // Two tracks strike one key by hand before a block: the second strike comes a block later.
    a->auditionNotes ({ 64 });
    b->auditionNotes ({ 64 });
    renderTo (9600 + overlapBlock);
    a->stopAudition();
    b->stopAudition();
    renderTo (9600 + 3 * overlapBlock);
    EXPECT_EQ (ofKey (64), (ReceivedList { { 6240, true, 64 }, { 6720, false, 64 }, { 6720, true, 64 }, { 10080, false, 64 } }));

    // The song strikes its key on a block's first sample (B at beat 1): a strike by hand asked
    // for just before goes with the next block, over B's note.
    SetUp();
    a->clearSteps (0, -1);
    renderTo (24000);
    a->auditionNotes ({ 60 });
    renderTo (26400);
    a->stopAudition();
    renderTo (2 * 24000);
    EXPECT_EQ (ofKey (60), (ReceivedList { { 24000, true, 60 }, { 24000 + overlapBlock, false, 60 },
                                           { 24000 + overlapBlock, true, 60 }, { 26400, false, 60 } }));
}

// However a track lets go of what its hand sounds (removed, as an undo replaces it), only a note
// that still sounds is ended: not one its hand struck that never went out, not one a song strike
// already ended, and not the song's note its hand struck over.
TEST_P (HandNotesOverTheSong, ATrackLettingGoEndsOnlyWhatStillSounds)
{
    struct Case
    {
        const char* name;
        std::function<void()> play;
        ReceivedList expected;
    };

    const Case cases[] = {
        { "the song's note struck over by hand, the hand let go", [this]
          {
              renderTo (4800);
              a->auditionNotes ({ 60 });
              renderTo (9600);
              a->stopAudition();
              renderTo (14400);
          },
          { { 0, true, 60 }, { 4800, false, 60 }, { 4800, true, 60 }, { 9600, false, 60 } } },
        { "a strike by hand that never went out", [this]
          {
              renderTo (14400);
              a->auditionNotes ({ 60 });
          },
          { { 0, true, 60 }, { 14400, false, 60 } } },
        { "a note by hand that a song strike ended", [this]
          {
              a->clearSteps (0, -1);
              b->setNote (4, 60, noteData (0.5f, 1920), false);
              renderTo (19200);
              a->auditionNotes ({ 60 });
              renderTo (26400);
          },
          { { 19200, true, 60 }, { 24000, false, 60 }, { 24000, true, 60 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        b->clearSteps (0, -1);
        c.play();
        const auto leftAt = rendered;
        pattern->removeTrack (a->getUuid());
        renderTo (leftAt + 2 * overlapBlock);

        EXPECT_EQ (ofKey (60), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P (PlugIn, HandNotesOverTheSong, ::testing::Values (true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "PlugIn" : "Standalone"; });

INSTANTIATE_TEST_SUITE_P (StandaloneAndPlugIn, OverlappingNotes, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "PlugIn" : "Standalone"; });
}
