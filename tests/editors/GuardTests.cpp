// The editors with a pattern that has no tracks and a song that has no length.

#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/TimeIndicator.h"
#include "editors/song/SongStructureView.h"
#include "editors/EditorTestSupport.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

TEST (EditorGuards, APatternWithoutTracks)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->removeTrack (pattern->getTracks().front()->getUuid());
    document.getActionManager().clear();

    TrevantMainComponent main (&document);
    main.setSize (1000, 700);
    TestWindow window (main);
    pump (50);
    EXPECT_EQ (main.getPatternView().getNumTrackPanels(), 0);

    // The cursor still follows the pattern's beats.
    document.audiblePosition.store (2.0);
    main.getTimeIndicator().update();
    EXPECT_TRUE (main.getTimeIndicator().isVisible());

    // Commands on the selection find nothing to do; the length and a new track still work.
    auto& bar = main.getPatternUpperBar();
    expectNoUndoStep (document, [&]
    {
        bar.removeSelectedTracks();
        bar.duplicateSelectedTracks();
        bar.separateBySelection();
        bar.separateByPitch();
    });
    expectOneUndoStep (document, [&] { bar.setPatternLength (16); });
    expectOneUndoStep (document, [&] { bar.addTrack(); EXPECT_EQ (main.getPatternView().getNumTrackPanels(), 1); });
}

TEST (EditorGuards, ASongWithoutLengthLoopingFromTheStart)
{
    TrevantDocument document;
    document.patternMode.store (false);
    ASSERT_TRUE (document.getSong().loop);
    ASSERT_EQ (document.getSong().getTotalLength(), 0.0);

    SongView view (document);
    view.setSize (880, 100);
    TestWindow window (view);

    for (double position : { 0.0, 7.5, 1.0e9, -3.0 })
    {
        document.audiblePosition.store (position);
        view.getStructureView().getSongCursor().update();
        EXPECT_EQ (view.getStructureView().getSongCursor().getX(), 10);
    }

    // Drags, clicks and keys change nothing.
    auto& strip = view.getStructureView();
    expectNoUndoStep (document, [&]
    {
        window.press ({ 100, 60 });
        window.drag ({ 300, 60 });
        window.release ({ 300, 60 });
        strip.deleteSelectedInstances();
        strip.duplicateSelectedInstances();
    });
    EXPECT_FALSE (strip.getInsertIndicator().isVisible());
}
