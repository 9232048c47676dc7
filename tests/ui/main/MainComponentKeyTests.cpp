#include "core/model/Pattern.h"
#include "core/TrackTestSupport.h"
#include "core/TrevantDocument.h"
#include "editors/PlayControlButtons.h"
#include "editors/UpperBar.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "support/OpenKnobTurn.h"
#include "support/TestWindow.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
const juce::KeyPress space (juce::KeyPress::spaceKey);
// As X11 reports them: the letter in lower case with the Ctrl flag.
const juce::KeyPress ctrlV ('v', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress ctrlY ('y', juce::ModifierKeys::ctrlModifier, 0);

using TrackTest::noteData;

// (step, note) of the present notes.
const auto notesOf = TrackTest::presentNotes;

// A main component on the document in a real window, keys sent through its peer.
class MainComponentKeys : public ::testing::Test
{
protected:
    explicit MainComponentKeys (bool hosted = false) : document (hosted) {}

    void SetUp() override
    {
        // Tracks without the new song's starter notes, so what a paste wrote stands alone.
        for (auto& track : document.getCurrentPattern()->getTracks())
            for (auto [step, note] : notesOf (*track))
                track->removeNote (step, note, false);

        main = std::make_unique<TrevantMainComponent> (&document);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (50);
        ASSERT_TRUE (window->focus (*main));
    }

    void TearDown() override
    {
        window.reset();
        main.reset();
    }

    // The song saved to a real file, so it starts unmodified.
    void saveSong()
    {
        ASSERT_TRUE (document.saveToFile (songFile.getFile(), false));
        TestWindow::pump (20);
        ASSERT_FALSE (document.isModified());
    }

    PlayControlButtons& transport() { return main->getUpperBar().getTransport(); }

    TrevantDocument document;
    juce::TemporaryFile songFile { ".sng" };
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};

class HostedMainComponentKeys : public MainComponentKeys
{
protected:
    HostedMainComponentKeys() : MainComponentKeys (true) {}
};

//==============================================================================
TEST_F (MainComponentKeys, SpacePlaysWhenStoppedAndStopsWhenPlaying)
{
    ASSERT_EQ (document.playing.load(), TransportState::stopped);

    EXPECT_TRUE (window->key (space));
    EXPECT_EQ (document.playing.load(), TransportState::runningOnOwnClock);
    EXPECT_EQ (transport().getCellState (PlayControlButtons::playCell, 0), 1);
    EXPECT_EQ (transport().getCellState (PlayControlButtons::stopCell, 0), 0);

    document.resetRequested.store (false);
    EXPECT_TRUE (window->key (space));
    EXPECT_EQ (document.playing.load(), TransportState::stopped);
    EXPECT_EQ (transport().getCellState (PlayControlButtons::stopCell, 0), 1);
    EXPECT_EQ (transport().getCellState (PlayControlButtons::playCell, 0), 0);
    // A first Stop pauses where it is.
    EXPECT_FALSE (document.resetRequested.load());
}

TEST_F (HostedMainComponentKeys, SpaceGoesOnToTheHost)
{
    EXPECT_FALSE (window->key (space));
    EXPECT_EQ (document.playing.load(), TransportState::stopped);
    EXPECT_EQ (transport().getCellState (PlayControlButtons::playCell, 0), 0);
}

TEST_F (MainComponentKeys, OtherKeysAreNotConsumed)
{
    EXPECT_FALSE (window->key (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (window->key (juce::KeyPress ('v', {}, 'v')));
}

TEST_F (MainComponentKeys, PasteWithAnEmptyClipboardIsConsumedAndChangesNothing)
{
    saveSong();
    const int actions = document.getActionManager().getNumActions();

    EXPECT_TRUE (window->key (ctrlV));
    TestWindow::pump (20);

    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), actions);
}

TEST_F (MainComponentKeys, PasteWithoutASelectedTrackStillMarksTheSongChanged)
{
    for (auto& track : document.getCurrentPattern()->getTracks())
        track->setSelected (false);
    document.noteClipboard = { { 5, 60, noteData (0.5f) } };
    saveSong();

    EXPECT_TRUE (window->key (ctrlV));
    TestWindow::pump (20);

    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (MainComponentKeys, UndoAndRedoKeysMarkTheSongChanged)
{
    auto pattern = document.getCurrentPattern();
    auto& track = *pattern->getTracks().front();
    track.setSelected (true);
    document.noteClipboard = { { 0, 64, noteData (0.5f) } };
    ASSERT_TRUE (window->key (ctrlV));
    saveSong();

    EXPECT_TRUE (window->key (ctrlZ));
    TestWindow::pump (20);
    EXPECT_TRUE (notesOf (*pattern->getTracks().front()).empty());
    EXPECT_TRUE (document.isModified());

    saveSong();
    EXPECT_TRUE (window->key (ctrlY));
    TestWindow::pump (20);
    EXPECT_EQ (notesOf (*pattern->getTracks().front()), (std::vector<std::pair<int, int>> { { 0, 64 } }));
    EXPECT_TRUE (document.isModified());

    // With nothing to redo the key is still the editor's, and still counts as a change.
    saveSong();
    EXPECT_TRUE (window->key (ctrlY));
    TestWindow::pump (20);
    EXPECT_TRUE (document.isModified());
}

TEST_F (MainComponentKeys, PasteLandsOnThePlayCursorStepAndWraps)
{
    const struct
    {
        double audiblePosition;
        bool songMode;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        // The first entry (step 5) goes to the cursor's step, the second keeps its distance.
        { 0.0, false, { { 0, 60 }, { 2, 62 } } },
        // 7.75 beats = step 31 of 32: the second entry wraps to the start.
        { 7.75, false, { { 1, 62 }, { 31, 60 } } },
        // Before the start the cursor is at the pattern's end: 7.8 beats, step 31.2, rounded 31.
        { -0.2, false, { { 1, 62 }, { 31, 60 } } },
        // Halves round away from zero: 1.125 beats = step 4.5, pasted at 5.
        { 1.125, false, { { 5, 60 }, { 7, 62 } } },
        // Song mode: the position inside the playing instance of the current pattern.
        { 9.5, true, { { 6, 60 }, { 8, 62 } } },
    };

    auto pattern = document.getCurrentPattern();
    document.getSong().insertInstance (0, pattern);
    document.getSong().insertInstance (1, pattern);
    auto& track = *pattern->getTracks().front();
    track.setSelected (true);
    ASSERT_EQ (track.getNumSteps(), 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.audiblePosition);
        document.patternMode.store (! c.songMode);
        document.audiblePosition.store (c.audiblePosition);
        document.noteClipboard = { { 5, 60, noteData (0.5f) }, { 7, 62, noteData (0.75f) } };

        ASSERT_TRUE (window->key (ctrlV));
        auto& pasted = *pattern->getTracks().front();
        EXPECT_EQ (notesOf (pasted), c.expected);
        EXPECT_FLOAT_EQ (pasted.getNoteEvent (c.expected[0].first, c.expected[0].second).velocity,
                         c.expected[0].second == 60 ? 0.5f : 0.75f);

        // One undo step takes the paste back.
        ASSERT_TRUE (window->key (ctrlZ));
        EXPECT_TRUE (notesOf (*pattern->getTracks().front()).empty());
    }
}

TEST_F (MainComponentKeys, PasteIntoTwoSelectedTracksIsOneUndoStep)
{
    auto pattern = document.getCurrentPattern();
    pattern->addNewTrack ("Second");
    pattern->addNewTrack ("Unselected");
    const auto tracks = pattern->getTracks();
    tracks[0]->setSelected (true);
    tracks[1]->setSelected (true);
    tracks[2]->setSelected (false);
    document.noteClipboard = { { 3, 48, noteData (0.5f) } };
    const int actions = document.getActionManager().getNumActions();

    ASSERT_TRUE (window->key (ctrlV));
    EXPECT_EQ (document.getActionManager().getNumActions(), actions + 1);
    EXPECT_EQ (notesOf (*pattern->getTracks()[0]), (std::vector<std::pair<int, int>> { { 0, 48 } }));
    EXPECT_EQ (notesOf (*pattern->getTracks()[1]), (std::vector<std::pair<int, int>> { { 0, 48 } }));
    EXPECT_TRUE (notesOf (*pattern->getTracks()[2]).empty());

    // The same paste again changes no track: nothing is recorded.
    ASSERT_TRUE (window->key (ctrlV));
    EXPECT_EQ (document.getActionManager().getNumActions(), actions + 1);

    ASSERT_TRUE (window->key (ctrlZ));
    EXPECT_TRUE (notesOf (*pattern->getTracks()[0]).empty());
    EXPECT_TRUE (notesOf (*pattern->getTracks()[1]).empty());
}

// A wheel burst on a modifier's knob still waits for its quiet time when Ctrl+Z comes: the burst
// is recorded first, so the undo takes it back rather than the step before it, and redo brings it.
TEST_F (MainComponentKeys, UndoFirstClosesAModifierGestureStillOpen)
{
    auto& track = *document.getCurrentPattern()->getTracks().front();
    auto& gain = *track.getModulators()[0];
    const auto before = gain.getIntensity();
    const auto steps = document.getActionManager().getNumActions();

    std::unique_ptr<ModulatorComponent> editor (gain.createEditor());
    ASSERT_NE (editor, nullptr);
    main->addAndMakeVisible (*editor);
    editor->setTopLeftPosition (300, 200);
    auto& knob = editor->getIntensityKnob().getSlider();
    window->wheel (main->getLocalArea (&knob, knob.getLocalBounds()).toFloat().getCentre(), 0.5f);
    const auto turned = gain.getIntensity();
    ASSERT_NE (turned, before);

    EXPECT_TRUE (window->key (ctrlZ));
    EXPECT_EQ (gain.getIntensity(), before);
    EXPECT_EQ (document.getActionManager().getNumActions(), steps + 1);

    EXPECT_TRUE (window->key (ctrlY));
    EXPECT_EQ (gain.getIntensity(), turned);

    // Nothing is left to record after the quiet time.
    TestWindow::pump (700);
    EXPECT_EQ (document.getActionManager().getNumActions(), steps + 1);
    main->removeChildComponent (editor.get());
}

// A knob's gesture still open when Ctrl+V pastes: the turn is recorded first, so undoing the
// paste keeps the turn.
TEST_F (MainComponentKeys, PasteFirstRecordsAModifierGestureStillOpen)
{
    auto pattern = document.getCurrentPattern();
    auto& track = *pattern->getTracks().front();
    track.setSelected (true);
    document.noteClipboard = { { 0, 64, noteData (0.5f) } };
    const auto before = OpenKnobTurn::intensityOf (track);
    const auto steps = document.getActionManager().getNumActions();
    OpenKnobTurn turn (track);

    ASSERT_TRUE (window->key (ctrlV));
    EXPECT_FALSE (turn.gesture.isOpen());
    ASSERT_EQ (document.getActionManager().getNumActions(), steps + 2);

    EXPECT_TRUE (window->key (ctrlZ));
    TestWindow::pump (20);
    EXPECT_TRUE (notesOf (*pattern->getTracks().front()).empty());
    EXPECT_EQ (OpenKnobTurn::intensityOf (*pattern->getTracks().front()), turn.turned);

    EXPECT_TRUE (window->key (ctrlZ));
    TestWindow::pump (20);
    EXPECT_EQ (OpenKnobTurn::intensityOf (*pattern->getTracks().front()), before);
}
}
