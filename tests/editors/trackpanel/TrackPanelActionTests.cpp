/*
 * Tests how the track rows of the pattern view affect the undo history, in a full main window over
 * a fake MIDI system. SetUp hooks a DeviceManager to the document and gives the current pattern
 * three tracks, the first on the synth output. It then saves, clears the history and only then
 * builds the main window, so each test starts unmodified with no recorded steps. The tests drive a
 * row's menu actions, cells, combos or label, and count steps with expectOneUndoStep,
 * expectNoUndoStep or getNumActions, often checking isModified as well. A last test builds one row
 * on its own for a document made with true.
 */
#include "core/devices/DeviceManager.h"
#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "editors/EditorTestSupport.h"
#include "support/FakeMidiDevices.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
// Selects the item whose text matches, with a synchronous notification so that the combo's change
// handler has run before this returns. A missing text fails the test instead of silently choosing
// nothing.
void choose (IntegerValueComboBox& combo, const juce::String& text)
{
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == text)
        {
            combo.setSelectedItemIndex (i, juce::sendNotificationSync);
            return;
        }
    FAIL() << "no item " << text;
}

// A standalone main window of 1000 x 800 with a MIDI output "Synth" (synth), on a pattern of
// "Track1" .. "Track3"; the first track plays on the synth.
class TrackRowEdits : public ::testing::Test
{
protected:
    // Saving leaves the document unmodified, so the later isModified checks reflect only the
    // test's own edit, and the clear after it leaves the history empty. The main component comes
    // last so that its rows are made from the finished tracks.
    void SetUp() override
    {
        system->plugOutput ("Synth", "synth");
        devices.setDocument (&document);
        devices.updateDeviceList (false);
        document.deviceManager = &devices;

        pattern = document.getCurrentPattern();
        pattern->addNewTrack ({});
        pattern->addNewTrack ({});
        pattern->getTracks()[0]->setMidiOutput ("synth", devices.getOutputDevice ("synth"));
        ASSERT_TRUE (document.saveToFile (scratchFile ("edits.sng"), false));
        document.getActionManager().clear();

        // Built after the song, as when a song is opened.
        mainComponent = std::make_unique<TrevantMainComponent> (&document);
        mainComponent->setSize (1000, 800);
        window = std::make_unique<TestWindow> (*mainComponent);
        pump (50);
    }

    // The window goes before the component it shows, and both go before the document's pointer to
    // devices is cleared.
    void TearDown() override
    {
        window.reset();
        mainComponent.reset();
        document.deviceManager = nullptr;
    }

    TrevantMainComponent& main() { return *mainComponent; }
    // The TrackPanel shown for track i in the pattern view, while track(i) is the i-th track of
    // the pattern itself.
    TrackPanel& row (int i) { return *main().getPatternView().getTrackPanel (i); }
    Track& track (int i) { return *pattern->getTracks()[(size_t) i]; }

    // Clears every track's selection before setting the listed ones, so a selection left by an
    // earlier step cannot leak in.
    void selectOnly (std::initializer_list<int> indexes)
    {
        for (auto& t : pattern->getTracks())
            t->setSelected (false);
        for (int i : indexes)
            track (i).setSelected (true);
    }

    // system and receiver come before devices because its initializer uses both, and members are
    // built in declaration order.
    std::shared_ptr<FakeMidiSystem> system = FakeMidiSystem::create();
    NoInput receiver;
    DeviceManager devices { &receiver, system->makeBackend() };
    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::unique_ptr<TrevantMainComponent> mainComponent;
    std::unique_ptr<TestWindow> window;
};

TEST_F (TrackRowEdits, MenuHasItsFiveItems)
{
    auto menu = row (0).createContextMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);

    EXPECT_EQ (texts, juce::StringArray ({ "Duplicate selected tracks to other patterns", "Duplicate selected tracks",
                                           "Remove selected tracks", "Minimize other tracks", "Track colour" }));
}

TEST_F (TrackRowEdits, DuplicatesToOtherPatternsAsOneStep)
{
    selectOnly ({ 0, 2 });
    // With only one pattern there is no other pattern to copy into, so nothing is recorded.
    expectNoUndoStep (document, [&] { row (0).duplicateSelectedTracksToOtherPatterns(); });

    document.addNewPattern();
    document.addNewPattern();
    document.setCurrentPattern (pattern);
    // Drops whatever adding the patterns and switching back recorded, so only the duplication is
    // counted.
    document.getActionManager().clear();
    pump();

    expectOneUndoStep (document, [&]
    {
        row (0).duplicateSelectedTracksToOtherPatterns();
        EXPECT_EQ (namesOf (*document.getPatterns()[1]), juce::StringArray ({ "Track1", "Track1", "Track3" }));
        EXPECT_EQ (namesOf (*document.getPatterns()[2]), juce::StringArray ({ "Track1", "Track1", "Track3" }));
        EXPECT_EQ (namesOf (*pattern), juce::StringArray ({ "Track1", "Track2", "Track3" }));
    });
}

TEST_F (TrackRowEdits, DuplicateAndRemoveGoThroughThePatternBar)
{
    selectOnly ({ 1 });

    expectOneUndoStep (document, [&]
    {
        row (1).duplicateSelectedTracks();
        // The change arrives later, so events are pumped until the track count shows it.
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return pattern->getTracks().size() == 4; }));
        EXPECT_EQ (namesOf (*pattern), juce::StringArray ({ "Track1", "Track2", "Copied Track2", "Track3" }));
    });

    selectOnly ({ 1 });
    expectOneUndoStep (document, [&]
    {
        row (1).removeSelectedTracks();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return pattern->getTracks().size() == 2; }));
        EXPECT_EQ (namesOf (*pattern), juce::StringArray ({ "Track1", "Track3" }));
    });
}

TEST_F (TrackRowEdits, MinimizeOtherTracksFoldsThemWithoutAnUndoStep)
{
    // Switching on the lanes cell makes the third row 268 px tall, which gives the minimize an
    // open row to fold.
    row (2).getPianoRoll().getLanesButton().setCellState (0, 0, 1, true);
    ASSERT_EQ (row (2).getHeight(), 268);

    // Minimizing from the second row folds the others to 28 px and clears their detail view, while
    // this row shows 108 px and the pattern view shrinks to the sum of the three.
    row (1).minimizeOtherTracks();
    EXPECT_EQ (row (0).getHeight(), 28);
    EXPECT_EQ (row (2).getHeight(), 28);
    EXPECT_FALSE (track (2).showDetailView);
    EXPECT_EQ (row (1).getHeight(), 108);
    EXPECT_EQ (track (0).trackHeight, 28);
    EXPECT_EQ (main().getPatternView().getHeight(), 28 + 108 + 28);
    pump();
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRowEdits, MuteSoloAndRecAreNoUndoSteps)
{
    // x is the centre of the cell-th third of the cells' width, moved from screen coordinates into
    // main's. For example, a 90 px group at screen x 200 with main at 0 is clicked at x 245 for
    // cell 1. Per the checks below, cell 0 is mute, cell 1 solo and cell 2 rec.
    auto click = [&] (int rowIndex, int cell)
    {
        auto& cells = row (rowIndex).getMuteSoloRecButtons();
        const auto bounds = cells.getScreenBounds().toFloat();
        window->click ({ bounds.getX() - (float) main().getScreenX() + bounds.getWidth() * ((float) cell + 0.5f) / 3.0f,
                         bounds.getCentreY() - (float) main().getScreenY() });
    };

    click (0, 1);   // solo the first
    EXPECT_EQ (track (0).getSolo(), 1);
    EXPECT_EQ (row (1).getMuteSoloRecButtons().getCellState (0, 0), 1);   // the others show silenced

    click (0, 0);   // muting a soloed track ends its solo
    EXPECT_EQ (track (0).getMute(), 1);
    EXPECT_EQ (track (0).getSolo(), 0);
    EXPECT_EQ (row (1).getMuteSoloRecButtons().getCellState (0, 0), 0);

    click (1, 1);   // solo the second, then unmute the first: it joins the solo
    click (0, 0);
    EXPECT_EQ (track (0).getMute(), 0);
    EXPECT_EQ (track (0).getSolo(), 1);

    click (2, 2);
    EXPECT_EQ (track (2).getRec(), 1);

    pump();
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRowEdits, ChannelStepsAndBypassAreOneStepEach)
{
    auto& first = track (0);
    first.setNote (5, 60, NoteData { 0.5f, 120 }, true);
    // The note is placed before the history is cleared, so it does not count as a step of the
    // test.
    document.getActionManager().clear();

    expectOneUndoStep (document, [&]
    {
        choose (row (0).getChannelCombo(), "Ch#5");
        EXPECT_EQ (track (0).getMidiOutChannel(), 5);
    });

    expectOneUndoStep (document, [&]
    {
        choose (row (0).getStepsCombo(), "8 steps/beat");
        EXPECT_EQ (track (0).getSubdiv(), 8);
        EXPECT_EQ (track (0).getNumSteps(), 64);
        // The note set at step 5 is found at step 10, its index doubled with the subdivision, and
        // 64 steps at 8 per beat make 8 beats.
        EXPECT_TRUE (track (0).getNoteEvent (10, 60).present);
    });

    // Ctrl+click on the velocity bypass: all three groups.
    expectOneUndoStep (document, [&]
    {
        auto& toggle = row (0).getBypassToggle (TrackPanel::velocityGroup);
        window->click ((toggle.getScreenBounds().getCentre() - main().getScreenPosition()).toFloat(),
                       juce::ModifierKeys::ctrlModifier);
        EXPECT_TRUE (track (0).getBypassGroup (0));
        EXPECT_TRUE (track (0).getBypassGroup (1));
        EXPECT_TRUE (track (0).getBypassGroup (2));
        for (auto group : { TrackPanel::velocityGroup, TrackPanel::timingGroup, TrackPanel::genericGroup })
            EXPECT_TRUE (row (0).getBypassToggle (group).getToggleState());
    });

    // A plain click: only its own group.
    expectOneUndoStep (document, [&]
    {
        // After the Ctrl+click all three groups were on; this click leaves timing, group 1, on and
        // turns groups 0 and 2 off.
        auto& toggle = row (0).getBypassToggle (TrackPanel::timingGroup);
        window->click ((toggle.getScreenBounds().getCentre() - main().getScreenPosition()).toFloat());
        EXPECT_FALSE (track (0).getBypassGroup (0));
        EXPECT_TRUE (track (0).getBypassGroup (1));
        EXPECT_FALSE (track (0).getBypassGroup (2));
    });

    // The channel it has already: nothing.
    expectNoUndoStep (document, [&] { row (0).setChannel (track (0).getMidiOutChannel()); });
}

TEST_F (TrackRowEdits, AModifierGestureStillOpenIsRecordedBeforeASnapshotEdit)
{
    // The song text before the turn, compared once both steps are undone.
    const auto before = SongBuilder::textOf (document);
    OpenKnobTurn turn (track (0));

    // Choosing a channel while the turn is open closes it first, so the turn is recorded as its
    // own step ahead of the channel.
    choose (row (0).getChannelCombo(), "Ch#5");
    EXPECT_FALSE (turn.gesture.isOpen());

    // The turn, then the channel: undoing the channel keeps the turn.
    auto& actions = document.getActionManager();
    ASSERT_EQ (actions.getNumActions(), 2);
    actions.undo();
    pump (10);
    // 1 is the channel the track had before the choice.
    EXPECT_EQ (track (0).getMidiOutChannel(), 1);
    EXPECT_EQ (OpenKnobTurn::intensityOf (track (0)), turn.turned);
    actions.undo();
    pump (10);
    EXPECT_EQ (SongBuilder::textOf (document), before);
}

TEST_F (TrackRowEdits, NameEditIsNoUndoStep)
{
    // Edits through the label's text editor and commits by hiding it, as typing a name would.
    auto& label = row (1).getNameLabel();
    label.showEditor();
    label.getCurrentTextEditor()->setText ("Bass", false);
    label.hideEditor (false);

    EXPECT_EQ (track (1).getName(), "Bass");
    pump();
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (TrackRowEdits, AnUnpluggedDeviceKeepsTheTracksChoiceAndReconnectsWhenBack)
{
    auto* combo = row (0).getOutputCombo();
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getText(), "Synth");
    const int steps = document.getActionManager().getNumActions();

    system->unplugOutput ("synth");
    devices.updateDeviceList (false);
    // Unplugging clears the combo's selection, while the track keeps its id with a null output.
    EXPECT_EQ (combo->getSelectedId(), 0);
    EXPECT_EQ (track (0).getMidiOutID(), "synth");
    EXPECT_EQ (track (0).getMidiOutput(), nullptr);
    EXPECT_EQ (document.getActionManager().getNumActions(), steps + 1);   // a device-list change is a step

    system->plugOutput ("Synth", "synth");
    devices.updateDeviceList (false);
    EXPECT_EQ (combo->getText(), "Synth");
    EXPECT_NE (track (0).getMidiOutput(), nullptr);
    EXPECT_EQ (track (0).getMidiOutput(), system->openOutput ("synth"));

    // Choosing another device is a step; choosing the same again is none.
    system->plugOutput ("Drums", "drums");
    devices.updateDeviceList (false);
    const int before = document.getActionManager().getNumActions();
    // Id 2 is Drums, the second output in the device list.
    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (track (0).getMidiOutID(), "drums");
    EXPECT_EQ (document.getActionManager().getNumActions(), before + 1);
    // Going quietly back to 1 and then to 2 makes the combo notify a choice of drums, the device
    // the track already has, and that records nothing.
    combo->setSelectedId (1, juce::dontSendNotification);
    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (document.getActionManager().getNumActions(), before + 1);
}

TEST (TrackRowHosted, HasNoOutputCombo)
{
    TrevantDocument document (true);
    auto pattern = document.getCurrentPattern();
    // A row made on its own, without a main window, for a document built with true.
    TrackPanel panel (document, pattern, pattern->getTracks().front());
    EXPECT_EQ (panel.getOutputCombo(), nullptr);
}
}
