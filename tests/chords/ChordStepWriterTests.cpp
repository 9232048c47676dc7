/*
 * Tests ChordStepWriter on a fresh document whose first track is selected. It covers mapping a
 * beat position to a step, which position the writer reports, song-mode offsets, undo steps for
 * writes, and targets whose track has left its pattern. The fixture declares the document before
 * the writer, so the writer is built from a constructed document and destroyed before it.
 */
#include "chords/input/ChordStepWriter.h"
#include "core/TrevantDocument.h"

#include <gtest/gtest.h>

namespace
{
struct WriterFixture : ::testing::Test
{
    WriterFixture()
    {
        track = document.getCurrentPattern()->getTracks().front();
        document.getCurrentPattern()->selectTrack (track.get(), false, false);
        document.resetRequested.store (false);
    }

    std::shared_ptr<Track> track;
    TrevantDocument document;
    ChordStepWriter writer { document };
};

TEST_F (WriterFixture, TheStepUnderAPositionRoundsHalvesAwayFromZeroAndWraps)
{
    const auto target = writer.findTarget();
    ASSERT_TRUE (target.has_value());
    ASSERT_EQ (target->numSteps, 32);
    ASSERT_EQ (target->stepsPerBeat, 4);

    // With 32 steps at 4 per beat: 1.125 gives 4.5, which rounds up to 5; 1.0625 gives 4.25, which
    // rounds to 4; -0.125 gives -0.5, which rounds to -1 and wraps to 31; 7.9 gives 31.6, which
    // rounds to 32 and wraps to 0. Even 1e300 must land on a valid step.
    const std::pair<double, int> cases[] { { 1.0, 4 }, { 1.125, 5 }, { 1.0625, 4 }, { -0.125, 31 }, { 8.0, 0 }, { 7.9, 0 },
                                           { 1.0e300, 0 } };
    for (auto [position, step] : cases)
        EXPECT_EQ (ChordStepWriter::stepAt (*target, position), step) << position;
}

TEST_F (WriterFixture, APendingSeekCountsAsThePositionUnlessAHostPlays)
{
    document.audiblePosition.store (2.0);
    EXPECT_DOUBLE_EQ (writer.getPlayPosition(), 2.0);

    // While nothing plays, a requested seek that has not yet been taken counts over the audible
    // position.
    document.requestSeek (5.0);
    EXPECT_DOUBLE_EQ (writer.getPlayPosition(), 5.0);

    document.playing.store (followingHost);
    EXPECT_DOUBLE_EQ (writer.getPlayPosition(), 2.0);
    EXPECT_TRUE (writer.isPlaying());
}

TEST_F (WriterFixture, SongModeTakesPositionsInTheCurrentPatternsInstance)
{
    auto& song = document.getSong();
    auto pattern = document.getCurrentPattern();
    document.getPatterns().front()->setNumBeats (3);
    document.addNewPattern();
    document.setCurrentPattern (pattern);
    // The other pattern comes first in the song, so the current pattern's instance starts at beat
    // 8, and beat 9.0 is one beat in, which is step 4.
    song.insertInstance (0, document.getPatterns()[1]);
    song.insertInstance (1, pattern);
    document.patternMode.store (false);

    const auto target = writer.findTarget();
    ASSERT_TRUE (target.has_value());
    EXPECT_DOUBLE_EQ (target->instanceStart, 8.0);
    EXPECT_EQ (ChordStepWriter::stepAt (*target, 9.0), 4);

    writer.seekToStep (*target, -1);
    // Step -1 wraps to 11, the last of the 12 steps in the pattern's 3 beats, which lies 11 / 4
    // beats past the instance start.
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 8.0 + 11.0 / 4.0);

    // A pattern the song does not hold has no position in song mode.
    document.setCurrentPattern (document.getPatterns()[1]);
    document.getCurrentPattern()->selectTrack (document.getCurrentPattern()->getTracks().front().get(), false, false);
    song.removeInstancesOfPattern (document.getPatterns()[1]->getUuid());
    EXPECT_FALSE (writer.findTarget().has_value());
}

TEST_F (WriterFixture, AWriteIsOneUndoStepOnlyWhenTheTrackChanged)
{
    const auto target = writer.findTarget();
    ASSERT_TRUE (target.has_value());
    const int before = document.getActionManager().getNumActions();

    writer.writeChord (*target, 2, { 60, 64, 67 }, 120);
    EXPECT_EQ (document.getActionManager().getNumActions(), before + 1);
    EXPECT_TRUE (track->getNoteEvent (2, 64).present);
    EXPECT_EQ (track->getNoteEvent (2, 64).durationTick, 120);

    writer.writeChord (*target, 2, { 60, 64, 67 }, 120);
    EXPECT_EQ (document.getActionManager().getNumActions(), before + 1) << "the same chord again changes nothing";

    document.getActionManager().undo();   // puts a track rebuilt from its element in place
    // Reads the track through the pattern because the fixture's pointer still holds the track that
    // the undo replaced.
    EXPECT_FALSE (document.getCurrentPattern()->getTracks().front()->getNoteEvent (2, 64).present);
}

TEST_F (WriterFixture, ATrackThatLeftTheModelIsNoTarget)
{
    auto target = writer.findTarget();
    ASSERT_TRUE (target.has_value());
    EXPECT_TRUE (writer.isInModel (*target));

    document.getCurrentPattern()->removeTrack (track->getUuid());
    EXPECT_FALSE (writer.isInModel (*target));
    EXPECT_FALSE (writer.findTarget().has_value());
}
}
