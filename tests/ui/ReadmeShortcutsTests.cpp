// The README's keyboard table says what the shortcut table does: every row is a binding with
// that command, and every binding has its row.

#include "ui/ShortcueKeyManager.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// One table row: the context's name, the key as written, and the description of what it does.
struct Row
{
    juce::String where, key, does;
};

// Collects the rows of the Keyboard shortcuts section of the README found one directory above
// TOLVANE_TEST_DATA_DIR. Every level-two heading turns the section on or off, so rows under other
// headings are ignored. The column header and separator rows are skipped by how they start. An
// unreadable or empty README gives no rows, which the first test's size check catches.
std::vector<Row> readmeShortcutRows()
{
    const auto readme = juce::File (TOLVANE_TEST_DATA_DIR).getParentDirectory().getChildFile ("README.md");
    juce::StringArray lines;
    lines.addLines (readme.loadFileAsString());

    std::vector<Row> rows;
    bool inSection = false;
    for (auto& line : lines)
    {
        if (line.startsWith ("## "))
            inSection = line == "## Keyboard shortcuts";
        else if (inSection && line.startsWith ("| ") && ! line.startsWith ("| Where") && ! line.startsWith ("|---"))
        {
            juce::StringArray cells;
            cells.addTokens (line, "|", "");
            cells.trim();
            cells.removeEmptyStrings();
            // Empty cells are removed before counting, so a row with a blank cell has fewer than
            // three and is dropped.
            if (cells.size() == 3)
                rows.push_back ({ cells[0], cells[1], cells[2] });
        }
    }
    return rows;
}

// Maps the Where column's text to the context passed to getCommandForKey; a row naming any other
// context fails the count check in the first test.
const std::map<juce::String, int> contexts { { "Main window", ShortcutContext::mainWindow },
                                             { "Track row", ShortcutContext::trackRow },
                                             { "Piano roll", ShortcutContext::pianoRoll },
                                             { "Song view", ShortcutContext::songView } };

// How the table's "Does" column begins for each command (repeat is "Duplicate" in the song view).
const std::map<int, std::vector<juce::String>> commandWords { { ShortcutCommand::copy, { "Copy" } },
                                                 { ShortcutCommand::cut, { "Cut" } },
                                                 { ShortcutCommand::paste, { "Paste" } },
                                                 { ShortcutCommand::undo, { "Undo" } },
                                                 { ShortcutCommand::redo, { "Redo" } },
                                                 { ShortcutCommand::selectAll, { "Select all" } },
                                                 { ShortcutCommand::repeat, { "Repeat", "Duplicate" } },
                                                 { ShortcutCommand::switchMuting, { "Mute or unmute" } },
                                                 { ShortcutCommand::combine, { "Combine" } },
                                                 { ShortcutCommand::toggleValueLanes, { "Show or hide the value lanes" } },
                                                 { ShortcutCommand::playStop, { "Play or stop" } },
                                                 { ShortcutCommand::deleteSelection, { "Delete" } } };

// "Ctrl+D", "Space", "Delete", "Backspace", "A" as a key press.
juce::KeyPress keyOf (const juce::String& text)
{
    // Each prefix is checked once, in the order Ctrl, Shift, Alt. Ctrl+Shift+Z gives Ctrl and
    // Shift with Z, but Shift+Ctrl+Z leaves Ctrl+Z as the rest and so gets code 0.
    int mods = 0;
    auto rest = text;
    for (auto [name, flag] : { std::pair<const char*, int> { "Ctrl+", juce::ModifierKeys::ctrlModifier },
                               { "Shift+", juce::ModifierKeys::shiftModifier },
                               { "Alt+", juce::ModifierKeys::altModifier } })
        if (rest.startsWith (name))
        {
            mods |= flag;
            rest = rest.fromFirstOccurrenceOf ("+", false, false);
        }

    // A single character is used as its own code without changing its case; any other unknown name
    // gives 0, which the first test reports as unreadable.
    const int code = rest == "Space"       ? juce::KeyPress::spaceKey
                     : rest == "Delete"    ? juce::KeyPress::deleteKey
                     : rest == "Backspace" ? juce::KeyPress::backspaceKey
                     : rest.length() == 1  ? (int) rest[0]
                                           : 0;
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}
}

TEST (ReadmeShortcuts, EveryRowIsTheBindingOfItsCommand)
{
    const auto rows = readmeShortcutRows();
    // Requiring more than ten rows stops a missing or renamed section from passing with nothing
    // checked.
    ASSERT_GT (rows.size(), 10u);
    auto& table = ShortcueKeyManager::getInstance();

    for (auto& row : rows)
    {
        SCOPED_TRACE ((row.where + " / " + row.key).toStdString());
        ASSERT_EQ (contexts.count (row.where), 1u);

        // The piano roll's own keys, outside the table.
        if (row.key == "arrow keys")
            continue;

        const auto key = keyOf (row.key);
        ASSERT_NE (key.getKeyCode(), 0) << "unreadable key";
        // -1 means the table has no command for this key in that context.
        const int command = table.getCommandForKey (key, contexts.at (row.where));
        ASSERT_NE (command, -1) << "no such binding";
        // at() throws when the command has no entry, so every command a row leads to must be
        // listed in commandWords.
        const auto& words = commandWords.at (command);
        // The Does column only has to begin with one of the command's words, so it may go on to
        // say more.
        EXPECT_TRUE (std::any_of (words.begin(), words.end(), [&row] (auto& w) { return row.does.startsWith (w); }))
            << row.does << " is " << words.front();
    }
}

TEST (ReadmeShortcuts, EveryBindingHasItsRow)
{
    const auto rows = readmeShortcutRows();
    auto& table = ShortcueKeyManager::getInstance();

    // Probes 42 keys (six named keys, A to Z and 0 to 9) with each of the 8 combinations of Ctrl,
    // Shift and Alt in every context. A binding to any other key is not probed.
    juce::Array<int> codes { juce::KeyPress::spaceKey, juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey,
                             juce::KeyPress::returnKey, juce::KeyPress::escapeKey, juce::KeyPress::tabKey };
    for (int c = 'A'; c <= 'Z'; ++c)
        codes.add (c);
    for (int c = '0'; c <= '9'; ++c)
        codes.add (c);

    for (auto& entry : contexts)
    {
        // A named copy: lambdas capture no structured bindings before C++20.
        const auto& where = entry.first;
        const auto context = entry.second;

        for (int code : codes)
            for (int mods = 0; mods < 8; ++mods)
            {
                // mods is read as three bits, 1 for Ctrl, 2 for Shift and 4 for Alt, so 5 is
                // Ctrl+Alt.
                const juce::ModifierKeys modifiers ((mods & 1 ? juce::ModifierKeys::ctrlModifier : 0)
                                                    | (mods & 2 ? juce::ModifierKeys::shiftModifier : 0)
                                                    | (mods & 4 ? juce::ModifierKeys::altModifier : 0));
                const juce::KeyPress key (code, modifiers, 0);
                if (table.getCommandForKey (key, context) == -1)
                    continue;

                // A binding counts as documented when a row of the same context parses to an equal
                // key press; the arrow-keys row is never compared.
                const bool documented = std::any_of (rows.begin(), rows.end(), [&] (const Row& row)
                {
                    return row.where == where && row.key != "arrow keys" && keyOf (row.key) == key;
                });
                EXPECT_TRUE (documented) << where << ": " << key.getTextDescription();
            }
    }
}
