/*
 * Tests the piano roll's view state without showing a window: how StepGeometry maps steps to
 * pixels under zoom and scroll, how NoteClipboard copies, places and pastes notes, how CursorTrail
 * notices the play cursor wrapping and forgets old positions, and how rolls join and leave the
 * document's repaint list. Each test builds its own document, so no state passes from one test to
 * the next.
 */
#include "RollTestSupport.h"

#include "editors/pianoroll/CursorTrail.h"
#include "editors/pianoroll/NoteClipboard.h"

using namespace RollTest;

TEST (EditorViewState, GeometryFollowsZoomAndScroll)
{
    TrevantDocument document;
    // A subdivision of 4 and 32 steps: with the default zoom a beat is 80 px wide and starts 19.5
    // px in, so a step is 80 / 4 = 20 px and step 4 lands at 19.5 + 4 * 20 = 99.5.
    const StepGeometry geometry (document, 4, 32);

    EXPECT_FLOAT_EQ (document.convertPosition (0.0f, false), 19.5f);
    EXPECT_FLOAT_EQ (document.convertPosition (1.0f, false), 99.5f);
    EXPECT_FLOAT_EQ (document.convertPosition (99.5f, true), 1.0f);
    EXPECT_FLOAT_EQ (geometry.stepToX (4), 99.5f);
    EXPECT_FLOAT_EQ (geometry.getStepWidth(), 20.0f);
    // 109.5 px is 10 px past step 4's 99.5, half of a 20 px step: 4.5.
    EXPECT_NEAR (geometry.xToStep (109.5f), 4.5, 1.0e-6);

    document.horizontalScroll = 35.5f;
    // Scroll moves steps left by its amount: 19.5 + 8 * 20 - 35.5 = 144.
    EXPECT_FLOAT_EQ (StepGeometry (document, 4, 32).stepToX (8), 144.0f);

    int first = -1, last = -1;
    document.horizontalScroll = 0.0f;
    ASSERT_TRUE (StepGeometry (document, 4, 32).getVisibleSteps (0, 400, first, last));
    EXPECT_EQ (first, 0);
    EXPECT_EQ (last, 20);
    // With no steps, or no subdivision, nothing is visible and the call reports false.
    EXPECT_FALSE (StepGeometry (document, 4, 0).getVisibleSteps (0, 400, first, last));
    EXPECT_FALSE (StepGeometry (document, 0, 0).hasSteps());
}

TEST (EditorViewState, CopyKeepsStepsAndOrder)
{
    TrevantDocument document;
    auto track = document.getCurrentPattern()->getTracks().front();
    track->clearSteps (0, -1);
    track->setNote (14, 64, note (0.5f, 120, true), false);
    track->setNote (12, 67, note (0.25f, 240, true), false);
    track->setNote (12, 60, note (0.75f, 120, true), false);
    track->setNote (13, 50, note(), false);

    // Only the three notes made selected are copied; the clipboard holds them ordered by step,
    // then by note number within a step.
    NoteClipboard::copySelection (document, *track);

    ASSERT_EQ (document.noteClipboard.size(), 3u);
    EXPECT_EQ (document.noteClipboard[0].step, 12);
    EXPECT_EQ (document.noteClipboard[0].noteNo, 60);
    EXPECT_EQ (document.noteClipboard[1].noteNo, 67);
    EXPECT_EQ (document.noteClipboard[1].data.durationTick, 240);
    EXPECT_EQ (document.noteClipboard[2].step, 14);

    track->clearNoteSelection();
    // Copying with nothing selected empties the clipboard rather than keeping the last copy.
    NoteClipboard::copySelection (document, *track);
    EXPECT_TRUE (document.noteClipboard.empty());
}

TEST (EditorViewState, PasteBaseRoundsHalvesAwayFromZeroAndWraps)
{
    TrevantDocument document;
    auto track = document.getCurrentPattern()->getTracks().front();   // 32 steps, 4 per beat

    // Beats times 4 steps per beat, rounded and wrapped into 32 steps: 7.9 beats is 31.6 steps,
    // rounding to 32, which wraps to 0. A NaN position gives -1.
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, 2.0), 8);
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, 7.9), 0);
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, 0.125), 1);      // 0.5 step rounds up
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, 0.375), 2);      // 1.5 steps: 2
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, -0.125), 31);    // -0.5 step: -1 wraps
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, 1.0e12), 0);
    EXPECT_EQ (NoteClipboard::getPasteBaseStep (*track, std::nan ("")), -1);
}

TEST (EditorViewState, PasteMapsByStepIndexIntoAnyTrack)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (2);                              // 8 steps
    auto track = pattern->getTracks().front();
    track->clearSteps (0, -1);

    // The entries keep their distance from the first entry: steps 20 and 30 paste 0 and 10 steps
    // after the base.
    const std::vector<CopiedNote> entries { { 20, 60, note (0.5f, 120, true) }, { 30, 62, note (0.5f, 120, true) } };
    ASSERT_TRUE (NoteClipboard::pasteAt (*track, entries, 3));
    EXPECT_TRUE (track->getNoteEvent (3, 60).present);              // (3 + 0) mod 8
    EXPECT_TRUE (track->getNoteEvent ((3 + 10) % 8, 62).present);   // (3 + 10) mod 8
    EXPECT_TRUE (track->getNoteEvent (3, 60).selected);
    EXPECT_GT (track->getScheduleSize(), 0);

    // Empty entries or a negative base paste nothing and report false.
    EXPECT_FALSE (NoteClipboard::pasteAt (*track, {}, 3));
    EXPECT_FALSE (NoteClipboard::pasteAt (*track, entries, -1));
}

TEST (EditorViewState, CursorTrailWrapsAndAgesOut)
{
    TrevantDocument document;
    const juce::int64 t = 1000000;

    CursorTrail::update (document, 600.0, t);
    EXPECT_FALSE (document.playCursorTrailWrapped);
    // The x went back from 600 to 40 within 41 ms, so the trail counts as wrapped and spans both.
    CursorTrail::update (document, 40.0, t + 41);
    EXPECT_TRUE (document.playCursorTrailWrapped);
    EXPECT_DOUBLE_EQ (document.playCursorTrailMinX, 40.0);
    EXPECT_DOUBLE_EQ (document.playCursorTrailMaxX, 600.0);

    // The entry at 600 is counted once more after 100 ms, then it is gone.
    CursorTrail::update (document, 48.0, t + 102);
    EXPECT_TRUE (document.playCursorTrailWrapped);
    CursorTrail::update (document, 56.0, t + 143);
    // By t + 143 the entry at 600 is gone: the trail spans 40 to 56 and no longer wraps.
    EXPECT_FALSE (document.playCursorTrailWrapped);
    EXPECT_DOUBLE_EQ (document.playCursorTrailMinX, 40.0);
    EXPECT_DOUBLE_EQ (document.playCursorTrailMaxX, 56.0);
    EXPECT_EQ (CursorTrail::getSpan (document, 30), juce::Rectangle<int> (40, 0, 16, 30));
    // The third argument moves the span right by that many pixels; its width stays 16.
    EXPECT_EQ (CursorTrail::getSpan (document, 30, 1), juce::Rectangle<int> (41, 0, 16, 30));

    // Five updates 41 ms apart at one x age out the older entries: the span is empty and few
    // entries remain.
    for (int i = 0; i < 5; ++i)
        CursorTrail::update (document, 56.0, t + 300 + i * 41);
    EXPECT_TRUE (CursorTrail::getSpan (document, 30).isEmpty());
    EXPECT_LE (document.playCursorTrail.size(), 3u);
}

TEST (EditorViewState, ViewsJoinAndLeaveTheRepaintLists)
{
    RollHarness h;
    EXPECT_EQ (h.document.pianoRollsToRepaint.size(), 1);
    EXPECT_TRUE (h.document.pianoRollsToRepaint.contains (h.roll.get()));

    // The window goes before the roll it holds; once both are gone the roll has left the list.
    h.window.reset();
    h.roll.reset();
    EXPECT_TRUE (h.document.pianoRollsToRepaint.isEmpty());
}
