/*
 * Drives the numeric input widgets through a real TestWindow: it types text, ends the edit with
 * Return, Escape or a focus change, then checks the stored value, the values reported through
 * onValueChange and the text shown. FieldScene builds one widget of a named kind beside a second
 * focusable component. It exposes the value, the shown text and the recorded reports through
 * lambdas, so every kind is checked the same way. Further tests cover setValue without typing, the
 * up and down buttons stepping inside the range, the note field's names and the mouse enter and
 * exit reports.
 */
#include "support/TestWindow.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/widgets/NumberFields.h"

#include <gtest/gtest.h>

namespace
{
// How type() ends an edit: the cases below expect Return and focus loss to commit what was typed,
// and Escape to throw it away.
enum class End
{
    returnKey,
    focusLoss,
    escapeKey,
};

// One field under test in a window, with a second focusable component to move the focus to.
struct FieldScene : juce::Component
{
    explicit FieldScene (const juce::String& kind)
    {
        // kind must be one of the five names, since only they set field, which the code after the
        // branches uses.
        if (kind == "channel")
            makeInt (1, 16, 1, "Ch ", "");
        else if (kind == "plain")
            makeInt (0, 10, 5, "", "");
        else if (kind == "note")
        {
            // The note widget wraps its editor, so the report and the shown text both come from
            // note->editor. The lambdas keep raw pointers, which stay valid while field owns the
            // widget.
            auto note = std::make_unique<TextEditorForNoteNoWithUpDownButton> (60);
            note->editor.onValueChange = [this] (int v) { calls.push_back (v); };
            value = [n = note.get()] { return (double) n->getValue(); };
            shown = [n = note.get()] { return n->editor.getText(); };
            editor = &note->editor;
            field = std::move (note);
        }
        else if (kind == "beats")
        {
            auto beats = std::make_unique<TextEditorWithMinMaxDouble> (-255.0, 255.0, 1, " beats");
            // Passing false sets the starting value without reporting it, so calls stays empty
            // until the test types.
            beats->setValue (1.0, false);
            beats->onValueChange = [this] (double v) { calls.push_back (v); };
            value = [b = beats.get()] { return b->value; };
            shown = [b = beats.get()] { return b->getText(); };
            editor = beats.get();
            field = std::move (beats);
        }
        else if (kind == "tempo")
        {
            auto tempo = std::make_unique<EditableLabelWithMinMaxDouble> (20.0, 400.0, 2, " bpm");
            // For this kind editor stays null: the label creates its editor only while it is being
            // edited, so type() finds that editor through label.
            tempo->setValue (120.0);
            tempo->onValueChange = [this] (double v) { calls.push_back (v); };
            value = [t = tempo.get()] { return t->value; };
            shown = [t = tempo.get()] { return t->getText(); };
            label = tempo.get();
            field = std::move (tempo);
        }

        field->setBounds (0, 0, 140, 24);
        addAndMakeVisible (*field);
        other.setWantsKeyboardFocus (true);
        other.setBounds (0, 30, 140, 24);
        addAndMakeVisible (other);
        setSize (140, 60);
    }

    // Shared by the channel and plain kinds. The prefix and suffix wrap the number in the shown
    // text, so channel 1 shows as Ch 1.
    void makeInt (int min, int max, int initial, const juce::String& prefix, const juce::String& suffix)
    {
        auto box = std::make_unique<TextEditorWithMinMaxInt> (min, max, initial, prefix, suffix);
        box->onValueChange = [this] (int v) { calls.push_back (v); };
        value = [b = box.get()] { return (double) b->getValue(); };
        shown = [b = box.get()] { return b->getText(); };
        editor = box.get();
        field = std::move (box);
    }

    // Types the text over the whole field's text through the window, then ends the edit.
    void type (TestWindow& window, const juce::String& text, End end)
    {
        // A SafePointer because the label kind's editor belongs to the label, and a focus change
        // can delete it.
        juce::Component::SafePointer<juce::TextEditor> target (editor);

        // A label's editor closes when another test program takes the focus before typing starts:
        // open it again.
        for (int attempt = 0; label != nullptr && attempt < 3; ++attempt)
        {
            if (! label->isBeingEdited())
                window.click (70, 12);   // a single click opens the label's editor
            target = TestWindow::findIn<juce::TextEditor> (*label);
            // target is checked again after focusing, because taking the focus can close the label
            // and delete its editor.
            if (target != nullptr && window.focus (*target) && target != nullptr)
                break;
        }

        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (window.focus (*target));
        ASSERT_NE (target, nullptr);
        // Selecting everything first makes the typed text replace the field's text instead of
        // joining it, so each case ends with exactly what it typed.
        target->selectAll();
        window.typeText (text);

        // Return and Escape go through the window like real key presses; moving the focus to other
        // is the focus-loss ending.
        if (end == End::returnKey)
            window.key (juce::KeyPress (juce::KeyPress::returnKey));
        else if (end == End::escapeKey)
            window.key (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            ASSERT_TRUE (window.focus (other));

        // Pumps messages so the widget has handled the ending key or focus change before the test
        // reads the value.
        TestWindow::pump (30);
    }

    // Owns the widget. editor and label point into it without owning it, and exactly one of them
    // is set, depending on the kind.
    std::unique_ptr<juce::Component> field;
    juce::TextEditor* editor = nullptr;
    juce::Label* label = nullptr;
    juce::Component other;
    // value and shown read the widget through lambdas set by the kind, so the checks need not know
    // its type.
    std::function<double()> value;
    std::function<juce::String()> shown;
    // Every value passed to onValueChange, in order, stored as double so int and double kinds
    // share one list.
    std::vector<double> calls;
};
}

TEST (NumberFields, TypedText)
{
    struct Case
    {
        const char* field;
        const char* typed;
        End end;
        double value;
        std::vector<double> calls;
        const char* shown;
    };

    // The expected tempo is 120.1 rounded to the nearest float and widened to double, so the
    // label's value passes through single precision.
    const double tempo120_1 = 120.09999847412109375;
    // Each case gives the kind, the typed text and the ending, then the expected value, reports
    // and shown text. A refused text keeps the old value, reports nothing and restores its
    // formatted text: Ch 17 is above 16, so Ch 1 comes back. Escape restores even a valid entry.
    // An accepted entry is reported even when it equals the old value. Beats show one decimal and
    // tempo two, so 2.34 shows as 2.3 beats.
    const Case cases[] = {
        { "channel", "Ch 12", End::returnKey, 12, { 12 }, "Ch 12" },
        { "channel", "12", End::returnKey, 1, {}, "Ch 1" },   // both digits skipped as the prefix
        { "channel", "Ch 12abc", End::returnKey, 12, { 12 }, "Ch 12" },
        { "channel", "Ch 1", End::returnKey, 1, { 1 }, "Ch 1" },   // the same value is reported again
        { "channel", "Ch 5", End::focusLoss, 5, { 5 }, "Ch 5" },
        { "channel", "Ch 5", End::escapeKey, 1, {}, "Ch 1" },
        { "channel", "Ch 17", End::returnKey, 1, {}, "Ch 1" },
        { "channel", "Ch 4294967297", End::returnKey, 1, {}, "Ch 1" },   // would wrap to 1
        { "channel", "Ch abc", End::focusLoss, 1, {}, "Ch 1" },
        { "plain", "garbage", End::returnKey, 5, {}, "5" },   // not read as 0
        { "plain", "-0", End::returnKey, 0, { 0 }, "0" },
        { "plain", " 7 ", End::returnKey, 7, { 7 }, "7" },
        { "plain", "99999999999", End::returnKey, 5, {}, "5" },
        { "note", "D#4", End::returnKey, 75, { 75 }, "D#4" },
        { "note", "C-1", End::returnKey, 12, { 12 }, "C-1" },
        { "note", "G9", End::returnKey, 60, {}, "C3" },
        { "note", "x", End::focusLoss, 60, {}, "C3" },
        { "note", "c3", End::returnKey, 60, {}, "C3" },
        { "note", "Db3", End::escapeKey, 60, {}, "C3" },
        { "beats", "2.34", End::returnKey, 2.34, { 2.34 }, "2.3 beats" },
        { "beats", "-3", End::focusLoss, -3.0, { -3.0 }, "-3.0 beats" },
        { "beats", "abc", End::returnKey, 1.0, {}, "1.0 beats" },
        { "beats", "1e999", End::returnKey, 1.0, {}, "1.0 beats" },
        { "beats", "300", End::returnKey, 1.0, {}, "1.0 beats" },
        { "beats", "7", End::escapeKey, 1.0, {}, "1.0 beats" },
        { "tempo", "120.1", End::returnKey, tempo120_1, { tempo120_1 }, "120.10 bpm" },
        { "tempo", "19", End::returnKey, 120.0, {}, "120.00 bpm" },
        { "tempo", "bpm", End::returnKey, 120.0, {}, "120.00 bpm" },
        { "tempo", "99", End::focusLoss, 99.0, { 99.0 }, "99.00 bpm" },
        { "tempo", "150", End::escapeKey, 120.0, {}, "120.00 bpm" },
    };

    TrevantDefaultLaF laf;
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);

    for (const auto& test : cases)
    {
        // A fresh scene and window for each case, so no case sees another's value or reports.
        FieldScene scene (test.field);
        TestWindow window (scene);
        scene.type (window, test.typed, test.end);

        const auto label = juce::String (test.field) + " '" + test.typed + "'";
        EXPECT_EQ (scene.value(), test.value) << label;
        EXPECT_EQ (scene.calls, test.calls) << label;
        EXPECT_EQ (scene.shown(), juce::String (test.shown)) << label;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (NumberFields, LeavingAnUntouchedFieldReportsNothing)
{
    // Focusing the editor and then moving the focus away is a focus loss with nothing typed.
    // Unlike the focus-loss cases above, it must report no value.
    for (auto* kind : { "channel", "note", "beats" })
    {
        FieldScene scene (kind);
        TestWindow window (scene);
        ASSERT_TRUE (window.focus (*scene.editor));
        ASSERT_TRUE (window.focus (scene.other));
        TestWindow::pump (30);
        EXPECT_TRUE (scene.calls.empty()) << kind;
    }
}

TEST (NumberFields, SetValue)
{
    TextEditorWithMinMaxInt field (1, 16, 3, "Ch ", "");
    std::vector<int> calls;
    field.onValueChange = [&] (int v) { calls.push_back (v); };
    EXPECT_EQ (field.getText(), "Ch 3");
    // setValue returns false and changes nothing for a value outside the range. Its second
    // argument chooses whether onValueChange is told, so only the 2 is recorded.
    EXPECT_FALSE (field.setValue (17, true));
    EXPECT_TRUE (field.setValue (16, false));
    EXPECT_TRUE (field.setValue (2, true));
    EXPECT_EQ (calls, std::vector<int> { 2 });
    EXPECT_EQ (field.getText(), "Ch 2");

    // A formatter replaces the prefix and suffix entirely: 4 shows as #4, not Ch #4.
    field.formatter = [] (int v) { return "#" + juce::String (v); };
    field.setValue (4, false);
    EXPECT_EQ (field.getText(), "#4");

    TextEditorWithMinMaxInt outside (1, 16, 40, "", "");   // an initial value outside the range
    EXPECT_EQ (outside.getText(), "");

    TextEditorWithMinMaxDouble shift (-255.0, 255.0, 1, " beats");
    EXPECT_EQ (shift.getText(), "");   // no text until the first value
    // Until a value is accepted, the double field holds its minimum and shows no text. NaN and
    // values beyond the maximum, such as 255.5, are refused.
    EXPECT_EQ (shift.value, -255.0);
    EXPECT_FALSE (shift.setValue (std::nan (""), true));
    EXPECT_FALSE (shift.setValue (255.5, true));
    EXPECT_TRUE (shift.setValue (-0.25, false));
    EXPECT_EQ (shift.getText(), "-0.2 beats");   // halves to even, as the framework writes them

    EditableLabelWithMinMaxDouble tempo (20.0, 400.0, 2, " bpm");
    int tempoCalls = 0;
    tempo.onValueChange = [&] (double) { ++tempoCalls; };
    // 19 is below 20, so it is refused, leaving the starting 20.0 and the empty text. 133.333 is
    // taken and shown with two decimals. Neither one-argument call reports through onValueChange.
    tempo.setValue (19.0);
    EXPECT_EQ (tempo.value, 20.0);
    EXPECT_EQ (tempo.getText(), "");
    tempo.setValue (133.333);
    EXPECT_EQ (tempo.getText(), "133.33 bpm");
    EXPECT_EQ (tempoCalls, 0);
    // The label opens its editor on a single click, which FieldScene::type relies on.
    EXPECT_TRUE (tempo.isEditableOnSingleClick());
    EXPECT_FALSE (tempo.isEditableOnDoubleClick());
}

TEST (NumberFields, UpDownStepsWithinTheRange)
{
    TextEditorWithMinMaxIntWithUpDownButton box (0, 10, 10, "", "");
    box.setSize (80, 24);
    // The editor takes all but the rightmost 20 pixels and the buttons take that strip. A click at
    // x 70 hits the buttons: y 6, in the upper half, steps up, and y 18, in the lower half, steps
    // down.
    EXPECT_EQ (box.editor.getBounds(), juce::Rectangle<int> (0, 0, 60, 24));
    EXPECT_EQ (box.upDownButtons.getBounds(), juce::Rectangle<int> (60, 0, 20, 24));
    EXPECT_EQ (box.getChildComponent (0), &box.editor);

    std::vector<int> calls;
    box.editor.onValueChange = [&] (int v) { calls.push_back (v); };
    TestWindow window (box);

    window.click (70, 6);   // up at the top end: nothing
    EXPECT_EQ (box.getValue(), 10);
    EXPECT_TRUE (calls.empty());
    window.click (70, 18);
    EXPECT_EQ (box.getValue(), 9);
    EXPECT_EQ (box.editor.getText(), "9");
    // A step changes the text and reports the new value. The setValue with false below reports
    // nothing, so calls gains only the 1 from the next up step.
    EXPECT_EQ (calls, std::vector<int> { 9 });

    box.editor.setValue (0, false);
    window.click (70, 18);   // down at the bottom end: nothing
    EXPECT_EQ (box.getValue(), 0);
    window.click (70, 6);
    EXPECT_EQ (box.getValue(), 1);
    EXPECT_EQ (calls, (std::vector<int> { 9, 1 }));
}

// A number typed and not yet taken (the field still has the keys: the cells take none) is what
// a step starts from, as the field shows it.
TEST (NumberFields, UpDownStepFromANumberTypedInTheField)
{
    TextEditorWithMinMaxIntWithUpDownButton box (0, 10, 5, "", "");
    box.setSize (80, 24);
    std::vector<int> calls;
    box.editor.onValueChange = [&] (int v) { calls.push_back (v); };
    TestWindow window (box);

    // The step click first commits the typed text, then steps from it: 7 reports 7 then 8. 10 is
    // at the top, so it reports only 10. x is refused and reports nothing, and the step goes down
    // from the 10 shown before, to 9.
    const struct
    {
        const char* typed;
        bool up;
        int after;
    } cases[] = {
        { "7", true, 8 },
        { "2", false, 1 },
        { "10", true, 10 },   // at the top end: taken, no step
        { "x", false, 9 },   // refused: down from the value before it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ASSERT_TRUE (window.focus (box.editor));
        // Selecting all makes the typed text replace the previous case's number.
        box.editor.selectAll();
        window.typeText (c.typed);
        window.click (70, c.up ? 6 : 18);
        EXPECT_EQ (box.getValue(), c.after);
        EXPECT_EQ (box.editor.getText(), juce::String (c.after));
    }

    EXPECT_EQ (calls, (std::vector<int> { 7, 8, 2, 1, 10, 9 }));
}

TEST (NumberFields, NoteFieldSteps)
{
    // 127 is named G8 (octave 127 / 12 - 2 = 8, step 127 % 12 = 7). Up leaves it at 127, and down
    // gives 126, F#8.
    TextEditorForNoteNoWithUpDownButton note (127);
    note.setSize (80, 24);
    EXPECT_EQ (note.editor.getText(), "G8");
    TestWindow window (note);
    window.click (70, 6);
    EXPECT_EQ (note.getValue(), 127);
    window.click (70, 18);
    EXPECT_EQ (note.getValue(), 126);
    EXPECT_EQ (note.editor.getText(), "F#8");
}

TEST (NumberFields, ReportMouseEnterAndExit)
{
    TextEditorWithMinMaxInt field (0, 10, 1, "", "");
    field.setSize (60, 20);
    std::vector<bool> events;
    TestWindow window (field);
    // The handler is set after the window is made; moving in and then leaving give one enter and
    // then one exit.
    field.onMouseEnterExit = [&] (bool entered) { events.push_back (entered); };
    window.move (10, 10);
    window.leave();
    EXPECT_EQ (events, (std::vector<bool> { true, false }));
}
