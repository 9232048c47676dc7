// A list picked with the mouse leaves the keys where they were before it opened, as a list
// closed with Escape or a click elsewhere does: Space plays right after the pick. Without a
// window manager nobody hands the keys back when the list's window goes, so the list's window
// must never take them. Mouse and keys go through the X server (XTEST), as a person's do.

#include "core/model/Pattern.h"
#include "core/model/Track.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "editors/UpperBar.h"
#include "editors/pianoroll/StepGeometry.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "modifiers/PluginButton.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/ProgramSession.h"
#include "ui/CommonBar.h"
#include "ui/DesktopHelpers.h"
#include "ui/PatternViewComponent.h"
#include "ui/widgets/SVGButton.h"

#include <gtest/gtest.h>

namespace
{
// The entry of an open list with that text.
juce::Component* listEntryTitled (juce::Component& list, const juce::String& text)
{
    for (auto* child : list.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* inside = listEntryTitled (*child, text))
            return inside;
    }
    return nullptr;
}

struct PickedList
{
    const char* name;
    std::function<juce::ComboBox& (ProgramSession&)> box;
    juce::String entry;
    std::function<bool (ProgramSession&)> taken;
};

const PickedList pickedLists[] = {
    { "a track row's steps per beat",
      [] (ProgramSession& s) -> juce::ComboBox& { return s.mainComponent().getPatternView().getTrackPanel (0)->getStepsCombo(); },
      "6 steps/beat",
      [] (ProgramSession& s) { return s.document().getCurrentPattern()->getTracks()[0]->getSubdiv() == 6; } },
    { "the pattern length",
      [] (ProgramSession& s) -> juce::ComboBox& { return s.mainComponent().getPatternUpperBar().getLengthCombo(); },
      "16 beats",
      [] (ProgramSession& s) { return s.document().getCurrentPattern()->getNumBeats() == 16; } },
};
}

TEST (ListPickKeys, AfterAPickWithTheMouseTheKeysAreWhereTheyWereBeforeTheListOpened)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    userDataFolder().createDirectory();
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.isShowing() && window.getPeer()->isFocused(); }));
    TestWindow::pump (300);
    void* const mainWindow = window.getPeer()->getNativeHandle();

    for (const auto& c : pickedLists)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (person.hasFocusIn (mainWindow));

        auto& box = c.box (session);
        const auto area = box.getScreenBounds();
        person.click ({ area.getRight() - area.getHeight() / 2, area.getCentreY() });
        auto* list = DesktopHelpers::findMenu (TestWindow::patientMs);
        ASSERT_NE (list, nullptr) << "the list opened";
        TestWindow::pump (300);

        auto* entry = listEntryTitled (*list, c.entry);
        ASSERT_NE (entry, nullptr);
        const auto at = entry->getScreenBounds().getCentre();
        person.moveTo (at);
        TestWindow::pump (300);
        person.click (at);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return DesktopHelpers::findMenu (0) == nullptr && c.taken (session); }))
            << "the pick took";

        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); }, 5000))
            << "the keyboard focus is on 0x" << juce::String::toHexString ((juce::pointer_sized_int) person.focusedWindow())
            << ", not on the main window";

        person.typeKey ("space");
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return session.document().playing.load() != 0; }, 5000))
            << "Space did not play after the pick";

        if (session.document().playing.load() != 0)
        {
            person.typeKey ("space");
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return session.document().playing.load() == 0; }));
        }

        // The keys back where they were for the next list.
        if (! person.hasFocusIn (mainWindow))
        {
            window.toFront (true);
            TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); });
        }
    }

    session.end();
    userDataFolder().deleteRecursively();
}

//==============================================================================
// A list or a button of the bars used with the mouse leaves the keys where they were: the piano
// roll with its selected note. The arrow keys move the note, not the list's value, and Delete
// removes it.
namespace
{
TrackPanel& firstRow (ProgramSession& s) { return *s.mainComponent().getPatternView().getTrackPanel (0); }
Track& firstTrack (ProgramSession& s) { return *s.document().getCurrentPattern()->getTracks()[0]; }

constexpr int notePitch = 60;

// The steps of the track's notes of that pitch (the selected ones only when asked).
std::vector<int> noteSteps (ProgramSession& s, bool onlySelected)
{
    std::vector<int> steps;
    auto& track = firstTrack (s);
    for (int step = 0; step < track.getNumSteps(); ++step)
        if (const auto& cell = track.getNoteEvent (step, notePitch); cell.present && (cell.selected || ! onlySelected))
            steps.push_back (step);
    return steps;
}

// The middle of a step of the note's row, on the screen, with the row scrolled into view.
juce::Point<int> noteOnScreen (ProgramSession& s, int step)
{
    auto& roll = firstRow (s).getPianoRoll();
    roll.setVerticalScroll ((float) (roll.getNumRows() - 1 - roll.noteNumberToRow (notePitch)) * roll.getRowHeight()
                            - (float) roll.getHeight() / 2.0f);
    TestWindow::pump (50);
    auto& track = firstTrack (s);
    const StepGeometry geometry (s.document(), track.getSubdiv(), track.getNumSteps());
    const juce::Point<float> local { geometry.stepToX (step + 0.5) + 0.5f,
                                     std::floor (roll.getRowTop (roll.noteNumberToRow (notePitch)) + roll.getRowHeight() / 2.0f) };
    return roll.localPointToGlobal (local).roundToInt();
}

juce::Point<int> middleOnScreen (juce::Component& c) { return c.getScreenBounds().getCentre(); }

// Where a list is clicked to open it: its arrow, or the text it shows (a list whose text takes
// a click for typing opens on its arrow only).
enum class ListPart
{
    arrow,
    text
};

// Opens a list with a click on that part of it; the open list.
juce::Component* openList (ScreenUser& person, juce::ComboBox& box, ListPart part = ListPart::arrow)
{
    const auto area = box.getScreenBounds();
    person.click ({ part == ListPart::arrow ? area.getRight() - area.getHeight() / 2 : area.getX() + area.getWidth() / 3,
                    area.getCentreY() });
    auto* list = DesktopHelpers::findMenu (TestWindow::patientMs);
    TestWindow::pump (300);   // a list ignores a release right after it opens
    return list;
}

// Picks an entry of a list with the mouse; true once the list has closed.
bool pickFromList (ScreenUser& person, juce::ComboBox& box, const juce::String& entryText,
                   ListPart part = ListPart::arrow)
{
    auto* list = openList (person, box, part);
    if (list == nullptr)
        return false;
    auto* entry = listEntryTitled (*list, entryText);
    if (entry == nullptr)
        return false;
    const auto at = entry->getScreenBounds().getCentre();
    person.moveTo (at);
    TestWindow::pump (300);
    person.click (at);
    return TestWindow::pumpUntil ([] { return DesktopHelpers::findMenu (0) == nullptr; });
}

bool openAndEscape (ScreenUser& person, juce::ComboBox& box, ListPart part = ListPart::arrow)
{
    if (openList (person, box, part) == nullptr)
        return false;
    person.typeKey ("Escape");
    return TestWindow::pumpUntil ([] { return DesktopHelpers::findMenu (0) == nullptr; });
}

// Whether the selected notes come to be at those steps.
bool selectedAt (ProgramSession& s, const std::vector<int>& steps, int timeoutMs = TestWindow::patientMs)
{
    return TestWindow::pumpUntil ([&] { return noteSteps (s, true) == steps; }, timeoutMs);
}

bool noteAt (ProgramSession& s, int step) { return selectedAt (s, { step }); }

struct BarUse
{
    const char* name;
    // Uses the list or button with the mouse, the note at that step selected and the roll holding
    // the keys; true when the use did what it does.
    std::function<bool (ScreenUser&, ProgramSession&, int noteStep)> use;
    // What the list shows, which the keys must leave as the use left it.
    std::function<int (ProgramSession&)> shown;
    const char* arrow;
    int arrowSteps;
};

int stepsPerBeat (ProgramSession& s) { return firstTrack (s).getSubdiv(); }
int patternBeats (ProgramSession& s) { return s.document().getCurrentPattern()->getNumBeats(); }

const BarUse barUses[] = {
    { "6 steps/beat picked from the row's list",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          return pickFromList (person, firstRow (s).getStepsCombo(), "6 steps/beat") && stepsPerBeat (s) == 6;
      },
      stepsPerBeat, "Right", 1 },
    { "5 steps/beat picked from the row's list opened with a click on its text",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          return pickFromList (person, firstRow (s).getStepsCombo(), "5 steps/beat", ListPart::text) && stepsPerBeat (s) == 5;
      },
      stepsPerBeat, "Right", 1 },
    { "Ch#3 picked from the row's channel list opened with a click on its text",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          return pickFromList (person, firstRow (s).getChannelCombo(), "Ch#3", ListPart::text)
                 && firstTrack (s).midiOutChannel.load() == 3;
      },
      [] (ProgramSession& s) { return firstTrack (s).midiOutChannel.load(); }, "Right", 1 },
    { "the row's steps/beat list opened and closed with Escape",
      [] (ScreenUser& person, ProgramSession& s, int) { return openAndEscape (person, firstRow (s).getStepsCombo()); },
      stepsPerBeat, "Right", 1 },
    { "the row's output list opened and closed with Escape",
      [] (ScreenUser& person, ProgramSession& s, int) { return openAndEscape (person, *firstRow (s).getOutputCombo()); },
      [] (ProgramSession& s) { return firstRow (s).getOutputCombo()->getSelectedId(); }, "Right", 1 },
    { "the row's output list opened with a click on its text and closed with Escape",
      [] (ScreenUser& person, ProgramSession& s, int)
      { return openAndEscape (person, *firstRow (s).getOutputCombo(), ListPart::text); },
      [] (ProgramSession& s) { return firstRow (s).getOutputCombo()->getSelectedId(); }, "Right", 1 },
    { "the row's mute cell",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          auto& cells = firstRow (s).getMuteSoloRecButtons();
          const auto area = cells.getScreenBounds();
          person.click ({ area.getX() + area.getWidth() / (2 * cells.getNumColumns()), area.getCentreY() });
          return TestWindow::pumpUntil ([&s] { return firstTrack (s).getMute() != 0; });
      },
      {}, "Right", 1 },
    { "a modifier's light in the row",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          auto& button = *firstRow (s).getModifierButtons().front();
          const bool bypassed = button.getModulator()->isBypassed();
          const auto area = button.getScreenBounds();
          person.click ({ area.getX() + area.getHeight() / 2, area.getCentreY() });
          return TestWindow::pumpUntil ([&] { return button.getModulator()->isBypassed() != bypassed; });
      },
      {}, "Right", 1 },
    { "the undo arrow, after the note moved",
      [] (ScreenUser& person, ProgramSession& s, int step)
      {
          person.typeKey ("Right");
          if (! noteAt (s, step + 1))
              return false;
          person.click (middleOnScreen (s.mainComponent().getCommonBar().getUndoButton()));
          return noteAt (s, step);
      },
      {}, "Right", 1 },
    { "the redo arrow, after the note moved and Ctrl+Z",
      [] (ScreenUser& person, ProgramSession& s, int step)
      {
          person.typeKey ("Right");
          if (! noteAt (s, step + 1))
              return false;
          person.controlKey (true);
          person.typeKey ("z");
          person.controlKey (false);
          if (! noteAt (s, step))
              return false;
          person.click (middleOnScreen (s.mainComponent().getCommonBar().getRedoButton()));
          return noteAt (s, step + 1);
      },
      {}, "Right", 1 },
    { "the select tool's lit cell",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          auto& tools = s.mainComponent().getPatternUpperBar().getToolSwitch();
          const auto area = tools.getScreenBounds();
          person.click ({ area.getX() + area.getWidth() / 6, area.getCentreY() });
          return s.document().editTool == PianoRoll::selectTool;
      },
      {}, "Left", -1 },
    { "the 1 ms nudge",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          person.click (middleOnScreen (s.mainComponent().getUpperBar().getNudgeButton (UpperBar::oneMsForward)));
          return true;
      },
      {}, "Right", 1 },
    { "16 beats picked from the pattern's length list",
      [] (ScreenUser& person, ProgramSession& s, int)
      {
          return pickFromList (person, s.mainComponent().getPatternUpperBar().getLengthCombo(), "16 beats")
                 && patternBeats (s) == 16;
      },
      patternBeats, "Left", -1 },
};
}

TEST (ListPickKeys, AfterAListOrAButtonOfTheBarsIsUsedTheKeysStayWithTheSelectedNote)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    userDataFolder().createDirectory();
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.isShowing() && window.getPeer()->isFocused(); }));
    TestWindow::pump (300);
    session.document().editTool = PianoRoll::selectTool;
    firstTrack (session).clearSteps (0, -1);

    for (const auto& c : barUses)
    {
        SCOPED_TRACE (c.name);
        [&]
        {
            auto& track = firstTrack (session);
            const int step = track.getSubdiv() * 2;   // beat 3
            NoteData data;
            data.velocity = 0.5f;
            data.durationTick = 120;
            track.setNote (step, notePitch, data, true);
            TestWindow::pump (50);

            person.click (noteOnScreen (session, step));
            ASSERT_TRUE (noteAt (session, step)) << "the click selected the note";
            ASSERT_TRUE (firstRow (session).getPianoRoll().hasKeyboardFocus (false));

            ASSERT_TRUE (c.use (person, session, step)) << "the use took";
            const int shown = c.shown ? c.shown (session) : 0;
            // A longer pattern repeats the note, selected.
            auto moved = noteSteps (session, true);
            ASSERT_FALSE (moved.empty());
            for (auto& s : moved)
                s += c.arrowSteps;

            person.typeKey (c.arrow);
            EXPECT_TRUE (selectedAt (session, moved, 5000)) << c.arrow << " did not move the note";
            if (c.shown)
                EXPECT_EQ (c.shown (session), shown) << c.arrow << " turned the list";

            person.typeKey ("Delete");
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return noteSteps (session, false).empty(); }, 5000))
                << "Delete did not remove the note";
        }();

        firstTrack (session).clearSteps (0, -1);
        session.document().getActionManager().clear();
    }

    session.end();
    userDataFolder().deleteRecursively();
}
