#include "core/model/Pattern.h"
#include "editors/SongView.h"
#include "editors/TimeIndicator.h"
#include "editors/song/SongStructureView.h"
#include "editors/song/TimeIndicatorInSong.h"
#include "editors/EditorTestSupport.h"

using namespace EditorTest;

namespace
{
// The pattern cursor in a parent as wide as a main window, its clock in the test's hands.
class PatternCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (1000, 400);
        parent.addAndMakeVisible (cursor);
        cursor.setBounds (0, 134, 1, 256);
    }

    // Where the cursor shows the audible position p after one tick at the given time.
    void tickAt (double position, juce::int64 time)
    {
        document.audiblePosition.store (position);
        now = time;
        cursor.update();
    }

    TrevantDocument document;
    juce::int64 now = 1000;
    juce::Component parent;
    TimeIndicator cursor { document, [this] { return now; } };
};

TEST_F (PatternCursor, StandsOnThePianoRollsGrid)
{
    // Header 384, the roll from 385; beat 2 at 4 * 20 * 2 - 0.5 + 20 = 179.5 in the roll.
    tickAt (2.0, 1000);
    EXPECT_EQ (cursor.getX(), 384 + 1 + 179);
    EXPECT_TRUE (cursor.isVisible());
    EXPECT_EQ (cursor.getY(), 134);

    document.shrinkModCtrl = true;
    tickAt (2.0, 1041);
    EXPECT_EQ (cursor.getX(), 134 + 1 + 179);

    // Scrolled: hidden over the keyboard strip, at x below 19.5.
    document.horizontalScroll = 160.0f;
    tickAt (2.0, 1082);
    EXPECT_TRUE (cursor.isVisible());
    document.horizontalScroll = 160.5f;
    tickAt (2.0, 1123);
    EXPECT_FALSE (cursor.isVisible());
}

TEST_F (PatternCursor, StaysWhereThePositionHasItWhenTheLayoutMovesIt)
{
    // Shown and put at x 0 by a layout before its first tick: it stays hidden.
    cursor.setVisible (true);
    cursor.setBounds (0, 134, 1, 256);
    EXPECT_FALSE (cursor.isVisible());

    tickAt (2.0, 1000);
    ASSERT_TRUE (cursor.isVisible());
    cursor.setBounds (0, 134, 1, 300);
    EXPECT_EQ (cursor.getX(), 384 + 1 + 179);
    EXPECT_EQ (cursor.getHeight(), 300);
    EXPECT_TRUE (cursor.isVisible());
}

TEST_F (PatternCursor, WrapsIntoTheCurrentPattern)
{
    // The new song's pattern has 8 beats: 9.5 shows as 1.5.
    tickAt (9.5, 1000);
    EXPECT_EQ (cursor.getX(), 385 + (int) (4 * 20 * 1.5 - 0.5 + 20));
}

TEST_F (PatternCursor, KeepsTheLast100MsOfPositionsAndTellsAJumpBack)
{
    // x of position p: 80 p + 19.5.
    tickAt (6.0, 1000);                      // x 499.5
    EXPECT_FALSE (document.playCursorTrailWrapped);
    EXPECT_EQ (document.playCursorTrailMinX, 499.5);
    EXPECT_EQ (document.playCursorTrailMaxX, 499.5);

    tickAt (0.125, 1041);                    // x 29.5: back, as at a wrap or a seek
    EXPECT_TRUE (document.playCursorTrailWrapped);
    EXPECT_EQ (document.playCursorTrailMinX, 29.5);
    EXPECT_EQ (document.playCursorTrailMaxX, 499.5);

    tickAt (0.25, 1082);
    EXPECT_TRUE (document.playCursorTrailWrapped);

    tickAt (0.375, 1123);                    // the entry of 1000 is older than 100 ms: counted once more
    EXPECT_TRUE (document.playCursorTrailWrapped);

    tickAt (0.5, 1164);                      // gone now; 1041 counted a last time
    EXPECT_FALSE (document.playCursorTrailWrapped);
    EXPECT_EQ (document.playCursorTrailMinX, 29.5);
    EXPECT_EQ (document.playCursorTrailMaxX, 59.5);

    tickAt (0.625, 1205);
    EXPECT_EQ (document.playCursorTrailMinX, 39.5);
    EXPECT_LE (document.playCursorTrail.size(), 4u);
}

TEST_F (PatternCursor, HidesOutsideTheCurrentPatternAndClearsItsHistory)
{
    makeSong (document, { 8, 4 });
    document.patternMode.store (false);
    document.setCurrentPattern (document.getPatterns().front());

    tickAt (3.0, 1000);
    EXPECT_TRUE (cursor.isVisible());
    tickAt (0.0, 1041);
    EXPECT_TRUE (document.playCursorTrailWrapped);

    // The second instance plays another pattern.
    tickAt (9.0, 1082);
    EXPECT_FALSE (cursor.isVisible());
    EXPECT_TRUE (document.playCursorTrail.empty());
    EXPECT_FALSE (document.playCursorTrailWrapped);
    EXPECT_EQ (document.playCursorTrailMaxX - document.playCursorTrailMinX, 0.0);

    // Back in the current pattern's instance, after the song's end while it loops.
    tickAt (12.0 + 2.0, 1123);
    EXPECT_TRUE (cursor.isVisible());
    EXPECT_EQ (cursor.getX(), 385 + (int) (4 * 20 * 2.0 - 0.5 + 20));

    // A song without instances shows no cursor.
    document.getSong().clear();
    tickAt (1.0, 1164);
    EXPECT_FALSE (cursor.isVisible());
}

TEST (SongCursor, ShowsThePositionWrappedIntoALoopingSong)
{
    EXPECT_EQ (TimeIndicatorInSong::positionInSong (18.0, 16.0, true), 2.0);
    EXPECT_EQ (TimeIndicatorInSong::positionInSong (-2.0, 16.0, true), 14.0);
    EXPECT_EQ (TimeIndicatorInSong::positionInSong (18.0, 16.0, false), 18.0);
    // Every new song: no length, loop on.
    EXPECT_EQ (TimeIndicatorInSong::positionInSong (18.0, 0.0, true), 0.0);
    EXPECT_EQ (TimeIndicatorInSong::positionInSong (std::nan (""), 16.0, true), 0.0);
}

TEST (SongCursor, MovesOverTheStrip)
{
    TrevantDocument document;
    SongView view (document);
    view.setSize (880, 100);
    auto& strip = view.getStructureView();
    auto& cursor = strip.getSongCursor();

    document.audiblePosition.store (18.0);
    cursor.update();
    EXPECT_EQ (cursor.getX(), 10);   // a new song: length 0, loop on
    EXPECT_EQ (cursor.getHeight(), strip.getHeight());

    makeSong (document, { 8, 8 });
    cursor.update();
    EXPECT_EQ (cursor.getX(), 10 + 2 * 10);

    document.getSong().setLoop (false);
    cursor.update();
    EXPECT_EQ (cursor.getX(), 10 + 18 * 10);
    EXPECT_TRUE (cursor.isVisible());
}
}
