/*
 * Drives the chord input panel and its window through simulated mouse presses. It checks the
 * layout, the rows the chord generator derives from the chord shown, and what the Listen, step,
 * Put Chord and Put Sequence buttons sound and write. It also checks that nothing is left sounding
 * when the track, song, editor or window goes while a button is held. Writes are read back as
 * notes per step and counted as undo steps. What sounds is read as a note balance of the selected
 * track's output. A second fixture hosts the panel in its window inside a plain component.
 */
#include "chords/ChordInputWindow.h"
#include "chords/GeneratorComponent.h"
#include "chords/TimingPatternGenerator.h"
#include "chords/input/ChordInputView.h"
#include "chords/input/DefaultChordView.h"
#include "chords/input/GuitarChordView.h"
#include "ChordTestSupport.h"
#include "core/Globals.h"
#include "core/model/TrackActions.h"
#include "support/TestWindow.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct ChordPanel : ::testing::Test, SelectedTrack
{
    // The play position starts at beat 0, so a put made while stopped lands on step 0.
    ChordPanel() { document.audiblePosition.store (0.0); }

    juce::Point<float> centreOf (juce::Component& child) { return pointIn (panel, child); }
    void click (TestWindow& window, juce::Component& child) { window.click (centreOf (child)); }
    NoteBalance balance() { return heard(); }

    ChordInputView panel { document };
};

TEST_F (ChordPanel, SizesFollowTheChordEditor)
{
    // The four 74-wide buttons sit at x 2, 76, 150 and 224 and end at 298, where the 220-wide
    // generator column starts. 298 + 220 + a 2-pixel margin = 520.
    EXPECT_EQ (panel.getWidth(), 520);
    EXPECT_EQ (panel.getHeight(), 450);
    EXPECT_EQ (panel.getViewSelector().getText(), "Default");

    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &panel.getGeneratorComponent(), { 298, 2, 220, 446 } },
        { &panel.getViewSelector(), { 2, 2, 296, 30 } },
        { &panel.getChordView(), { 2, 32, 296, 349 } },
        { &panel.getListenButton(), { 2, 408, 74, 40 } },
        { &panel.getPreviousStepButton(), { 76, 408, 74, 40 } },
        { &panel.getNextStepButton(), { 150, 408, 74, 40 } },
        { &panel.getPutChordButton(), { 224, 408, 74, 40 } },
    };
    for (auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // The Guitar editor (id 2) is 31 pixels taller, 349 to 380, and the panel grows from 450 to
    // 460 with it.
    panel.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_NE (dynamic_cast<GuitarChordView*> (&panel.getChordView()), nullptr);
    EXPECT_EQ (panel.getHeight(), 460);
    EXPECT_EQ (panel.getChordView().getBounds(), juce::Rectangle<int> (2, 32, 296, 380));

    // Back to "Default": a new editor from its defaults.
    panel.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (panel.getHeight(), 450);
    EXPECT_EQ (panel.getChordView().getChord().getNotes(), (std::vector<int> { 60, 64, 67 }));

    // Switched without the selector, the selector still names the editor shown.
    panel.switchChordView (2);
    EXPECT_EQ (panel.getViewSelector().getText(), "Guitar");
    panel.switchChordView (1);
    EXPECT_EQ (panel.getViewSelector().getText(), "Default");

    EXPECT_EQ (panel.getListenButton().getTooltip(), "Listen");
    EXPECT_EQ (panel.getPreviousStepButton().getTooltip(), "Previous step");
    EXPECT_EQ (panel.getNextStepButton().getTooltip(), "Next step");
    EXPECT_EQ (panel.getPutChordButton().getTooltip(), "Put chord");
}

TEST_F (ChordPanel, RowNotesContinueTheChordSortedAndOnce)
{
    auto& generator = *document.chordGenerator;
    // The default C major chord (60 64 67) fills rows 7 to 9 and repeats by octaves below and
    // above, sixteen rows in all. The centre note is row 8, 64.
    EXPECT_EQ (generator.fetchRowNotes(),
               (std::vector<int> { 31, 36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 88, 91 }));
    EXPECT_EQ (generator.fetchCentreNote(), 64);

    // A fingering out of order and with repeats: A sus2 position 4 is 45 59 64 59 64.
    panel.switchChordView (2);
    auto& guitar = dynamic_cast<GuitarChordView&> (panel.getChordView());
    dynamic_cast<GuitarChord&> (guitar.getChord()).notes = { 45, 59, 64, 59, 64 };
    const auto rows = generator.fetchRowNotes();
    ASSERT_EQ (rows.size(), 16u);
    // Repeated notes go and the rest are sorted into rows 7 to 9. Moving 45 up one octave gives
    // 57, which is below 64, so row 10 is 45 two octaves up: 69.
    EXPECT_EQ (rows[7], 45);
    EXPECT_EQ (rows[8], 59);
    EXPECT_EQ (rows[9], 64);
    EXPECT_EQ (rows[10], 45 + 24);
    EXPECT_TRUE (std::is_sorted (rows.begin(), rows.end()));
    EXPECT_EQ (generator.fetchCentreNote(), 59);

    // Without a selected track there are no rows and the centre note is 0.
    pattern->lastSelectedTrack = {};
    EXPECT_TRUE (generator.fetchRowNotes().empty());
    EXPECT_EQ (generator.fetchCentreNote(), 0);
}

TEST_F (ChordPanel, ListenSoundsWhileHeldOnTheTrackThatWasPressed)
{
    pattern->addNewTrack ("Other");
    auto other = pattern->getTracks()[1];
    FakeMidiOutput otherOutput { "other" };
    other->setMidiOutput ("other", &otherOutput);

    TestWindow window (panel);
    // The default chord sounds its three notes while Listen is held. Moving the selection before
    // the release must still end them on the first track's output and send nothing to the other
    // output.
    window.press (centreOf (panel.getListenButton()));
    EXPECT_EQ (balance().noteOns, 3);

    pattern->selectTrack (other.get(), false, false);
    window.release (centreOf (panel.getListenButton()));
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
    EXPECT_TRUE (otherOutput.blocks.empty());
}

TEST_F (ChordPanel, PutChordWhileStoppedFillsConsecutiveStepsOneUndoStepEach)
{
    TestWindow window (panel);
    const int before = undoSteps();

    // While stopped, each click writes the chord at the current step and seeks one step (a quarter
    // beat) on. Two clicks fill steps 0 and 1 and leave the start at 0.5; each note is 120 ticks
    // long.
    click (window, panel.getPutChordButton());
    TestWindow::pump (50);
    click (window, panel.getPutChordButton());
    TestWindow::pump (50);

    EXPECT_EQ (notesAt (0), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (notesAt (1), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (currentTrack().getNoteEvent (1, 64).durationTick, 120);
    EXPECT_FLOAT_EQ (currentTrack().getNoteEvent (1, 64).velocity, document.defaultVelocity);
    EXPECT_EQ (undoSteps(), before + 2);
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.5) << "two steps on";
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // The same chord at a step that holds it already: nothing to record.
    document.requestSeek (0.0);
    click (window, panel.getPutChordButton());
    TestWindow::pump (50);
    EXPECT_EQ (undoSteps(), before + 2);

    // One undo takes back only the second put: step 1 empties and step 0 keeps its chord.
    document.getActionManager().undo();
    EXPECT_EQ (notesAt (0), (std::vector<int> { 60, 64, 67 }));
    EXPECT_TRUE (notesAt (1).empty());
}

TEST_F (ChordPanel, StepButtonsWrapAroundTheTrack)
{
    TestWindow window (panel);
    // The track has 32 steps, so one step back from 0 wraps to the last step, 31 / 4 = 7.75 beats,
    // as a requested reset.
    click (window, panel.getPreviousStepButton());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 31.0 / 4.0);
    EXPECT_TRUE (document.resetRequested.load());

    // The audible position is still 0, yet Next goes from the pending 7.75 to 8.0, which wraps to
    // 0.
    click (window, panel.getNextStepButton());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.0) << "the pending seek counts as the position";
    click (window, panel.getNextStepButton());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.25);

    // With no selected track, the step buttons leave the start where it is.
    pattern->lastSelectedTrack = {};
    click (window, panel.getNextStepButton());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.25);
}

TEST_F (ChordPanel, PutChordWhilePlayingWritesAtTheReleaseWithTheHeldLength)
{
    TestWindow window (panel);
    document.playing.store (runningOnOwnClock);
    const int before = undoSteps();

    document.audiblePosition.store (1.0);
    // While playing, the press only sounds the chord. The release writes it at the press's
    // position, beat 1 = step 4, with the held length 1.5 − 1.0 = 0.5 beats stored as 480 ticks,
    // so a beat is 960 ticks.
    window.press (centreOf (panel.getPutChordButton()));
    EXPECT_TRUE (notesAt (4).empty()) << "nothing written at the press";
    EXPECT_EQ (balance().noteOns, 3);
    document.audiblePosition.store (1.5);
    window.release (centreOf (panel.getPutChordButton()));

    EXPECT_EQ (notesAt (4), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (currentTrack().getNoteEvent (4, 60).durationTick, 480);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_TRUE (balance().isSilent());

    // A release at the press's position writes nothing; a hold is capped at 128 beats.
    document.audiblePosition.store (3.0);
    window.press (centreOf (panel.getPutChordButton()));
    window.release (centreOf (panel.getPutChordButton()));
    EXPECT_TRUE (notesAt (12).empty());

    document.audiblePosition.store (2.0);
    window.press (centreOf (panel.getPutChordButton()));
    document.audiblePosition.store (2.0 + 500.0);
    window.release (centreOf (panel.getPutChordButton()));
    // The 500-beat hold is capped at 128 beats: 128 × 960 = 122880 ticks, written at step 8 (beat
    // 2).
    EXPECT_EQ (currentTrack().getNoteEvent (8, 67).durationTick, 122880);
    EXPECT_EQ (undoSteps(), before + 2);
}

TEST_F (ChordPanel, OnlyAPressWhilePlayingWritesAtTheRelease)
{
    TestWindow window (panel);
    // A press made while playing writes nothing if the transport stopped before the release. A
    // press made while stopped writes at once (120 ticks at step 8), and its release while playing
    // adds nothing.
    const int before = undoSteps();

    // Pressed while playing, released after the stop: nothing.
    document.playing.store (runningOnOwnClock);
    document.audiblePosition.store (1.0);
    window.press (centreOf (panel.getPutChordButton()));
    document.playing.store (stopped);
    document.audiblePosition.store (1.5);
    window.release (centreOf (panel.getPutChordButton()));
    EXPECT_EQ (undoSteps(), before);

    // Pressed while stopped (written at once), released while playing: nothing more.
    document.audiblePosition.store (2.0);
    window.press (centreOf (panel.getPutChordButton()));
    document.playing.store (runningOnOwnClock);
    document.audiblePosition.store (3.0);
    window.release (centreOf (panel.getPutChordButton()));
    TestWindow::pump (50);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (notesAt (8), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (currentTrack().getNoteEvent (8, 60).durationTick, 120);
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (ChordPanel, SongModeWritesInTheCurrentPatternsInstance)
{
    // A 3-beat pattern, then the current one from beat 3.
    auto first = document.getCurrentPattern();
    auto* opening = document.addNewPattern();
    opening->setNumBeats (3);
    document.setCurrentPattern (first);
    auto& song = document.getSong();
    song.insertInstance (0, document.findPatternSharedByUuid (opening->getUuid()));
    song.insertInstance (1, first);
    document.patternMode.store (false);
    TestWindow window (panel);

    // The current pattern's instance starts at song beat 3, after the 3-beat opening. Song beat 4
    // is therefore its beat 1, step 4, and the seek after the put goes to 3 + 1.25.
    document.audiblePosition.store (4.0);
    click (window, panel.getPutChordButton());
    TestWindow::pump (50);
    EXPECT_EQ (notesAt (4), (std::vector<int> { 60, 64, 67 }));
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 3.0 + 5.0 / 4.0) << "the seek adds the instance's start";

    // The audible position is still 4.0, yet this put lands on step 5: the pending seek to song
    // beat 4.25 is the position it uses.
    click (window, panel.getPutChordButton());
    TestWindow::pump (50);
    EXPECT_EQ (notesAt (5), (std::vector<int> { 60, 64, 67 }));

    // Put Sequence at the play head, one beat, into the same instance.
    auto& generator = *document.chordGenerator;
    generator.insertPosition = 2;
    generator.durationBeats = 1;
    generator.clearBeforeInsertion = true;
    // Song beat 5 is beat 2 of the instance, step 8. One beat fills steps 8 to 11, and the seek
    // then lands just after them: instance beat 3, song beat 6.
    document.requestSeek (3.0 + 2.0);
    click (window, panel.getGeneratorComponent().getPutSequenceButton().mainButton);
    for (int step = 8; step < 12; ++step)
        EXPECT_EQ (notesAt (step), (std::vector<int> { 64 })) << step;
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 3.0 + 3.0);
}

TEST_F (ChordPanel, PutSequenceIsOneUndoStepOnlyWhenItChangesTheTrack)
{
    TestWindow window (panel);
    auto& generator = *document.chordGenerator;
    generator.arpeggioPattern = generator.arpeggioPresets[2];   // rows 7 8 9 rising
    const int before = undoSteps();

    // The rising preset puts 60, 64 and 67 on steps 0 to 2, each one step (240 ticks) long. Its
    // slots repeat, so step 31 is slot 15.
    click (window, panel.getGeneratorComponent().getPutSequenceButton().mainButton);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (notesAt (0), (std::vector<int> { 60 }));
    EXPECT_EQ (notesAt (1), (std::vector<int> { 64 }));
    EXPECT_EQ (notesAt (2), (std::vector<int> { 67 }));
    EXPECT_EQ (notesAt (31), (std::vector<int> { 60 })) << "slot 15 plays row 7";
    EXPECT_EQ (currentTrack().getNoteEvent (2, 67).durationTick, 240);

    click (window, panel.getGeneratorComponent().getPutSequenceButton().mainButton);
    EXPECT_EQ (undoSteps(), before + 1) << "the same sequence again changes nothing";

    // The single undo takes the whole sequence back.
    document.getActionManager().undo();
    EXPECT_TRUE (notesAt (0).empty());
}

TEST_F (ChordPanel, ChordChangesRepaintTheGeneratorRows)
{
    TestWindow window (panel);
    auto& view = dynamic_cast<DefaultChordView&> (panel.getChordView());
    // Root button 3 makes the chord D major, whose middle note 66 is row 8. The click itself
    // leaves nothing sounding.
    window.click (centreOf (view.getRootButton (3)));
    EXPECT_EQ (document.chordGenerator->fetchRowNotes()[8], 66) << "D major's middle note";
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (ChordPanel, TheEmbeddedGeneratorRepaintsWhenTheSelectionOrThePatternChanges)
{
    // Counts the repaints asked of the generator column (a cached image hears each one).
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}
        int count = 0;
    };

    // Once set, the generator component owns the counter; setting null at the end deletes it.
    auto* counter = new RepaintCounter();
    auto& generator = panel.getGeneratorComponent();
    generator.setCachedComponentImage (counter);

    // Clearing the selection, choosing the track again and switching to a new pattern must each
    // ask for at least one repaint.
    pattern->selectTrack (nullptr, false, false);
    EXPECT_GE (counter->count, 1);

    counter->count = 0;
    pattern->selectTrack (track.get(), false, false);
    EXPECT_GE (counter->count, 1);

    counter->count = 0;
    auto* other = document.addNewPattern();
    document.setCurrentPattern (document.findPatternSharedByUuid (other->getUuid()));
    EXPECT_GE (counter->count, 1);

    generator.setCachedComponentImage (nullptr);
}

TEST_F (ChordPanel, SwitchingTheEditorWhileHeldReleases)
{
    TestWindow window (panel);
    auto& view = dynamic_cast<DefaultChordView&> (panel.getChordView());
    // A held root button sounds its chord. Switching to the Guitar editor must end it, and the
    // later release elsewhere adds nothing.
    window.press (centreOf (view.getRootButton (3)));
    EXPECT_FALSE (balance().isSilent());

    panel.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
    window.release ({ 10.0f, 100.0f });
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (ChordPanel, TheGeneratorsHooksGoWithThePanel)
{
    auto& generator = *document.chordGenerator;
    {
        // While the second panel exists the generator has sixteen rows. Once that panel is
        // destroyed the generator has none, and its centre note is −1 rather than the 0 it reports
        // when there is no track.
        ChordInputView second (document);
        EXPECT_EQ (generator.fetchRowNotes().size(), 16u);
    }
    EXPECT_TRUE (generator.fetchRowNotes().empty());
    EXPECT_EQ (generator.fetchCentreNote(), -1);
}
}

namespace
{
// The chord window inside a main-window stand-in.
struct ChordWindowFixture : ChordPanel
{
    ChordWindowFixture()
    {
        // A 900 by 700 host stands in for the main window; the chord window is added hidden,
        // centred in it, then shown.
        host.setSize (900, 700);
        host.addChildComponent (window);
        window.setCentrePosition (450, 350);
        window.setVisible (true);
    }

    juce::Component host;
    ChordInputWindow window { document, &juce::LookAndFeel::getDefaultLookAndFeel(), "Chord" };
};

TEST_F (ChordWindowFixture, TheWindowFitsThePanelAndHidesOnClose)
{
    EXPECT_EQ (window.getName(), "Chord");
    auto& view = window.getChordInputView();
    // The window's content takes the panel's size, 520 by 450, and then 460 high with the Guitar
    // editor.
    EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 520);
    EXPECT_EQ (window.getContentComponent()->getBounds().getHeight(), 450);

    view.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 460) << "the window follows its panel";

    // The constrainer keeps the window's whole height on screen when it is moved off the top, and
    // two thirds of its width when it is moved off either side.
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWhenOffTheTop(), window.getHeight());
    EXPECT_EQ (constrainer->getMinimumWhenOffTheLeft(), window.getWidth() * 2 / 3);
    EXPECT_EQ (constrainer->getMinimumWhenOffTheRight(), window.getWidth() * 2 / 3);

    // Closing only hides the window: the same panel stays, still showing the Guitar editor.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (&window.getChordInputView(), &view) << "closing keeps the panel";
    EXPECT_NE (dynamic_cast<GuitarChordView*> (&view.getChordView()), nullptr);
}

TEST_F (ChordWindowFixture, HidingTheWindowReleasesAHeldButton)
{
    TestWindow testWindow (host);
    auto& listen = window.getChordInputView().getListenButton();
    testWindow.press (pointIn (host, listen));
    EXPECT_EQ (balance().noteOns, 3);

    // Hiding the window with its close button must end the held Listen chord; the release that
    // arrives afterwards elsewhere sends nothing.
    window.closeButtonPressed();
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
    testWindow.release ({ 5.0f, 5.0f });
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (ChordPanel, ATrackThatGoesWhileHeldLeavesNothingSounding)
{
    TestWindow window (panel);
    window.press (centreOf (panel.getListenButton()));
    EXPECT_EQ (balance().noteOns, 3);

    // The selected track is removed while Listen is held; the release must still leave its output
    // silent.
    pattern->removeTrack (track->getUuid());
    window.release (centreOf (panel.getListenButton()));
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // Undone away: a recorded addition, sounding when its undo takes the track out.
    pattern->addNewTrack ("Again");
    auto again = pattern->getTracks().back();
    again->setMidiOutput ("out", &output);
    pattern->selectTrack (again.get(), false, false);
    // The addition is recorded after the track exists, so its undo takes the track out while the
    // next press is still sounding.
    document.getActionManager().perform (std::make_unique<TrackAdditionAction> (&document, pattern->getUuid(), *again, "end"));
    window.press (centreOf (panel.getListenButton()));
    document.getActionManager().undo();
    window.release (centreOf (panel.getListenButton()));
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
}

TEST_F (ChordPanel, ASongReplacedWhileHeldLeavesNothingSounding)
{
    TestWindow window (panel);
    auto& chords = dynamic_cast<DefaultChordView&> (panel.getChordView());
    window.press (centreOf (chords.getRootButton (5)));
    EXPECT_EQ (balance().noteOns, 3);

    // The fixture's pointers go first, so nothing the test holds keeps the old track or pattern.
    track.reset();
    pattern.reset();
    document.resetToNewSong();
    window.release (centreOf (chords.getRootButton (5)));
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
}
}
