/*
 * Checks that a chord audition's notes end on the output where they began, whatever happens in
 * between: the selection changes, a new chord starts on another track, the audition is destroyed,
 * or its track or the whole song is replaced. Each fake output records the blocks it was sent. The
 * tests count note-ons against note-offs across all of those blocks.
 */
#include "chords/input/ChordAudition.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"
#include "support/NoteBalance.h"

#include <gtest/gtest.h>

namespace
{
// Sums note-ons and note-offs over every block the output received. The result is silent only when
// every note sent there was also ended.
NoteBalance balanceOf (const FakeMidiOutput& output)
{
    NoteBalance balance;
    for (auto& block : output.blocks)
        balance.add (block.buffer);
    return balance;
}

// Two tracks on their own outputs, the first one selected.
struct TwoTracks : ::testing::Test
{
    // Each track has its own fake output, so a note sent for the wrong track shows up on the other
    // output.
    TwoTracks()
    {
        pattern = document.getCurrentPattern();
        pattern->addNewTrack ("Second");
        first = pattern->getTracks()[0];
        second = pattern->getTracks()[1];
        first->setMidiOutput ("a", &outputA);
        second->setMidiOutput ("b", &outputB);
        pattern->selectTrack (first.get(), false, false);
    }

    TrevantDocument document;
    FakeMidiOutput outputA { "a" }, outputB { "b" };
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> first, second;
};

TEST_F (TwoTracks, TheReleaseStopsTheTrackThatSounded)
{
    ChordAudition audition (document);
    ASSERT_TRUE (audition.start ({ 60, 64, 67 }));
    EXPECT_EQ (balanceOf (outputA).noteOns, 3);

    pattern->selectTrack (second.get(), false, false);
    audition.stop();

    EXPECT_TRUE (balanceOf (outputA).isSilent()) << balanceOf (outputA).describe();
    EXPECT_TRUE (outputB.blocks.empty());
}

TEST_F (TwoTracks, ANewPressOnAnotherTrackReleasesTheFirst)
{
    ChordAudition audition (document);
    audition.start ({ 60, 64 });
    pattern->selectTrack (second.get(), false, false);
    audition.start ({ 62 });

    EXPECT_TRUE (balanceOf (outputA).isSilent());
    EXPECT_EQ (balanceOf (outputB).noteOns, 1);
    audition.stop();
    EXPECT_TRUE (balanceOf (outputB).isSilent());
}

TEST_F (TwoTracks, DestroyingTheAuditionReleases)
{
    {
        ChordAudition audition (document);
        audition.start ({ 48, 55 });
    }
    EXPECT_TRUE (balanceOf (outputA).isSilent());
    // Two notes were started, so exactly two note-offs: destroying the audition ends each note
    // once.
    EXPECT_EQ (balanceOf (outputA).noteOffs, 2);
}

TEST_F (TwoTracks, WithoutASelectedTrackNothingSounds)
{
    // With no last selected track, start reports false and stop has nothing to end.
    pattern->lastSelectedTrack = {};
    ChordAudition audition (document);
    EXPECT_FALSE (audition.start ({ 60 }));
    audition.stop();
    EXPECT_TRUE (outputA.blocks.empty());
    EXPECT_TRUE (outputB.blocks.empty());
}

TEST_F (TwoTracks, ATrackThatLeavesTheModelWhileHeldReleasesOnItsWayOut)
{
    ChordAudition audition (document);
    audition.start ({ 60, 64, 67 });
    const auto uuid = first->getUuid();
    // The test's own shared pointer is dropped first, so no reference it holds keeps the removed
    // track.
    first.reset();
    pattern->removeTrack (uuid);
    audition.stop();

    EXPECT_TRUE (balanceOf (outputA).isSilent()) << balanceOf (outputA).describe();
}

TEST_F (TwoTracks, ReplacingTheSongWhileHeldReleases)
{
    ChordAudition audition (document);
    audition.start ({ 60, 64, 67 });
    // Every pointer the fixture holds into the old song goes before the reset.
    first.reset();
    second.reset();
    pattern.reset();
    document.resetToNewSong();
    audition.stop();

    EXPECT_TRUE (balanceOf (outputA).isSilent()) << balanceOf (outputA).describe();
}
}
