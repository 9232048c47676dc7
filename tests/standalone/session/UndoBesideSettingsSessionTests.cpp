// A track's name and its M, S and R are no undo steps: Ctrl+Z right after one of them undoes the
// edit before it and leaves the change as it is, and Ctrl+Y brings the edit back beside it. Done
// as a person does it, in the standalone program's window.

#include "support/ProgramSession.h"
#include "support/SessionSteps.h"

#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace SessionSteps;

Track& trackOf (ProgramSession& s) { return *s.document().getCurrentPattern()->getTracks().front(); }

// One of the M, S, R cells, as the track holds it and as its row shows it.
juce::String cellShown (ProgramSession& s, int column)
{
    const int held = column == 0 ? trackOf (s).getMute() : column == 1 ? trackOf (s).getSolo() : trackOf (s).getRec();
    return juce::String (held) + " shown " + juce::String (row (s, 0).getMuteSoloRecButtons().getCellState (column, 0));
}

void clickCell (ProgramSession& s, int column)
{
    auto& buttons = row (s, 0).getMuteSoloRecButtons();
    ProgramSession::click (buttons, cellOf (buttons, column));
}

struct SettingCase
{
    const char* what;
    std::function<void (ProgramSession&)> change;
    std::function<juce::String (ProgramSession&)> shown;
};

const SettingCase settingCases[] = {
    { "name",
      [] (ProgramSession& s)
      {
          auto& label = row (s, 0).getNameLabel();
          const auto p = label.getLocalBounds().getCentre().toFloat();
          TestWindow::mouseEventOn (label, p, {}, 1000);
          TestWindow::mouseEventOn (label, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 10);
          TestWindow::mouseEventOn (label, p, {}, 80);
          TestWindow::mouseEventOn (label, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 80);
          TestWindow::mouseEventOn (label, p, {}, 80);
          TestWindow::pump (20);
          auto* editor = label.getCurrentTextEditor();
          ASSERT_NE (editor, nullptr) << "a double-click on the name opens no field";
          ProgramSession::typeText (*editor, "Kick");
          ProgramSession::key (*editor, juce::KeyPress (juce::KeyPress::returnKey));
      },
      [] (ProgramSession& s) { return trackOf (s).getName() + " shown " + row (s, 0).getNameLabel().getText(); } },
    { "mute", [] (ProgramSession& s) { clickCell (s, 0); }, [] (ProgramSession& s) { return cellShown (s, 0); } },
    { "solo", [] (ProgramSession& s) { clickCell (s, 1); }, [] (ProgramSession& s) { return cellShown (s, 1); } },
    { "record arming", [] (ProgramSession& s) { clickCell (s, 2); }, [] (ProgramSession& s) { return cellShown (s, 2); } },
};
}

TEST (UndoBesideSettings, ANoteEditIsUndoneAndRedoneAroundATrackSettingChangedAfterIt)
{
    ProgramSession session (FakeMidiSystem::create());
    auto& main = session.mainComponent();
    auto& actions = session.document().getActionManager();

    auto& tools = main.getPatternUpperBar().getToolSwitch();
    ProgramSession::click (tools, cellOf (tools, 1));
    ASSERT_EQ (tools.getSelectedIndex(), 1);

    int step = 1;   // between the starter kicks, which stand on every eighth step
    for (auto& c : settingCases)
    {
        SCOPED_TRACE (c.what);
        constexpr int noteNo = 36;
        const auto noteThere = [&] { return trackOf (session).getNoteEvent (step, noteNo).present; };

        // A note drawn with the pencil into an empty cell of Track1's roll: one undo step.
        auto& roll = row (session, 0).getPianoRoll();
        const auto cell = cellIn (session, roll, step, noteNo);
        ASSERT_TRUE (roll.getLocalBounds().reduced (PianoRoll::keyboardWidth, 0).contains (cell)) << cell.toString();
        ASSERT_FALSE (noteThere());
        const int before = actions.getNumActions();
        ProgramSession::click (roll, cell);
        ASSERT_TRUE (noteThere());
        ASSERT_EQ (actions.getNumActions(), before + 1);

        const auto unchanged = c.shown (session);
        c.change (session);
        const auto changed = c.shown (session);
        ASSERT_NE (changed, unchanged);
        EXPECT_EQ (actions.getNumActions(), before + 1) << "the change was recorded as an undo step";

        ProgramSession::key (main, ctrl ('z'));
        EXPECT_FALSE (noteThere()) << "Ctrl+Z did not undo the note";
        EXPECT_EQ (c.shown (session), changed) << "after Ctrl+Z";

        ProgramSession::key (main, ctrl ('y'));
        EXPECT_TRUE (noteThere()) << "Ctrl+Y did not bring the note back";
        EXPECT_EQ (c.shown (session), changed) << "after Ctrl+Y";

        step += 2;
    }
}
