// The piano roll's two context menus: the note menu over the grid (the selected notes) and the
// key menu over the keyboard strip (one pitch of the track).

#include "editors/PianoRoll.h"

#include "chords/GeneratorWindow.h"
#include "chords/Scale.h"
#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "ui/NoteNames.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/TrevantMainComponent.h"
#include "ui/widgets/MenuItems.h"

namespace
{
using SafeRoll = juce::Component::SafePointer<PianoRoll>;

// An item whose action runs on the roll when it still exists.
juce::PopupMenu::Item rollItem (const juce::String& text, PianoRoll* roll, std::function<void (PianoRoll&)> action)
{
    // Every item gets the same ID 1. The menus are shown with no result callback, so the item's
    // own action is what tells the choices apart.
    juce::PopupMenu::Item item (text);
    item.itemID = 1;
    // The menu is shown asynchronously and can outlive the roll. The action holds a SafePointer,
    // so if the roll was deleted before the click, the action does nothing.
    item.action = [safe = SafeRoll (roll), action = std::move (action)]
    {
        if (auto* r = safe.getComponent())
            action (*r);
    };
    return item;
}

// The same, showing on its right the key bound to the command in the piano roll.
juce::PopupMenu::Item shortcutItem (const juce::String& text, int command, PianoRoll* roll,
                                    std::function<void (PianoRoll&)> action)
{
    // A rollItem is built here only to reuse its guarded action. The label and the shortcut text
    // from the pianoRoll context then go to makeMenuItemWithShortcut, so the menu shows the same
    // key that keyPressed acts on.
    auto item = rollItem (text, roll, std::move (action));
    return makeMenuItemWithShortcut (text, ShortcueKeyManager::getInstance().getShortcutText (ShortcutContext::pianoRoll, command),
                                     std::move (item.action));
}

// A header item carrying a submenu and no action. Its ID stays at the Item default.
juce::PopupMenu::Item submenuItem (const juce::String& title, juce::PopupMenu submenu)
{
    juce::PopupMenu::Item item (title);
    item.subMenu = std::make_unique<juce::PopupMenu> (std::move (submenu));
    return item;
}

// Where a menu opens: at the mouse, with the roll's look-and-feel.
juce::PopupMenu::Options atTheMouse()
{
    // A 1×1 screen rectangle at the mouse, so the menu opens where the click happened.
    return juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + juce::Desktop::getMousePosition());
}

// Eight preset velocities on the 0–127 scale. The Modify submenu divides each by 127 to get 0..1,
// so 127 gives 1.0 and 60 gives about 0.472.
constexpr int modifyVelocities[] = { 0, 20, 40, 60, 80, 100, 120, 127 };
}

//==============================================================================
juce::PopupMenu PianoRoll::createNoteMenu()
{
    juce::PopupMenu menu;
    // Menus built here draw with the roll's look-and-feel. Shortcut labels come from the same
    // pianoRoll context as keyPressed.
    menu.setLookAndFeel (&getLookAndFeel());

    menu.addItem (shortcutItem ("Switch muting notes", ShortcutCommand::switchMuting, this,
                                [] (PianoRoll& r) { r.toggleMuteOfSelection(); }));
    menu.addItem (shortcutItem ("Repeat notes", ShortcutCommand::repeat, this,
                                [] (PianoRoll& r) { r.repeatSelection(); }));
    menu.addItem (shortcutItem ("Combine notes", ShortcutCommand::combine, this,
                                [] (PianoRoll& r) { r.combineSelection(); }));
    menu.addItem (shortcutItem ("Delete", ShortcutCommand::deleteSelection, this,
                                [] (PianoRoll& r) { r.deleteSelection(); }));

    // false divides the step equally and true divides the note's duration. Both go through
    // setDivisionMethodOfSelection, which records an undo step only when some selected cell
    // actually changed.
    juce::PopupMenu division;
    division.addItem (rollItem ("Equal division of step", this, [] (PianoRoll& r) { r.setDivisionMethodOfSelection (false); }));
    division.addItem (rollItem ("Equal division of note duration", this, [] (PianoRoll& r) { r.setDivisionMethodOfSelection (true); }));
    // The header from makeSubmenuHeaderItem gets its text and the division submenu attached here
    // before it joins the menu.
    auto divisionItem = makeSubmenuHeaderItem ("Division");
    divisionItem.text = "Division";
    divisionItem.subMenu = std::make_unique<juce::PopupMenu> (std::move (division));
    menu.addItem (std::move (divisionItem));
    return menu;
}

juce::PopupMenu PianoRoll::createKeyMenu (int noteNo)
{
    // n is captured by value in every action below, because the asynchronous menu runs them after
    // this call has returned.
    const int n = noteNo;

    // Fills, clears and velocity changes of the row: one undo step each, and the row's notes
    // refreshed everywhere.
    const auto rowEdit = [this] (const juce::String& text, std::function<bool (Track&)> edit, RecordWhen when)
    {
        // recordEdit is called inside the action and its lambda finishes there, so capturing r and
        // edit by reference is enough. After the edit the roll repaints, takes keyboard focus back
        // and notifies listeners.
        return rollItem (text, this, [edit = std::move (edit), when] (PianoRoll& r)
        {
            r.recordEdit ([&r, &edit] { return edit (*r.track); }, when);
            r.repaint();
            r.grabFocusIfShowing();
            r.notifyNotesChanged();
        });
    };

    juce::PopupMenu add;
    // fillNotesEvery (n, 1, 0) fills every step of the row. Each fill lambda reports true whatever
    // happens and is paired with RecordWhen::ifChanged.
    add.addItem (rowEdit ("All steps", [n] (Track& t) { t.fillNotesEvery (n, 1, 0); return true; }, RecordWhen::ifChanged));

    // Nine submenus, k = 2..10, each with k offsets 0..k-1. For example, "Every 4 step" → "1
    // offset" calls fillNotesEvery (n, 4, 1).
    for (int k = 2; k <= 10; ++k)
    {
        juce::PopupMenu every;
        for (int j = 0; j < k; ++j)
            every.addItem (rowEdit (juce::String (j) + " offset", [n, k, j] (Track& t) { t.fillNotesEvery (n, k, j); return true; },
                                    RecordWhen::ifChanged));
        add.addItem (submenuItem ("Every " + juce::String (k) + " step", std::move (every)));
    }

    add.addSeparator();
    // Random goes through fillRowRandomly, which records with recordEdit's default mode.
    add.addItem (rollItem ("Random", this, [n] (PianoRoll& r) { r.fillRowRandomly (n); }));
    add.addSeparator();
    add.addItem (rollItem ("Arpeggiator", this, [n] (PianoRoll& r)
    {
        r.showArpeggiator (n);
        r.grabFocusIfShowing();
    }));

    // selectNotesEvery takes (k, j, n), while fillNotesEvery takes (n, k, j). Only "All steps"
    // notifies listeners; the every-k selections just repaint.
    const auto selectEvery = [this, n] (const juce::String& text, int k, int j, bool notify)
    {
        return rollItem (text, this, [n, k, j, notify] (PianoRoll& r)
        {
            r.track->selectNotesEvery (k, j, n);

            if (notify)
                r.notifyNotesChanged();
            else
                r.repaint();

            r.grabFocusIfShowing();
        });
    };

    juce::PopupMenu select;
    select.addItem (selectEvery ("All steps", 1, 0, true));

    // Selection offers k = 2..8, fewer than the 2..10 that Add offers.
    for (int k = 2; k <= 8; ++k)
    {
        juce::PopupMenu every;
        for (int j = 0; j < k; ++j)
            every.addItem (selectEvery (juce::String (j) + " offset", k, j, false));
        select.addItem (submenuItem ("Every " + juce::String (k) + " step", std::move (every)));
    }

    juce::PopupMenu remove;
    // Unlike the fills, both removals return the track's own result to recordEdit.
    remove.addItem (rowEdit ("All steps of this note", [n] (Track& t) { return t.removeNotesOfPitch (n); }, RecordWhen::ifChanged));
    remove.addItem (rowEdit ("All steps of all notes", [] (Track& t) { return t.clearSteps (0, -1); }, RecordWhen::ifChanged));

    juce::PopupMenu modify;

    for (int velocity : modifyVelocities)
    {
        // For example, 100 becomes 100 / 127 ≈ 0.787 for both the single-pitch and the all-notes
        // item.
        const float value = (float) velocity / 127.0f;
        juce::PopupMenu targets;
        targets.addItem (rowEdit ("for this note", [n, value] (Track& t) { t.setVelocityOfPitch (n, value); return true; },
                                  RecordWhen::ifChanged));
        targets.addItem (rowEdit ("for all notes", [value] (Track& t) { t.setVelocityOfAllNotes (value); return true; },
                                  RecordWhen::ifChanged));
        modify.addItem (submenuItem ("Set original velocity to " + juce::String (velocity), std::move (targets)));
    }

    juce::PopupMenu scaleLock;
    juce::String lockName;

    // The unlock item appears only when getLockedScaleName reports a locked scale. It also fills
    // lockName for the label. Scale changes go straight to the track and mark the document
    // changed, without recordEdit.
    if (track->getLockedScaleName (&lockName))
    {
        scaleLock.addItem (rollItem ("Unlock " + lockName, this, [] (PianoRoll& r)
        {
            r.track->unlockScale (true);
            r.document.markChanged();
            r.repaint();
        }));
    }

    // Labels are read from the scale list now. The click looks up scales[i] again by index, so it
    // takes whatever scale sits at i at that time.
    const auto& scales = ScaleMananger::getInstance().scales;

    // Twelve pitch-class submenus, each listing every scale.
    for (int key = 0; key < 12; ++key)
    {
        juce::PopupMenu scaleItems;

        for (size_t i = 0; i < scales.size(); ++i)
        {
            scaleItems.addItem (rollItem (scales[i].name, this, [key, i] (PianoRoll& r)
            {
                r.track->lockScale (key, ScaleMananger::getInstance().scales[i], true);
                r.document.markChanged();
                r.repaint();
            }));
        }

        scaleLock.addItem (submenuItem (getPitchClassName (key), std::move (scaleItems)));
    }

    // The range is computed from the track at click time, so "Use as upper bound" keeps whatever
    // start the track has then.
    const auto rangeItem = [this] (const juce::String& text, std::function<std::pair<int, int> (const Track&)> range)
    {
        return rollItem (text, this, [range = std::move (range)] (PianoRoll& r) { r.setNoteRangeAsOneStep (range (*r.track)); });
    };

    juce::PopupMenu noteRange;

    // "Clear range limit" appears only when the range is narrower than 0..127, and its label shows
    // the current bounds.
    if (track->getRangeStart() != 0 || track->getRangeEnd() != 127)
        noteRange.addItem (rangeItem ("Clear range limit [" + getNoteName (track->getRangeStart()) + " - "
                                          + getNoteName (track->getRangeEnd()) + "]",
                                      [] (const Track&) { return std::pair<int, int> { 0, 127 }; }));

    noteRange.addItem (rangeItem ("Use as upper bound", [n] (const Track& t) { return std::pair<int, int> { t.getRangeStart(), n }; }));
    noteRange.addItem (rangeItem ("Use as lower bound", [n] (const Track& t) { return std::pair<int, int> { n, t.getRangeEnd() }; }));
    // The dialog opens only when the roll sits inside a TrevantMainComponent; otherwise the click
    // does nothing.
    noteRange.addItem (rollItem ("Setting ...", this, [] (PianoRoll& r)
    {
        if (auto* main = r.findParentComponentOfClass<TrevantMainComponent>())
            main->showNoteRangeDialog (*r.track);
    }));

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (submenuItem ("Add", std::move (add)));
    menu.addItem (submenuItem ("Select", std::move (select)));
    menu.addItem (submenuItem ("Remove", std::move (remove)));
    menu.addItem (submenuItem ("Modify", std::move (modify)));
    menu.addSeparator();
    menu.addItem (submenuItem ("Scale lock", std::move (scaleLock)));
    menu.addSeparator();
    menu.addItem (submenuItem ("Note range", std::move (noteRange)));
    return menu;
}

//==============================================================================
void PianoRoll::showNoteMenu()
{
    // Any note sounded by the current press stops before the menu opens, so it does not ring while
    // the menu is up.
    stopSounding();
    createNoteMenu().showMenuAsync (atTheMouse());
}

void PianoRoll::showKeyMenu (int noteNo)
{
    stopSounding();
    createKeyMenu (noteNo).showMenuAsync (atTheMouse());
}

void PianoRoll::showArpeggiator (int noteNo)
{
    // centreNote is set whenever a generator exists, even if no main component is found below.
    if (auto* generator = document.arpeggiatorGenerator.get())
        generator->centreNote = noteNo;

    auto* main = findParentComponentOfClass<TrevantMainComponent>();

    if (main == nullptr)
        return;

    auto& window = main->getGeneratorWindow();
    // The mouse position is converted into the main component's coordinates, the window is centred
    // on it, and toFront (false) brings it forward without taking keyboard focus.
    const auto mouse = main->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    window.setCentrePosition (mouse);
    window.setVisible (true);
    window.toFront (false);
}

void PianoRoll::fillRowRandomly (int noteNo)
{
    // Uses recordEdit's default recording mode. The lambda always reports true.
    recordEdit ([this, noteNo]
    {
        track->fillNoteRandomly (noteNo, 0.5f);
        return true;
    });

    notifyNotesChanged();
    grabFocusIfShowing();
}

void PianoRoll::setNoteRangeAsOneStep (std::pair<int, int> range)
{
    // Both ends are clamped into 0..127. For example, (-5, 140) becomes (0, 127).
    const int low = juce::jlimit (0, 127, range.first);
    const int high = juce::jlimit (0, 127, range.second);

    // An unchanged range returns early, so no empty undo step is added.
    if (low == track->getRangeStart() && high == track->getRangeEnd())
        return;

    auto action = std::make_unique<TrackRangeChangeAction> (&document, pattern->getUuid(), track->getUuid());
    // The before and after states are captured around setNoteRange, so the action holds both ends
    // of the change when it reaches the action manager.
    action->captureBefore (*track);
    track->setNoteRange (low, high);
    action->captureAfter (*track);
    document.getActionManager().perform (std::move (action));
    document.markChanged();
}

void PianoRoll::grabFocusIfShowing()
{
    // After a menu action, keys go back to the roll so its shortcuts work again. This is done only
    // while the roll is on screen.
    if (isShowing())
        grabKeyboardFocus();
}
