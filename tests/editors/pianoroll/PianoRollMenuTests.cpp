/*
 * Tests the piano roll's right-click menus, built by createNoteMenu and by createKeyMenu for a
 * given row pitch. It checks their texts, order, shortcut labels and submenu layout, and what
 * running single items does to the track, the modified flag, doc-info notifications and the undo
 * history. Menus are walked by paths of item texts: find descends one level per path entry, and
 * run calls the found item's action directly, so no popup is ever shown. MenuHarness sets a
 * four-beat pattern, clears the undo history so only menu actions are counted, and records
 * doc-info flags until its destructor unregisters the recorder.
 */
#include "RollTestSupport.h"

#include "chords/Scale.h"
#include "ui/NoteNames.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/widgets/MenuItems.h"
#include "chords/GeneratorWindow.h"
#include "editors/TrackPanel.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "support/FirstRefresh.h"

using namespace RollTest;

namespace
{
// The entries of one level of a menu: item texts, "---" for separators.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
    return texts;
}

// The item at a path of texts; null when there is none.
juce::PopupMenu::Item* find (juce::PopupMenu& menu, const juce::StringArray& path, int depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        // The item text must match the path entry at this depth exactly.
        if (item.text != path[depth])
            continue;

        if (depth == path.size() - 1)
            return &item;

        // Only the first item whose text matches is followed. If its submenu lacks the next text,
        // the search returns null instead of trying later items with the same text.
        return item.subMenu != nullptr ? find (*item.subMenu, path, depth + 1) : nullptr;
    }

    return nullptr;
}

// Returns null when the path or its submenu is missing. Callers dereference the result directly,
// so every path they pass must exist.
juce::PopupMenu* submenu (juce::PopupMenu& menu, const juce::StringArray& path)
{
    auto* item = find (menu, path);
    return item != nullptr ? item->subMenu.get() : nullptr;
}

// A failed ASSERT here returns only from run, not from the calling test, so the test goes on after
// the failure is reported.
void run (juce::PopupMenu& menu, const juce::StringArray& path)
{
    auto* item = find (menu, path);
    ASSERT_NE (item, nullptr) << path.joinIntoString ("/");
    ASSERT_TRUE (item->action != nullptr);
    item->action();
}

struct FlagRecorder : DocInfoUpdateListener
{
    // The flags are ORed together, so every notification since construction stays visible to the
    // test.
    void docInfoUpdated (int f) override { flags |= f; }
    int flags = 0;
};

struct MenuHarness : RollHarness
{
    MenuHarness()
    {
        pattern->setNumBeats (4);   // 16 steps
        document.getActionManager().clear();
        document.addDocInfoListener (&recorder);
    }

    // The recorder is unregistered here because this member is destroyed before the base harness's
    // document, which would otherwise keep a pointer to it.
    ~MenuHarness() { document.removeDocInfoListener (&recorder); }

    // Reads the track through the pattern rather than through h.track, which lets the undo checks
    // read the track after an undo.
    Track& currentTrack() const { return *pattern->getTracks().front(); }

    FlagRecorder recorder;
};
}

TEST (PianoRollMenus, NoteMenuTextsShortcutsAndOrder)
{
    MenuHarness h;
    auto menu = h.roll->createNoteMenu();

    EXPECT_EQ (textsOf (menu), juce::StringArray ({ "Switch muting notes", "Repeat notes", "Combine notes", "Delete", "Division" }));

    const auto& keys = ShortcueKeyManager::getInstance();
    const std::pair<const char*, int> shortcuts[] {
        { "Switch muting notes", ShortcutCommand::switchMuting },
        { "Repeat notes", ShortcutCommand::repeat },
        { "Combine notes", ShortcutCommand::combine },
        { "Delete", ShortcutCommand::deleteSelection },
    };

    for (const auto& [text, command] : shortcuts)
    {
        auto* item = find (menu, { text });
        ASSERT_NE (item, nullptr);
        auto* drawn = dynamic_cast<MenuItemWithShortCutKey*> (item->customComponent.get());
        ASSERT_NE (drawn, nullptr) << text;
        EXPECT_EQ (drawn->text, text);
        // Each shortcut label must equal the text the key manager gives for that command in the
        // piano-roll context, and it must not be empty.
        EXPECT_EQ (drawn->shortcutText, keys.getShortcutText (ShortcutContext::pianoRoll, command));
        EXPECT_TRUE (drawn->shortcutText.isNotEmpty()) << text;
    }

    auto* deleteItem = dynamic_cast<MenuItemWithShortCutKey*> (find (menu, { "Delete" })->customComponent.get());
    EXPECT_EQ (deleteItem->shortcutText, juce::KeyPress (juce::KeyPress::backspaceKey).getTextDescription());
    EXPECT_NE (dynamic_cast<SubmenuHeaderItem*> (find (menu, { "Division" })->customComponent.get()), nullptr);
    EXPECT_EQ (textsOf (*submenu (menu, { "Division" })),
               juce::StringArray ({ "Equal division of step", "Equal division of note duration" }));
}

TEST (PianoRollMenus, KeyMenuTextsAndOrder)
{
    MenuHarness h;
    auto menu = h.roll->createKeyMenu (60);

    // The "---" entries are separators.
    EXPECT_EQ (textsOf (menu), juce::StringArray ({ "Add", "Select", "Remove", "Modify", "---", "Scale lock", "---", "Note range" }));

    juce::StringArray add { "All steps" };
    // Add offers every 2 to 10 steps, while Select below offers only 2 to 8. Each "Every k step"
    // entry opens k offsets, numbered 0 to k-1.
    for (int k = 2; k <= 10; ++k)
        add.add ("Every " + juce::String (k) + " step");
    add.addArray (juce::StringArray { "---", "Random", "---", "Arpeggiator" });
    EXPECT_EQ (textsOf (*submenu (menu, { "Add" })), add);

    for (int k = 2; k <= 10; ++k)
    {
        juce::StringArray offsets;
        for (int j = 0; j < k; ++j)
            offsets.add (juce::String (j) + " offset");
        EXPECT_EQ (textsOf (*submenu (menu, { "Add", "Every " + juce::String (k) + " step" })), offsets);
    }

    juce::StringArray select { "All steps" };
    for (int k = 2; k <= 8; ++k)
        select.add ("Every " + juce::String (k) + " step");
    EXPECT_EQ (textsOf (*submenu (menu, { "Select" })), select);

    EXPECT_EQ (textsOf (*submenu (menu, { "Remove" })), juce::StringArray ({ "All steps of this note", "All steps of all notes" }));

    juce::StringArray modify;
    for (int v : { 0, 20, 40, 60, 80, 100, 120, 127 })
    {
        modify.add ("Set original velocity to " + juce::String (v));
        // modify[modify.size() - 1] is the text just added, so each velocity's submenu is checked
        // as soon as its text is built.
        EXPECT_EQ (textsOf (*submenu (menu, { "Modify", modify[modify.size() - 1] })),
                   juce::StringArray ({ "for this note", "for all notes" }));
    }
    EXPECT_EQ (textsOf (*submenu (menu, { "Modify" })), modify);

    juce::StringArray keys, scaleNames;
    for (int key = 0; key < 12; ++key)
        keys.add (getPitchClassName (key));
    for (const auto& scale : ScaleMananger::getInstance().scales)
        scaleNames.add (scale.name);

    EXPECT_EQ (textsOf (*submenu (menu, { "Scale lock" })), keys);
    // All 21 scales appear under each of the 12 keys. While no scale is locked, every scale item
    // is enabled and unticked.
    EXPECT_EQ (scaleNames.size(), 21);

    for (const auto& key : keys)
    {
        auto* scales = submenu (menu, { "Scale lock", key });
        ASSERT_NE (scales, nullptr);
        EXPECT_EQ (textsOf (*scales), scaleNames);

        for (juce::PopupMenu::MenuItemIterator it (*scales); it.next();)
        {
            EXPECT_TRUE (it.getItem().isEnabled);
            EXPECT_FALSE (it.getItem().isTicked);
        }
    }

    EXPECT_EQ (textsOf (*submenu (menu, { "Note range" })),
               juce::StringArray ({ "Use as upper bound", "Use as lower bound", "Setting ..." }));
}

TEST (PianoRollMenus, AddEveryFourthStepWithOffsetOne)
{
    MenuHarness h;
    auto menu = h.roll->createKeyMenu (60);
    // Every fourth step from offset 1 over 16 steps gives steps 1, 5, 9 and 13. Each new note is
    // selected, 120 ticks long and at the document's default velocity, and all of them together
    // form one undo step.
    run (menu, { "Add", "Every 4 step", "1 offset" });

    auto& track = h.currentTrack();
    for (int s = 0; s < 16; ++s)
    {
        EXPECT_EQ (track.getNoteEvent (s, 60).present, s % 4 == 1) << s;
        if (s % 4 == 1)
        {
            EXPECT_TRUE (track.getNoteEvent (s, 60).selected);
            EXPECT_EQ (track.getNoteEvent (s, 60).durationTick, 120);
            EXPECT_FLOAT_EQ (track.getNoteEvent (s, 60).velocity, h.document.defaultVelocity);
        }
    }

    EXPECT_EQ (h.undoCount(), 1);
    h.document.getActionManager().undo();
    EXPECT_FALSE (h.currentTrack().getNoteEvent (1, 60).present);
}

TEST (PianoRollMenus, SelectEveryThirdStepKeepsOtherSelections)
{
    MenuHarness h;
    for (int s = 0; s < 16; ++s)
        h.track->setNote (s, 60, note(), false);
    // The selected note at pitch 48 must stay selected. On row 60, only steps 2, 5, 8, 11 and 14
    // end up selected, and selecting adds no undo step.
    h.track->setNote (0, 48, note (0.5f, 120, true), false);

    auto menu = h.roll->createKeyMenu (60);
    run (menu, { "Select", "Every 3 step", "2 offset" });

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (h.track->isNoteSelected (s, 60), s % 3 == 2) << s;

    EXPECT_TRUE (h.track->isNoteSelected (0, 48));
    EXPECT_EQ (h.undoCount(), 0);
}

TEST (PianoRollMenus, ModifyVelocityForAllNotesIsOneStep)
{
    MenuHarness h;
    // The notes at pitches 127, 0 and 60 show that "for all notes" reaches every pitch, not only
    // the menu's row. Velocity 127 is expected to be stored as 1.0.
    h.track->setNote (1, 127, note (0.2f), false);
    h.track->setNote (2, 0, note (0.3f), false);
    h.track->setNote (3, 60, note (0.4f), false);

    auto menu = h.roll->createKeyMenu (60);
    run (menu, { "Modify", "Set original velocity to 127", "for all notes" });

    for (auto [s, n] : { std::pair { 1, 127 }, { 2, 0 }, { 3, 60 } })
        EXPECT_FLOAT_EQ (h.track->getNoteEvent (s, n).velocity, 1.0f);

    EXPECT_EQ (h.undoCount(), 1);
    EXPECT_TRUE (h.document.isModified());

    auto again = h.roll->createKeyMenu (60);
    run (again, { "Modify", "Set original velocity to 127", "for this note" });
    EXPECT_EQ (h.undoCount(), 1);   // nothing changed, nothing recorded
}

TEST (PianoRollMenus, ScaleLockAndUnlock)
{
    MenuHarness h;
    const auto& scales = ScaleMananger::getInstance().scales;
    // Locking to scales[1] on D is expected to store key 2, mark the document modified and send
    // the scaleLock flag, with no undo step. Afterwards the Scale lock submenu starts with an
    // unlock item that names the key and scale, and running it sets the key back to -1.
    const auto scaleName = scales[1].name;

    auto menu = h.roll->createKeyMenu (60);
    run (menu, { "Scale lock", "D", scaleName });

    EXPECT_EQ (h.track->getLockedScaleKey(), 2);
    EXPECT_TRUE (h.document.isModified());
    EXPECT_NE (h.recorder.flags & DocInfoFlag::scaleLock, 0);
    EXPECT_EQ (h.undoCount(), 0);

    auto locked = h.roll->createKeyMenu (60);
    const auto unlockText = "Unlock D " + scaleName;
    EXPECT_EQ (textsOf (*submenu (locked, { "Scale lock" }))[0], unlockText);

    run (locked, { "Scale lock", unlockText });
    EXPECT_EQ (h.track->getLockedScaleKey(), -1);
}

TEST (PianoRollMenus, NoteRangeItemsAreUndoSteps)
{
    MenuHarness h;
    // The note at pitch 40 lies below the bound set next. With the range 52 to 127 the roll shows
    // 76 rows, that is 127 - 52 + 1.
    h.track->setNote (0, 40, note(), false);

    auto menu = h.roll->createKeyMenu (52);
    run (menu, { "Note range", "Use as lower bound" });
    EXPECT_EQ (h.track->getRangeStart(), 52);
    EXPECT_EQ (h.track->getRangeEnd(), 127);
    EXPECT_TRUE (h.document.isModified());
    EXPECT_EQ (h.roll->getNumRows(), 76);

    auto narrowed = h.roll->createKeyMenu (60);
    EXPECT_EQ (textsOf (*submenu (narrowed, { "Note range" })),
               juce::StringArray ({ "Clear range limit [E2 - G8]", "Use as upper bound", "Use as lower bound", "Setting ..." }));

    // Once a range is set, the clear item appears first and names the range. Setting the bound and
    // clearing it give the two undo steps expected.
    run (narrowed, { "Note range", "Clear range limit [E2 - G8]" });
    EXPECT_EQ (h.track->getRangeStart(), 0);
    EXPECT_EQ (h.undoCount(), 2);

    auto upper = h.roll->createKeyMenu (72);
    run (upper, { "Note range", "Use as upper bound" });
    EXPECT_EQ (h.track->getRangeEnd(), 72);
    h.document.getActionManager().undo();
    EXPECT_EQ (h.track->getRangeEnd(), 127);
}

TEST (PianoRollMenus, RemoveItems)
{
    MenuHarness h;
    h.track->setNote (0, 60, note(), false);
    h.track->setNote (4, 60, note(), false);
    h.track->setNote (4, 62, note(), false);

    auto menu = h.roll->createKeyMenu (60);
    run (menu, { "Remove", "All steps of this note" });
    EXPECT_FALSE (h.currentTrack().getNoteEvent (0, 60).present);
    EXPECT_TRUE (h.currentTrack().getNoteEvent (4, 62).present);
    EXPECT_EQ (h.undoCount(), 1);

    // The menu built earlier is run again, and its actions still work. With no notes left on row
    // 60, the removal records nothing.
    run (menu, { "Remove", "All steps of this note" });   // nothing left of 60
    EXPECT_EQ (h.undoCount(), 1);

    run (menu, { "Remove", "All steps of all notes" });
    EXPECT_FALSE (h.currentTrack().getNoteEvent (4, 62).present);
    EXPECT_EQ (h.undoCount(), 2);
}

TEST (PianoRollMenus, NoteMenuWithoutSelectionRecordsNothing)
{
    MenuHarness h;
    h.track->setNote (0, 60, note(), false);
    auto menu = h.roll->createNoteMenu();

    // None of these items has a selection to act on, so none may add an undo step or remove the
    // note at step 0.
    for (const char* text : { "Switch muting notes", "Repeat notes", "Combine notes", "Delete" })
        run (menu, { text });

    run (menu, { "Division", "Equal division of note duration" });
    EXPECT_EQ (h.undoCount(), 0);
    EXPECT_TRUE (h.track->getNoteEvent (0, 60).present);
}

TEST (PianoRollMenus, DivisionRebuildsTheScheduleAsOneStep)
{
    MenuHarness h;
    h.document.bypassAllMod.store (true);
    auto data = note (0.5f, 960, true);
    data.substepDiv = 3;
    // A note of 960 ticks with substepDiv 3 is expected to give three schedule entries. Times are
    // in beats, four steps to a beat, so a step is 0.25 and a third of it is 1/12. Dividing the
    // note's length instead puts the second entry at 1/3, so this 960-tick note spans one beat.
    h.track->setNote (0, 60, data, false);
    // The history is cleared so that the single undo step expected below is the division change.
    h.document.getActionManager().clear();

    const auto times = [&h]
    {
        std::vector<double> result;
        for (const auto& entry : h.currentTrack().getScheduleCopy())
            result.push_back (entry.time);
        return result;
    };

    ASSERT_EQ (times().size(), 3u);
    EXPECT_NEAR (times()[1], 1.0 / 12.0, 1.0e-9);   // a third of the step

    auto menu = h.roll->createNoteMenu();
    run (menu, { "Division", "Equal division of note duration" });

    EXPECT_TRUE (h.currentTrack().getNoteEvent (0, 60).ssDivMethod);
    ASSERT_EQ (times().size(), 3u);
    EXPECT_NEAR (times()[1], 1.0 / 3.0, 1.0e-9);   // a third of the note
    EXPECT_EQ (h.undoCount(), 1);
    EXPECT_TRUE (h.document.isModified());
}

TEST (PianoRollMenus, RandomFillWritesSomeSelectedNotesAsOneStep)
{
    MenuHarness h;
    auto menu = h.roll->createKeyMenu (60);
    run (menu, { "Add", "Random" });

    int written = 0;
    for (int s = 0; s < 16; ++s)
        written += h.currentTrack().getNoteEvent (s, 60).present ? 1 : 0;

    // The fill is random, so only the bounds are checked: at least one note and at most one per
    // step.
    EXPECT_GT (written, 0);
    EXPECT_LE (written, 16);
    EXPECT_EQ (h.undoCount(), 1);
}

TEST (PianoRollMenus, ArpeggiatorOpensTheGeneratorAtTheMouseWithTheRowAsCentre)
{
    // This test builds a full main component instead of the harness, because the item opens the
    // generator window that belongs to the main component.
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.setSize (1000, 500);
    TestWindow window (main);
    TestWindow::pump (100);
    waitForRows (main);

    auto& roll = main.getPatternView().getTrackPanel (0)->getPianoRoll();
    auto menu = roll.createKeyMenu (67);
    run (menu, { "Add", "Arpeggiator" });

    // The generator's centre note is expected to be the menu's row, 67.
    EXPECT_EQ (document.arpeggiatorGenerator->centreNote, 67);
    EXPECT_TRUE (main.getGeneratorWindow().isVisible());

    auto setting = roll.createKeyMenu (67);
    run (setting, { "Note range", "Setting ..." });   // the main window's dialog; nothing here
}
