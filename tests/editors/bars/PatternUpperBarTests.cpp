/*
 * Tests PatternUpperBar, the bar above the pattern editor: where its controls go at each width and
 * in compact mode, how its length combo lists and sets lengths, and that each track command is a
 * single undo step whose undo restores the pattern exactly. The fixture gives the current pattern
 * three tracks and an empty undo history, so each test counts only the steps it makes itself. The
 * helpers read track names and the pitches in use and set the selection; the cases compare these
 * inside each step and again after it. Further tests cover a knob gesture still open when a
 * command runs, view state that must not mark the song modified, painting of the tool switch from
 * any origin, and the chord button inside the main component.
 */
#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/EditorTestSupport.h"
#include "chords/ChordInputWindow.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
using juce::Rectangle;

// Names in track order, for comparing with an expected list.
juce::StringArray trackNames (const Pattern& pattern)
{
    juce::StringArray names;
    for (auto& track : pattern.getTracks())
        names.add (track->getName());
    return names;
}

// Each pitch from 0 to 127 that has a note on any step, once and in ascending order; the break
// stops at the first step found, so a pitch used on several steps still appears a single time.
std::vector<int> pitchesOf (const Track& track)
{
    std::vector<int> pitches;
    for (int note = 0; note < 128; ++note)
        for (int step = 0; step < track.getNumSteps(); ++step)
            if (track.getNoteEvent (step, note).present)
            {
                pitches.push_back (note);
                break;
            }
    return pitches;
}

// Clears every track's selection before selecting the given indexes, so no case inherits the
// previous one's selection; an empty list leaves nothing selected, and each index must be below
// the track count.
void selectOnly (Pattern& pattern, std::initializer_list<int> indexes)
{
    for (auto& track : pattern.getTracks())
        track->setSelected (false);
    for (int i : indexes)
        pattern.getTracks()[(size_t) i]->setSelected (true);
}

// A bar of 880 x 30 in a window; the current pattern has tracks "Track1" .. "Track3".
class PatternBar : public ::testing::Test
{
protected:
    // A new document's pattern already has Track1; two more make Track1 to Track3, and clearing
    // the history keeps those additions out of every step count.
    void SetUp() override
    {
        pattern = document.getCurrentPattern();
        pattern->addNewTrack ({});
        pattern->addNewTrack ({});
        document.getActionManager().clear();
        bar.setSize (880, 30);
        window = std::make_unique<TestWindow> (bar);
    }

    // The bar fills the window, so the centre of a control's bounds in the bar is also the point
    // to click in the window.
    void click (juce::Component& c) { window->click (c.getBounds().getCentre().toFloat()); }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    // Declared after the document it is built from; the window is made in SetUp only once the bar
    // has its size.
    PatternUpperBar bar { document };
    std::unique_ptr<TestWindow> window;
};

TEST_F (PatternBar, LaysOutAlongTheHeaderColumn)
{
    // One expected layout: the width, the compact flag written to shrinkModCtrl, and each
    // control's bounds, with an empty rectangle for a control that gets no room.
    struct Case
    {
        const char* name;
        int width;
        bool compact;
        Rectangle<int> combo, add, remove, duplicate, separate, byPitch, tools, chord, autoScroll;
    };

    // Wide: the combo ends at x 88 and the 26 px buttons follow 4 px apart from x 92. Compact
    // drops duplicate and both separate buttons, so the tool switch moves from x 406 to x 156.
    // Narrow, at 420 px, leaves the tool switch only 12 px and nothing for the chord button or the
    // auto-scroll toggle.
    const Case cases[] = {
        { "wide", 880, false, { 2, 2, 86, 26 }, { 92, 2, 26, 26 }, { 122, 2, 26, 26 }, { 152, 2, 26, 26 },
          { 182, 2, 26, 26 }, { 212, 2, 26, 26 }, { 406, 2, 78, 26 }, { 494, 3, 24, 24 }, { 529, 3, 24, 24 } },
        { "compact", 880, true, { 2, 2, 86, 26 }, { 92, 2, 26, 26 }, { 122, 2, 26, 26 }, {}, {}, {},
          { 156, 2, 78, 26 }, { 244, 3, 24, 24 }, { 279, 3, 24, 24 } },
        { "narrow", 420, false, { 2, 2, 86, 26 }, { 92, 2, 26, 26 }, { 122, 2, 26, 26 }, { 152, 2, 26, 26 },
          { 182, 2, 26, 26 }, { 212, 2, 26, 26 }, { 406, 2, 12, 26 }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        document.shrinkModCtrl = c.compact;
        bar.setSize (c.width, 30);
        // Called directly because the wide and compact cases share a width of 880, and setSize to
        // an unchanged size does not lay the children out again.
        bar.resized();

        EXPECT_EQ (bar.getLengthCombo().getBounds(), c.combo);
        EXPECT_EQ (bar.getAddButton().getBounds(), c.add);
        EXPECT_EQ (bar.getRemoveButton().getBounds(), c.remove);
        EXPECT_EQ (bar.getDuplicateButton().getBounds(), c.duplicate);
        EXPECT_EQ (bar.getSeparateButton().getBounds(), c.separate);
        EXPECT_EQ (bar.getSeparateByPitchButton().getBounds(), c.byPitch);
        EXPECT_EQ (bar.getToolSwitch().getBounds(), c.tools);
        // What has no room left is only checked to be empty.
        auto orEmpty = [] (Rectangle<int> r) { return r.isEmpty() ? Rectangle<int>() : r; };
        EXPECT_EQ (orEmpty (bar.getChordButton().getBounds()), c.chord);
        EXPECT_EQ (orEmpty (bar.getAutoScrollToggle().getBounds()), c.autoScroll);
    }
}

TEST_F (PatternBar, LengthComboListsTheLengthsAndAddsTheCurrentOne)
{
    // The five fixed lengths, with 8 beats shown for a new document's pattern.
    auto& combo = bar.getLengthCombo();
    juce::StringArray texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.add (combo.getItemText (i));
    EXPECT_EQ (texts, juce::StringArray ({ "4 beats", "8 beats", "16 beats", "32 beats", "64 beats" }));
    EXPECT_EQ (combo.getText(), "8 beats");
    EXPECT_TRUE (combo.isTextEditable());
    EXPECT_EQ (combo.getTooltip(), "Length of the sequence");

    // A 12-beat pattern made current is not among the fixed lengths, so the combo appends it as a
    // sixth item and shows it.
    auto* twelve = document.addNewPattern();
    twelve->setNumBeats (12);
    document.setCurrentPattern (document.getPatterns().back());
    EXPECT_EQ (combo.getNumItems(), 6);
    EXPECT_EQ (combo.getItemText (5), "12 beats");
    EXPECT_EQ (combo.getText(), "12 beats");

    // Out of range: the combo keeps what it showed.
    twelve->setNumBeats (100);
    EXPECT_EQ (combo.getText(), "12 beats");
}

TEST_F (PatternBar, LengthChangeIsOneStepThatMovesTheSongAlong)
{
    // 16 beats with notes in its second half, then another pattern in the song after it.
    pattern->setNumBeats (16);
    auto& track = *pattern->getTracks()[0];
    // At 4 steps per beat (8 beats give 32 steps below), step 60 lies in beat 15, beyond the cut
    // that shortening to 8 beats makes.
    track.setNote (60, 64, NoteData { 0.5f, 120 }, true);   // beat 15
    auto* other = document.addNewPattern();
    // The song plays the 16-beat pattern from beat 0 and the added pattern from beat 16.
    document.getSong().insertInstance (-1, pattern);
    document.getSong().insertInstance (-1, document.getPatterns()[1]);
    document.setCurrentPattern (pattern);
    document.getActionManager().clear();
    juce::ignoreUnused (other);

    // Inside the step, 8 beats leave each track 32 steps, the second instance starts at 8 instead
    // of 16, and the song lasts 8 + 8 = 16 beats.
    expectOneUndoStep (document, [&]
    {
        auto& combo = bar.getLengthCombo();
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == "8 beats")
                combo.setSelectedItemIndex (i, juce::sendNotificationSync);

        EXPECT_EQ (pattern->getNumBeats(), 8);
        for (auto& t : pattern->getTracks())
            EXPECT_EQ (t->getNumSteps(), 32);
        EXPECT_EQ (std::next (document.getSong().getInstances().begin())->start, 8.0);
        EXPECT_EQ (document.getSong().getTotalLength(), 16.0);
    });

    // After the step the note past the cut is there again and the second instance is back at 16,
    // so shortening lost nothing for good.
    EXPECT_TRUE (pattern->getTracks()[0]->getNoteEvent (60, 64).present);
    EXPECT_EQ (std::next (document.getSong().getInstances().begin())->start, 16.0);

    // The same length again: nothing to record.
    expectNoUndoStep (document, [&] { bar.setPatternLength (16); });
}

TEST_F (PatternBar, EveryTrackCommandIsOneUndoStep)
{
    // Notes of pitches 36, 38 and 42 on the first track, some of them selected.
    auto& first = *pattern->getTracks()[0];
    // Empties the first track, so it holds only the three notes set next.
    first.clearSteps (0, -1);
    // Pitch 36 goes on step 0, 38 on step 4 and 42 on step 8; only 38 is selected, which is what
    // separating by selection moves to the copy.
    for (int note : { 36, 38, 42 })
        first.setNote (note == 36 ? 0 : note == 38 ? 4 : 8, note, NoteData { 0.5f, 120 }, true);
    first.selectNote (4, 38);
    document.getActionManager().clear();

    struct Case
    {
        const char* name;
        std::function<juce::Component&()> button;
        std::initializer_list<int> selected;
        std::function<void()> check;
    };

    // Each case gives the button to click, the track indexes to select first, and the checks to
    // make while its step is still in effect.
    const Case cases[] = {
        { "add", [&]() -> juce::Component& { return bar.getAddButton(); }, {},
          [&] { EXPECT_EQ (trackNames (*pattern), juce::StringArray ({ "Track1", "Track2", "Track3", "Track4" })); } },
        { "remove two", [&]() -> juce::Component& { return bar.getRemoveButton(); }, { 0, 2 },
          [&] { EXPECT_EQ (trackNames (*pattern), juce::StringArray ({ "Track2" })); } },
        { "duplicate two", [&]() -> juce::Component& { return bar.getDuplicateButton(); }, { 0, 1 },
          [&] {
              EXPECT_EQ (trackNames (*pattern),
                         juce::StringArray ({ "Track1", "Copied Track1", "Track2", "Copied Track2", "Track3" }));
          } },
        { "separate by selection", [&]() -> juce::Component& { return bar.getSeparateButton(); }, { 0, 1 },
          [&] {
              EXPECT_EQ (trackNames (*pattern),
                         juce::StringArray ({ "Track1", "Copied Track1", "Track2", "Copied Track2", "Track3" }));
              // Track1 keeps its unselected notes 36 and 42, and its copy gets only the selected
              // 38.
              EXPECT_EQ (pitchesOf (*pattern->getTracks()[0]), (std::vector<int> { 36, 42 }));
              EXPECT_EQ (pitchesOf (*pattern->getTracks()[1]), (std::vector<int> { 38 }));
          } },
        { "separate by pitch", [&]() -> juce::Component& { return bar.getSeparateByPitchButton(); }, { 0 },
          [&] {
              // Splitting Track1 by pitch turns its three pitches into three tracks, highest
              // first, which with Track2 and Track3 makes five.
              ASSERT_EQ (pattern->getTracks().size(), 5u);
              EXPECT_EQ (pitchesOf (*pattern->getTracks()[0]), (std::vector<int> { 42 }));
              EXPECT_EQ (pitchesOf (*pattern->getTracks()[1]), (std::vector<int> { 38 }));
              EXPECT_EQ (pitchesOf (*pattern->getTracks()[2]), (std::vector<int> { 36 }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selectOnly (*pattern, c.selected);
        // After each case the names and pitches are back as before, so every step undoes
        // completely before the next case starts.
        expectOneUndoStep (document, [&] { click (c.button()); c.check(); });
        EXPECT_EQ (trackNames (*pattern), juce::StringArray ({ "Track1", "Track2", "Track3" }));
        EXPECT_EQ (pitchesOf (*pattern->getTracks()[0]), (std::vector<int> { 36, 38, 42 }));
    }

    // Nothing to act on: nothing recorded.
    selectOnly (*pattern, {});
    // With nothing selected, none of these four buttons records anything.
    for (auto* button : std::initializer_list<juce::Component*> { &bar.getRemoveButton(), &bar.getDuplicateButton(),
                                                                  &bar.getSeparateButton(), &bar.getSeparateByPitchButton() })
        expectNoUndoStep (document, [&] { click (*button); });

    selectOnly (*pattern, { 1 });   // a track of one pitch or none is not split
    expectNoUndoStep (document, [&] { click (bar.getSeparateByPitchButton()); });
}

TEST_F (PatternBar, AModifierGestureStillOpenIsRecordedBeforeTracksLeaveOrAreReplaced)
{
    // Two pitches on the first track, so that every command has something to do.
    auto& first = *pattern->getTracks()[0];
    first.clearSteps (0, -1);
    first.setNote (0, 36, NoteData { 0.5f, 120 }, true);
    first.setNote (4, 38, NoteData { 0.5f, 120 }, true);
    first.selectNote (4, 38);
    document.getActionManager().clear();
    // The whole song as text, to compare with once both steps are undone.
    const auto before = SongBuilder::textOf (document);

    const std::pair<const char*, std::function<void()>> commands[] = {
        { "remove", [&] { click (bar.getRemoveButton()); } },
        { "separate by selection", [&] { click (bar.getSeparateButton()); } },
        { "separate by pitch", [&] { click (bar.getSeparateByPitchButton()); } },
        { "length", [&] { bar.setPatternLength (4); } },
    };

    for (const auto& [name, command] : commands)
    {
        SCOPED_TRACE (name);
        pattern = document.getCurrentPattern();   // an undone length change may have replaced it

        // Opens a gesture on the first track's knob and turns it without closing it; each command
        // must close the gesture and record the turn as a step of its own before its own step.
        OpenKnobTurn turn (*pattern->getTracks()[0]);

        selectOnly (*pattern, { 0 });
        command();
        EXPECT_FALSE (turn.gesture.isOpen());

        // The turn, then the command: two steps, undone in that order.
        auto& actions = document.getActionManager();
        // Exactly two steps: the turn, then the command.
        ASSERT_EQ (actions.getNumActions(), 2);
        actions.undo();
        pump (10);
        pattern = document.getCurrentPattern();
        // With the command undone, the knob still holds the turned value, so the turn was recorded
        // apart from the command.
        EXPECT_EQ (OpenKnobTurn::intensityOf (*pattern->getTracks()[0]), turn.turned);
        actions.undo();
        pump (10);
        EXPECT_EQ (SongBuilder::textOf (document), before);
        // Emptied, so the next command starts with no steps.
        actions.clear();
    }
}

TEST_F (PatternBar, ToolSwitchAndAutoScrollAreViewStateOnly)
{
    // Saved first, so the document starts unmodified and any change made below would show.
    ASSERT_TRUE (document.saveToFile (scratchFile ("bar.sng"), false));
    auto& tools = bar.getToolSwitch();
    EXPECT_EQ (tools.getCellState (0, 0), 1);
    EXPECT_EQ (tools.getCellText (1, 0), "Edit");
    EXPECT_EQ (PatternUpperBar::getEditToolName (2), "Erase");
    // A tool index past the last gives an empty name.
    EXPECT_EQ (PatternUpperBar::getEditToolName (3), "");

    // At 1.5 and 2.5 cell widths the clicks land in the middle of cells 1 and 2.
    const auto cellWidth = (float) tools.getWidth() / 3.0f;
    window->click ({ (float) tools.getX() + cellWidth * 1.5f, (float) tools.getBounds().getCentreY() });
    EXPECT_EQ (document.editTool, 1);
    window->click ({ (float) tools.getX() + cellWidth * 2.5f, (float) tools.getBounds().getCentreY() });
    EXPECT_EQ (document.editTool, 2);
    // Selecting Erase turns Edit off: one cell is lit at a time.
    EXPECT_EQ (tools.getCellState (1, 0), 0);

    EXPECT_TRUE (bar.getAutoScrollToggle().getToggleState());
    click (bar.getAutoScrollToggle());
    EXPECT_FALSE (document.autoScroll);

    // Writing the field alone does not move the toggle; the autoScroll notification is what makes
    // the bar read it again.
    document.autoScroll = true;
    document.notifyListeners (DocInfoFlag::autoScroll, false);
    EXPECT_TRUE (bar.getAutoScrollToggle().getToggleState());

    // Lets any queued change notification arrive before the document is asked whether it changed.
    pump();
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

// The tool switch's icons look the same wherever a paint starts: a repaint of a strip that cuts
// through them (a closing window's shadow) starts at another place of the window than a paint of
// the whole, and must not leave a seam. Every place along a row of the window, and down a
// column, with each tool selected.
TEST_F (PatternBar, ToolIconsLookTheSameWherePaintsStart)
{
    auto& tools = bar.getToolSwitch();
    const int w = tools.getWidth(), h = tools.getHeight();

    // Paints into an image larger by the offset, filled with black and with its origin moved to
    // the start, then cuts out the control's own w × h area, as if the control were painted
    // starting at that place in the window.
    const auto paintAt = [&tools, w, h] (juce::Point<int> start)
    {
        juce::Image image (juce::Image::ARGB, w + start.x, h + start.y, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setOrigin (start);
        tools.paintEntireComponent (g, false);
        return image.getClippedImage ({ start.x, start.y, w, h });
    };

    for (int tool = 0; tool < 3; ++tool)
    {
        tools.selectCell (tool, 0);
        const auto first = paintAt ({});

        juce::StringArray differing;
        // Offsets 1, 8, 15 and on up to 1094, each tried once along the row and once down the
        // column.
        for (int offset = 1; offset < 1100; offset += 7)
        {
            for (auto start : { juce::Point<int> (offset, 0), juce::Point<int> (0, offset) })
            {
                const auto other = paintAt (start);
                int count = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        count += other.getPixelAt (x, y) != first.getPixelAt (x, y) ? 1 : 0;
                // Each start with any differing pixel is listed with its count, so a failure shows
                // where seams appear.
                if (count > 0)
                    differing.add (start.toString() + ": " + juce::String (count));
            }
        }
        EXPECT_TRUE (differing.isEmpty()) << "tool " << tool << " selected; pixels differ at " << differing.joinIntoString ("; ");
    }
}

TEST (PatternBarInMainComponent, ChordButtonShowsTheChordWindow)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.setSize (880, 600);
    TestWindow window (main);
    pump();

    auto& bar = main.getPatternUpperBar();
    EXPECT_FALSE (main.getChordWindow().isVisible());
    // The chord button's screen centre less the main component's screen position gives the point
    // in the main component, which is what the window clicks.
    window.click ((bar.getChordButton().getScreenBounds().getCentre() - main.getScreenPosition()).toFloat());
    EXPECT_TRUE (main.getChordWindow().isVisible());
}
}
