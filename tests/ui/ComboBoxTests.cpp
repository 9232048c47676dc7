/*
 * Tests IntegerValueComboBox, which keeps integer items within a range and shows them with a
 * prefix and suffix, both through direct calls and by typing into its editor in a TestWindow, plus
 * ComboBoxEx's enter and exit reports. typeInto mimics a user editing the box and committing with
 * Return.
 */
#include "support/TestWindow.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/widgets/ComboBoxWithValue.h"

#include <gtest/gtest.h>

namespace
{
// Types into the box's own editor and presses Return, as a user does after clicking the box.
void typeInto (TestWindow& window, juce::ComboBox& box, const juce::String& text)
{
    box.showEditor();
    juce::Component::SafePointer<juce::TextEditor> editor (TestWindow::findIn<juce::TextEditor> (box));
    ASSERT_NE (editor, nullptr) << text;
    ASSERT_TRUE (window.focus (*editor)) << text;
    // A SafePointer turns null if the editor is deleted, so it is checked again after focusing,
    // before use.
    ASSERT_NE (editor, nullptr) << text;
    // Selecting all makes the typed text replace the shown value instead of adding to it.
    editor->selectAll();
    window.typeText (text);
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    TestWindow::pump (50);
}
}

TEST (IntegerValueComboBox, SetValueAddsAndSelects)
{
    IntegerValueComboBox box (4, 64, "", " beats");
    // A new in-range value adds an item with the next identifier, starting at 1, and returns true;
    // an existing value returns false even when it is then selected, and values outside 4 to 64
    // add nothing.
    EXPECT_TRUE (box.setValue (16, false));
    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemText (0), "16 beats");
    EXPECT_EQ (box.getSelectedId(), 0);

    EXPECT_FALSE (box.setValue (16, true));
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), "16 beats");

    EXPECT_FALSE (box.setValue (65, false));
    EXPECT_FALSE (box.setValue (3, true));
    EXPECT_EQ (box.getNumItems(), 1);

    EXPECT_TRUE (box.setValue (8, true));
    EXPECT_EQ (box.getItemId (1), 2);
    EXPECT_EQ (box.lastItemId, 2);
    int selected = 0;
    EXPECT_TRUE (box.getSelectedValue (selected));
    EXPECT_EQ (selected, 8);
}

// The prefix is stripped repeatedly and trailing text is ignored, so "Ch#Ch#3" gives 3 and " 7 x"
// gives 7; out-of-range, non-numeric, negative and 2^32 + 1 entries are refused.
TEST (IntegerValueComboBox, Conversions)
{
    IntegerValueComboBox box (1, 16, "Ch#", "");
    juce::String text;
    ASSERT_TRUE (box.valueToText (12, text));
    EXPECT_EQ (text, "Ch#12");
    EXPECT_FALSE (box.valueToText (17, text));

    const std::pair<const char*, int> cases[] = {
        { "Ch#12", 12 }, { "12", 12 }, { "Ch#Ch#3", 3 }, { " 7 x", 7 }, { "Ch#0", -1 }, { "Ch#", -1 },
        { "abc", -1 }, { "4294967297", -1 }, { "-3", -1 },
    };
    for (auto [typed, expected] : cases)
    {
        int value = -1;
        const bool accepted = box.textToValue (typed, value);
        // A refused entry counts as -1, so one table covers both outcomes.
        EXPECT_EQ (accepted ? value : -1, expected) << typed;
    }
}

TEST (IntegerValueComboBox, ChosenAndTypedEntries)
{
    TrevantDefaultLaF laf;
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);

    IntegerValueComboBox box (1, 64, "", " beats");
    box.setEditableText (true);
    for (int v : { 4, 8, 16, 32 })
        box.setValue (v, false);
    box.setValue (16, true);
    box.setSize (120, 24);
    std::vector<int> reported;
    box.onValueChange = [&] (int v) { reported.push_back (v); };
    TestWindow window (box);

    struct Case
    {
        const char* typed;
        std::vector<int> reports;
        const char* shown;
        int items;
    };

    // Four items to start: typing 48 adds a fifth, 8 selects the existing item, and 2 adds a
    // sixth; refused entries report nothing and the last value is shown again.
    const Case cases[] = {
        { "48 beats", { 48 }, "48 beats", 5 },
        { "8", { 8 }, "8 beats", 5 },   // an existing item is selected, not added again
        { "2", { 2 }, "2 beats", 6 },
        { "0", {}, "2 beats", 6 },   // refused: the value shown again
        { "garbage", {}, "2 beats", 6 },
        { "4294967297", {}, "2 beats", 6 },   // would wrap to 1
        { "65 beats", {}, "2 beats", 6 },
    };

    for (const auto& test : cases)
    {
        reported.clear();
        typeInto (window, box, test.typed);

        EXPECT_EQ (reported, test.reports) << test.typed;
        EXPECT_EQ (box.getText(), test.shown) << test.typed;
        EXPECT_EQ (box.getNumItems(), test.items) << test.typed;
        EXPECT_NE (box.getSelectedId(), 0) << test.typed;
    }

    // chosen from the box's list: the list selects the item's identifier and notifies
    reported.clear();
    // Identifiers follow insertion order, so 4, 8, 16 and 32 have identifiers 1 to 4 and
    // identifier 4 is the 32 item; the notification is asynchronous, hence the pump.
    box.setSelectedId (4, juce::sendNotificationAsync);
    TestWindow::pumpUntil ([&] { return ! reported.empty(); });
    EXPECT_EQ (reported, std::vector<int> { 32 });
    EXPECT_EQ (box.getText(), "32 beats");

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (ComboBoxEx, ReportsMouseEnterAndExit)
{
    ComboBoxEx box;
    box.setSize (80, 20);
    std::vector<bool> events;
    TestWindow window (box);
    box.onMouseEnterExit = [&] (bool entered) { events.push_back (entered); };
    window.move (10, 10);
    window.leave();
    EXPECT_EQ (events, (std::vector<bool> { true, false }));
}
