// The two windows as the main component builds and shows them, driven through the main window's peer.

#include "chords/ChordInputWindow.h"
#include "chords/GeneratorComponent.h"
#include "chords/GeneratorWindow.h"
#include "chords/input/ChordInputView.h"
#include "chords/input/GuitarChordView.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "ChordTestSupport.h"
#include "support/FirstRefresh.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct MainWindows : ::testing::Test, SelectedTrack
{
    MainWindows()
    {
        main = std::make_unique<TrevantMainComponent> (&document);
        main->setSize (1000, 700);
    }

    ~MainWindows() override { main.reset(); }

    juce::Point<float> inMain (juce::Component& child) { return pointIn (*main, child); }
    NoteBalance balance() { return heard(); }

    std::unique_ptr<TrevantMainComponent> main;
};

TEST_F (MainWindows, ChordWindowWritesIntoTheSelectedTrack)
{
    TestWindow window (*main);
    auto& chordWindow = main->getChordWindow();
    EXPECT_FALSE (chordWindow.isVisible());

    main->showChordWindow();
    ASSERT_TRUE (chordWindow.isVisible());
    EXPECT_EQ (chordWindow.getName(), "Chord");
    auto& panel = chordWindow.getChordInputView();

    window.press (inMain (panel.getPutChordButton()));
    EXPECT_FALSE (balance().isSilent());
    window.release (inMain (panel.getPutChordButton()));
    TestWindow::pump (50);

    EXPECT_TRUE (currentTrack().getNoteEvent (0, 64).present);
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.25);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // Held, then the window closes: released.
    window.press (inMain (panel.getListenButton()));
    chordWindow.closeButtonPressed();
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
    window.release ({ 5.0f, 5.0f });
}

TEST_F (MainWindows, ArpeggiatorWindowPutsASequence)
{
    TestWindow window (*main);
    auto& arpeggiator = main->getGeneratorWindow();
    EXPECT_EQ (arpeggiator.getName(), "Arpeggiator");
    EXPECT_TRUE (arpeggiator.isAlwaysOnTop());

    arpeggiator.setTopLeftPosition (20, 20);
    arpeggiator.setVisible (true);
    auto& panel = arpeggiator.getGeneratorComponent();
    EXPECT_EQ (panel.getWidth(), 220);
    EXPECT_EQ (panel.getHeight(), 420);

    window.click (inMain (panel.getPutSequenceButton().mainButton));
    int written = 0;
    for (int step = 0; step < currentTrack().getNumSteps(); ++step)
        written += currentTrack().getStepNotes (step).size();
    EXPECT_EQ (written, currentTrack().getNumSteps()) << "preset 0: the centre row on every step";
    EXPECT_TRUE (currentTrack().getNoteEvent (0, 63).present);
    EXPECT_EQ (document.getActionManager().getNumActions(), 1);

    arpeggiator.closeButtonPressed();
    EXPECT_FALSE (arpeggiator.isVisible());
}

// Pictures of both windows in the main window and of the chord panel with each editor, written
// when TOLVANE_PICTURES names a folder, to look at by eye.
TEST_F (MainWindows, PicturesForALookByEye)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TOLVANE_PICTURES", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "TOLVANE_PICTURES is not set";

    const auto save = [&] (juce::Component& component, const juce::String& name)
    {
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (TestWindow::snapshot (component), out);
    };

    main->setSize (1400, 900);
    TestWindow window (*main);
    main->showChordWindow();
    auto& chordWindow = main->getChordWindow();
    auto& panel = chordWindow.getChordInputView();
    TestWindow::pump (100);
    save (*main, "chord-window-in-main");
    save (chordWindow, "chord-window");

    panel.switchChordView (2);
    TestWindow::pump (100);
    save (chordWindow, "chord-window-guitar");

    // "E" has the most suffixes: nine rows above the positions.
    auto& guitar = dynamic_cast<GuitarChordView&> (panel.getChordView());
    window.click (inMain (guitar.getRootButton (4)));
    TestWindow::pump (100);
    save (chordWindow, "chord-window-guitar-e");

    auto& arpeggiator = main->getGeneratorWindow();
    arpeggiator.setTopLeftPosition (900, 40);
    arpeggiator.setVisible (true);
    TestWindow::pump (100);
    save (arpeggiator, "arpeggiator-window");
    save (*main, "both-windows-in-main");
}

// A chord or a generated run written far from the rows in view is brought into sight; written
// where the rows already show it, the roll stays where it is.
TEST_F (MainWindows, PutChordAndPutSequenceBringTheWrittenNotesIntoView)
{
    // Low notes only, so the rows centre far below the chord; rows tall enough for a chord.
    for (int step : { 4, 8, 12 })
        track->setNote (step, 36, NoteData { 0.5f, 120 }, false);
    track->trackHeight = 300;

    TestWindow window (*main);
    TestWindow::pump (100);
    waitForRows (*main);
    auto& roll = main->getPatternView().getTrackPanel (0)->getPianoRoll();

    const auto inView = [&roll] (int noteNo)
    {
        const int row = roll.noteNumberToRow (noteNo);
        return row >= 0 && roll.getRowTop (row) >= 0.0f && roll.getRowTop (row) + roll.getRowHeight() <= (float) roll.getHeight();
    };
    ASSERT_TRUE (inView (36));

    main->showChordWindow();
    auto& panel = main->getChordWindow().getChordInputView();
    const auto putChord = [&]
    {
        window.press (inMain (panel.getPutChordButton()));
        window.release (inMain (panel.getPutChordButton()));
        TestWindow::pump (50);
    };

    putChord();
    const auto chord = notesAt (0);
    ASSERT_FALSE (chord.empty());
    for (int noteNo : chord)
        EXPECT_TRUE (inView (noteNo)) << noteNo;

    // The next chord, in view already: the rows stay.
    const float scroll = roll.getVerticalScroll();
    putChord();
    EXPECT_EQ (notesAt (1), chord);
    EXPECT_EQ (roll.getVerticalScroll(), scroll);
    main->getChordWindow().closeButtonPressed();

    // The arpeggiator's run, with the rows scrolled to the bottom.
    roll.setVerticalScroll (roll.getMaxVerticalScroll());
    ASSERT_FALSE (inView (63));
    auto& arpeggiator = main->getGeneratorWindow();
    arpeggiator.setTopLeftPosition (20, 20);
    arpeggiator.setVisible (true);
    window.click (inMain (arpeggiator.getGeneratorComponent().getPutSequenceButton().mainButton));
    TestWindow::pump (50);

    ASSERT_TRUE (currentTrack().getNoteEvent (0, 63).present);
    EXPECT_TRUE (inView (63));
}

// The rows scroll sideways to what was written: the roll shows beats 9.5 to about 13, the play
// cursor stands at 2.25, and a chord or a run written there comes into view; written where the
// roll shows it already, the rows stay.
TEST_F (MainWindows, PutChordAndPutSequenceScrollTheRowsSidewaysToTheWrittenNotes)
{
    pattern->setNumBeats (16);
    TestWindow window (*main);
    TestWindow::pump (100);
    waitForRows (*main);
    auto& roll = main->getPatternView().getTrackPanel (0)->getPianoRoll();
    auto& bar = main->getScrollBar();

    // A step is in view when its whole cell lies between the keyboard strip and the corner column.
    const auto stepInView = [&] (int step)
    {
        const float left = (float) step * roll.getStepWidth() - document.horizontalScroll - 0.5f + 20.0f;
        return left >= 20.0f && left + roll.getStepWidth() <= (float) (roll.getWidth() - 20);
    };
    const auto showFromBeat = [&] (double beat)
    {
        bar.setCurrentRangeStart (4.0 * document.zoom * beat, juce::sendNotificationSync);
        TestWindow::pump (30);
    };
    // Stopped there: what is heard, no seek waiting.
    const auto playCursorAt = [&] (double beat)
    {
        document.resetRequested.store (false);
        document.audiblePosition.store (beat);
        TestWindow::pump (30);
    };

    main->showChordWindow();
    auto& chordWindow = main->getChordWindow();
    auto& panel = chordWindow.getChordInputView();
    const auto putChord = [&]
    {
        window.press (inMain (panel.getPutChordButton()));
        window.release (inMain (panel.getPutChordButton()));
        TestWindow::pump (50);
    };

    showFromBeat (9.5);
    ASSERT_FALSE (stepInView (9));
    ASSERT_TRUE (stepInView (40));
    playCursorAt (2.25);
    putChord();
    ASSERT_FALSE (notesAt (9).empty());
    EXPECT_TRUE (stepInView (9)) << "the chord at beat 2.25 was written out of view";

    // The next chord, in view already: the rows stay.
    const auto scroll = bar.getCurrentRangeStart();
    putChord();
    ASSERT_FALSE (notesAt (10).empty());
    EXPECT_EQ (bar.getCurrentRangeStart(), scroll);
    chordWindow.closeButtonPressed();

    // The arpeggiator's run of two beats from the play head: all of it comes into view.
    auto& generator = *document.arpeggiatorGenerator;
    generator.insertPosition = 2;
    generator.durationBeats = 2;
    auto& arpeggiator = main->getGeneratorWindow();
    arpeggiator.setTopLeftPosition (20, 20);
    arpeggiator.setVisible (true);
    TestWindow::pump (30);

    showFromBeat (9.5);
    playCursorAt (2.25);
    window.click (inMain (arpeggiator.getGeneratorComponent().getPutSequenceButton().mainButton));
    TestWindow::pump (50);
    ASSERT_TRUE (currentTrack().getNoteEvent (9, 63).present);
    ASSERT_TRUE (currentTrack().getNoteEvent (16, 63).present);
    for (int step = 9; step <= 16; ++step)
        EXPECT_TRUE (stepInView (step)) << step;

    arpeggiator.closeButtonPressed();
}
}
