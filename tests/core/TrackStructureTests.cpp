/*
 * Tests how a Track's grid of steps behaves when its length, subdivision, note range, scale lock,
 * name and channel change, and what clones, pitch extraction, pitch splitting and MIDI export
 * produce. Each test starts from TrackFixture: a fresh, unmodified document whose current pattern
 * holds an empty four-beat track, and addTrack appends more tracks. Checks read the grid back in
 * two ways. presentNotes sees every present cell, while listedNotes sees only what getStepNotes
 * lists, so the two differ exactly where a note range hides notes. Several tests also check
 * document.isModified to pin down which changes mark the document.
 */
#include "TrackTestSupport.h"

#include "chords/Scale.h"
#include "support/AllocationCounter.h"

using namespace TrackTest;

namespace
{
using TrackStructure = TrackFixture;
using Cells = std::vector<std::pair<int, int>>;
}

TEST_F (TrackStructure, LengtheningRepeatsTheStepsAndShorteningCutsThem)
{
    // Two beats at four steps a beat give eight steps, and the notes at steps 0 and 5 form the
    // pattern that lengthening must repeat.
    auto& t = *addTrack (2);
    t.setNote (0, 60, noteData (0.1f), false);
    t.setNote (5, 62, noteData (0.2f), false);

    // Sixteen steps now: the eight new steps copy the first eight, so the notes reappear at 8 and
    // 13 with their velocity, and the schedule grows to four entries.
    t.setNumBeats (4);
    EXPECT_EQ (t.getNumSteps(), 16);
    EXPECT_EQ (presentNotes (t), (Cells { { 0, 60 }, { 5, 62 }, { 8, 60 }, { 13, 62 } }));
    EXPECT_FLOAT_EQ (t.getNoteEvent (13, 62).velocity, 0.2f);
    EXPECT_EQ (t.getScheduleSize(), 4);

    t.setNumBeats (5);      // a new step may repeat one filled earlier in the same pass
    EXPECT_EQ (presentNotes (t), (Cells { { 0, 60 }, { 5, 62 }, { 8, 60 }, { 13, 62 }, { 16, 60 } }));

    // Shortening drops every step from 8 on along with their schedule entries, leaving only the
    // original pair.
    t.setNumBeats (2);
    EXPECT_EQ (t.getNumSteps(), 8);
    EXPECT_EQ (presentNotes (t), (Cells { { 0, 60 }, { 5, 62 } }));
    EXPECT_EQ (t.getScheduleSize(), 2);

    // One beat keeps steps 0 to 3, so only note 60 at step 0 is still counted as used.
    t.setNumBeats (1);
    EXPECT_EQ (usedNotesOf (t), (std::vector<int> { 60 }));

    // Zero beats is accepted and leaves no steps, so clearing from step 0 finds nothing and
    // returns false; none of the length changes above marked the document.
    t.setNumBeats (0);
    EXPECT_EQ (t.getNumSteps(), 0);
    EXPECT_TRUE (t.getUsedNotes().isEmpty());
    EXPECT_FALSE (t.clearSteps (0, -1));
    EXPECT_FALSE (document.isModified());
}

// A step costs nothing until it holds a note: a track of the longest grid takes what one of a
// single beat takes, growing or resampling an empty grid allocates nothing for its steps, and
// a note written at the end and removed again leaves nothing stored.
TEST_F (TrackStructure, AnEmptyStepCostsNothing)
{
    // Allocations can only be counted in some builds; without the counter the byte comparisons
    // below mean nothing.
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    // Returns the bytes allocated while work runs, counted only for the lifetime of this call.
    const auto bytesOf = [] (auto&& work)
    {
        ScopedAllocationCounter counter;
        work();
        return counter.bytes();
    };

    std::unique_ptr<Track> oneBeat, longest;
    const auto shortBytes = bytesOf ([&] { oneBeat = std::make_unique<Track> (&document, pattern.get(), 1, "Short", 0); });
    // At four steps a beat, 1024 beats give 4096 steps, yet construction must allocate exactly
    // what the one-beat track did, so no storage is set aside per step.
    const auto longBytes = bytesOf ([&] { longest = std::make_unique<Track> (&document, pattern.get(), 1024, "Long", 1); });
    EXPECT_EQ (longBytes, shortBytes);
    EXPECT_EQ (longest->getNumSteps(), 4096);

    // Growing to 1024 beats and then resampling to ten steps a beat must each allocate less than
    // 1024 bytes, which is well under one byte per step.
    EXPECT_LT (bytesOf ([&] { oneBeat->setNumBeats (1024); }), (std::size_t) 1024);
    EXPECT_LT (bytesOf ([&] { oneBeat->setSubdivision (10); }), (std::size_t) 1024);
    EXPECT_EQ (oneBeat->getNumSteps(), Track::maxSteps);

    // Writing to the last step creates exactly one stored step; removing that note must release it
    // again, leaving no stored steps or cells.
    oneBeat->setNote (Track::maxSteps - 1, 60, noteData(), false);
    EXPECT_EQ (oneBeat->getStoredSteps().size(), 1u);
    oneBeat->removeNote (Track::maxSteps - 1, 60, false);
    EXPECT_TRUE (oneBeat->getStoredSteps().empty());
    EXPECT_EQ (oneBeat->getNumStoredCells(), 0u);
    EXPECT_TRUE (oneBeat->getStepNotes (Track::maxSteps - 1).isEmpty());
}

TEST_F (TrackStructure, ResamplingTheSubdivisionMovesNotesToTheNearestStep)
{
    // Each case gives the subdivision before and after, the beats, the steps that receive note 60,
    // and the steps where those notes should land.
    struct Case { int from, to, beats; std::vector<int> steps; std::vector<int> expected; };
    // From 4 to 3 steps a beat, old step s maps to s*3/4: 0, 0.75, 1.5 and 2.25 round to 0, 1, 2
    // and 2, so two notes merge. From 8 to 3, step 7 maps to 2.625, which rounds to 3, past the
    // last step, and lands on 0. From 4 to 8, step 1 doubles to 2, and an unchanged subdivision
    // keeps step 5.
    const Case cases[] = {
        { 4, 3, 1, { 0, 1, 2, 3 }, { 0, 1, 2 } },
        { 8, 3, 1, { 7 }, { 0 } },
        { 4, 8, 1, { 1 }, { 2 } },
        { 4, 4, 2, { 5 }, { 5 } },
    };

    for (auto& c : cases)
    {
        // Each case gets its own track appended to the pattern, so the first case's track ends up
        // fourth from the end.
        auto& t = *addTrack (c.beats);
        t.setSubdivision (c.from);
        for (int s : c.steps)
            t.setNote (s, 60, noteData (0.1f * (float) (s + 1), 333), false);

        t.setSubdivision (c.to);
        EXPECT_EQ (t.getSubdiv(), c.to);
        EXPECT_EQ (t.getNumSteps(), c.to * c.beats);

        std::vector<int> steps;
        for (auto [s, n] : presentNotes (t))
            steps.push_back (s);
        EXPECT_EQ (steps, c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ (t.getNoteEvent (c.expected.front(), 60).durationTick, 333);
    }

    // Old steps 2 and 3 both land on step 2, which keeps the data of old step 3.
    auto& merged = *pattern->getTracks().rbegin()[3];
    // 0.4 is 0.1*(3+1), the velocity written for old step 3.
    EXPECT_FLOAT_EQ (merged.getNoteEvent (2, 60).velocity, 0.4f);
    // Changing the subdivision marks the document, unlike the length changes of the first test.
    EXPECT_TRUE (document.isModified());
}

TEST_F (TrackStructure, ResamplingKeepsNotesTheRangeHides)
{
    track->setNote (1, 100, noteData(), false);
    track->setNote (3, 50, noteData(), false);
    // Range 0 to 99 hides note 100 at step 1 and keeps note 50 at step 3.
    track->setNoteRange (0, 99);

    // Going from four to eight steps a beat doubles both steps, including the hidden note's; only
    // note 50 is listed, counted as used and scheduled.
    track->setSubdivision (8);
    EXPECT_EQ (presentNotes (*track), (Cells { { 2, 100 }, { 6, 50 } }));
    EXPECT_EQ (listedNotes (*track), (Cells { { 6, 50 } }));
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 50 }));
    EXPECT_EQ (track->getScheduleSize(), 1);

    track->setSubdivision (0);      // refused
    EXPECT_EQ (track->getSubdiv(), 8);
}

TEST_F (TrackStructure, NoteRangesHideAndBringBackNotes)
{
    RecordingTrackListener listener;
    track->addInfoListener (&listener);
    track->setNote (0, 36, noteData (0.3f), false);
    track->setNote (1, 45, noteData (0.4f), false);

    // Range 40 to 50 hides 36 and lists 45. Its schedule time of 0.25 is step 1 at four steps a
    // beat. The listener gets a single layout call, and the document stays unmodified.
    track->setNoteRange (40, 50);
    EXPECT_EQ (track->getRangeStart(), 40);
    EXPECT_EQ (track->getRangeEnd(), 50);
    EXPECT_EQ (listedNotes (*track), (Cells { { 1, 45 } }));
    EXPECT_EQ (scheduledTimes (*track), (std::vector<std::pair<double, int>> { { 0.25, 45 } }));
    EXPECT_EQ (listener.calls, (std::vector<int> { TrackInfoFlag::layout }));
    EXPECT_FALSE (document.isModified());

    // Widening the range again brings note 36 back with its velocity, so hidden notes keep their
    // data.
    track->setNoteRange (0, 127);
    EXPECT_EQ (listedNotes (*track), (Cells { { 0, 36 }, { 1, 45 } }));
    EXPECT_FLOAT_EQ (track->getScheduleCopy()[0].velocity, 0.3f);

    track->setNoteRange (60, 50);       // an empty range lists nothing
    EXPECT_TRUE (listedNotes (*track).empty());
    EXPECT_EQ (track->getScheduleSize(), 0);

    track->setNoteRange (-20, 300);     // bounds outside the notes are brought inside
    EXPECT_EQ (track->getRangeStart(), 0);
    EXPECT_EQ (track->getRangeEnd(), 127);
}

TEST_F (TrackStructure, ScaleLocks)
{
    RecordingDocListener docListener (document);
    const auto* major = ScaleMananger::getInstance().findScale ("Major/Ionian");
    ASSERT_NE (major, nullptr);

    // text starts non-empty to show that getLockedScaleName empties it when nothing is locked; a
    // null pointer is accepted too.
    juce::String text = "x";
    EXPECT_FALSE (track->getLockedScaleName (&text));
    EXPECT_TRUE (text.isEmpty());
    EXPECT_FALSE (track->getLockedScaleName (nullptr));
    // With no lock, every note counts as being in the scale.
    for (int n : { 0, 61, 127 })
        EXPECT_TRUE (track->isInLockedScale (n));

    // Unlocking when nothing is locked sends no notification, even with true.
    track->unlockScale (true);
    EXPECT_TRUE (docListener.calls.empty());

    // Key 2 is D: D major holds D (62) but not D# (63), and passing false sends no notification.
    track->lockScale (2, *major, false);
    EXPECT_TRUE (track->isInLockedScale (62));
    EXPECT_FALSE (track->isInLockedScale (63));
    EXPECT_TRUE (track->isInLockedScale (61));  // C# is the major seventh of D
    EXPECT_TRUE (docListener.calls.empty());

    // Passing true sends a single scaleLock call, and the name joins the key's pitch-class name
    // with the scale's name.
    track->lockScale (1, *major, true);
    EXPECT_TRUE (track->getLockedScaleName (&text));
    EXPECT_EQ (text, "C#/Db Major/Ionian");
    EXPECT_EQ (docListener.calls, (std::vector<int> { DocInfoFlag::scaleLock }));

    track->lockScale (12, *major, true);     // no such key: refused
    EXPECT_EQ (track->getLockedScaleKey(), 1);

    // Unlocking sets the key to -1 and notifies again, bringing the count to two, and every note,
    // 63 included, counts as in scale again.
    track->unlockScale (true);
    EXPECT_EQ (track->getLockedScaleKey(), -1);
    EXPECT_NE (track->getLockedScale(), nullptr);    // the copy stays, without effect
    EXPECT_TRUE (track->isInLockedScale (63));
    EXPECT_EQ (docListener.calls.size(), 2u);

    // Pitch classes 0 to 11 run from C to B, with sharp and flat joined by a slash, and 12 gives
    // an empty string.
    const juce::StringArray names { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (getPitchClassName (i), names[i]);
    EXPECT_TRUE (getPitchClassName (12).isEmpty());
}

TEST_F (TrackStructure, NameAndChannelMarkTheDocumentOnlyWhenTheyChange)
{
    // Name T and channel 1 are the values the fixture track already has, so setting them changes
    // nothing.
    track->setName ("T");
    track->setMidiOutChannel (1);
    EXPECT_FALSE (document.isModified());

    track->setMidiOutChannel (10);
    EXPECT_EQ (track->getMidiOutChannel(), 10);
    EXPECT_TRUE (document.isModified());
    track->setName ("Bass");
    EXPECT_EQ (track->getName(), "Bass");
}

TEST_F (TrackStructure, ClonesAndPitchExtractionGiveFreshTracksInNoPattern)
{
    track->setName ("Drums");
    track->trackColour = juce::Colour (0xff102030);
    track->setMidiOutChannel (10);
    track->getModulators()[swing]->setIntensity (0.4);
    for (int s : { 0, 4, 8 })
        track->setNote (s, 36, noteData(), false);
    track->setNote (2, 38, noteData(), false);
    track->setNote (6, 42, noteData(), false);

    // The clone copies notes, schedule and modifier settings and gets its own uuid and a non-empty
    // modifier uuid, but it is not added to the pattern.
    const auto copy = track->clone();
    EXPECT_NE (copy->getUuid(), track->getUuid());
    EXPECT_EQ (presentNotes (*copy), presentNotes (*track));
    EXPECT_EQ (copy->getScheduleSize(), track->getScheduleSize());
    EXPECT_DOUBLE_EQ (copy->getModulators()[swing]->getIntensity(), 0.4);
    EXPECT_NE (copy->getModulators()[swing]->getUuid(), juce::String());
    EXPECT_EQ (pattern->findTrackByUuid (copy->getUuid()), nullptr);

    // Extracting pitch 38 builds a track with the source's name, colour, channel and modifier
    // settings that holds only that pitch. It also removes the pitch from the source, whose
    // schedule drops from five entries to four.
    const auto snare = track->extractPitchToNewTrack (38);
    EXPECT_EQ (snare->getName(), "Drums");
    EXPECT_EQ (snare->trackColour.getARGB(), 0xff102030u);
    EXPECT_EQ (snare->getMidiOutChannel(), 10);
    EXPECT_DOUBLE_EQ (snare->getModulators()[swing]->getIntensity(), 0.4);
    EXPECT_NE (snare->getUuid(), track->getUuid());
    EXPECT_EQ (presentNotes (*snare), (Cells { { 2, 38 } }));
    EXPECT_EQ (snare->getScheduleSize(), 1);
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 36, 42 }));
    EXPECT_EQ (track->getScheduleSize(), 4);
}

TEST_F (TrackStructure, SplittingByPitchLeavesTheHighestPitchInTheSource)
{
    track->setNote (0, 36, noteData(), false);
    track->setNote (1, 38, noteData(), false);
    track->setNote (2, 42, noteData(), false);
    track->setNote (3, 36, noteData(), false);

    // Each pitch but the highest, 42, moves to its own new track, with 38 first and 36 second.
    const auto parts = track->splitByPitch();
    ASSERT_EQ (parts.size(), 2u);
    EXPECT_EQ (usedNotesOf (*parts[0]), (std::vector<int> { 38 }));
    EXPECT_EQ (presentNotes (*parts[1]), (Cells { { 0, 36 }, { 3, 36 } }));
    EXPECT_EQ (usedNotesOf (*track), (std::vector<int> { 42 }));
    // A track left with a single pitch has nothing to split.
    EXPECT_TRUE (track->splitByPitch().empty());
}

TEST_F (TrackStructure, TheScheduleGoesIntoAMidiSequence)
{
    // channel is the stored value and nibble the expected low four bits of the status byte: 0
    // stays 0, 17 becomes 15, and 5 becomes 4.
    struct Case { int channel; int nibble; };
    for (auto c : { Case { 0, 0 }, Case { 17, 15 }, Case { 5, 4 } })
    {
        auto& t = *addTrack (4);
        // Storing directly bypasses setMidiOutChannel, so values outside the usual range reach the
        // export.
        t.midiOutChannel.store (c.channel);
        t.setNote (1, 60, noteData (0.5f, 480), false);

        juce::MidiMessageSequence sequence;
        t.addNotesToMidiSequence (sequence, 2.0);
        ASSERT_EQ (sequence.getNumEvents(), 2);

        const auto& on = sequence.getEventPointer (0)->message;
        const auto& off = sequence.getEventPointer (1)->message;
        EXPECT_EQ (on.getRawData()[0], 0x90 | c.nibble);
        EXPECT_EQ (on.getRawData()[2], 64);     // 63.5 rounds to the even 64
        // Times are beats times 960: step 1 sits at 0.25 beats plus the 2.0 offset, and a 480-tick
        // duration ends half a beat later, at 0.75.
        EXPECT_DOUBLE_EQ (on.getTimeStamp(), (0.25 + 2.0) * 960);
        EXPECT_EQ (off.getRawData()[0], 0x80 | c.nibble);
        EXPECT_EQ (off.getRawData()[2], 0);
        EXPECT_DOUBLE_EQ (off.getTimeStamp(), (0.75 + 2.0) * 960);
    }
}
