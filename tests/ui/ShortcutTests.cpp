/*
 * Checks the shortcut table, which maps a key press in a numbered context to a command number, or
 * to -1 when nothing is bound. It covers the default bindings, the text a menu shows for a
 * command's key, how addBinding replaces a key, and that key presses sent through a real
 * TestWindow reach the table. It also checks that getInstance gives one shared table when called
 * from several threads at once.
 */
#include "support/TestWindow.h"
#include "ui/ShortcueKeyManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// Plain int flags so the cases can combine them with |.
constexpr int ctrl = ModifierKeys::ctrlModifier;
constexpr int shift = ModifierKeys::shiftModifier;
constexpr int alt = ModifierKeys::altModifier;
}

TEST (Shortcuts, DefaultTable)
{
    struct Case
    {
        int keyCode, modifiers, context, command;
    };

    // Letters match in either case, Shift and Alt must match exactly, and held mouse buttons are
    // ignored. A key bound in one context gives -1 in contexts without that binding. Delete and
    // Backspace both give command 11 in contexts 2 and 4.
    const Case cases[] = {
        { KeyPress::spaceKey, 0, 0, 10 },
        { 'V', ctrl, 0, 2 },
        { 'v', ctrl, 0, 2 },   // X11 sends the letter in lower case
        { 'Z', ctrl, 0, 3 },
        { 'z', ctrl, 0, 3 },
        { 'Y', ctrl, 0, 4 },
        { 'y', ctrl, 0, 4 },
        { 'V', ctrl, 2, 2 },
        { 'V', ctrl, 1, -1 },
        { 'V', ctrl | shift, 0, -1 },   // Shift must match
        { 'V', ctrl | shift, 2, -1 },
        { 'V', ctrl | alt, 0, -1 },
        { 'A', 0, 1, 9 },
        { 'a', 0, 1, 9 },
        { 'A', ctrl, 1, 5 },
        { 'A', ctrl, 2, 5 },
        { 'A', 0, 0, -1 },
        { 'A', 0, 2, -1 },
        { 'c', ctrl, 2, 0 },
        { 'x', ctrl, 2, 1 },
        { 'd', ctrl, 2, 6 },
        { 'm', ctrl, 2, 7 },
        { 'g', ctrl, 2, 8 },
        { 'd', ctrl, 4, 6 },
        { KeyPress::deleteKey, 0, 2, 11 },
        { KeyPress::deleteKey, 0, 4, 11 },
        { KeyPress::deleteKey, 0, 1, -1 },
        { KeyPress::backspaceKey, 0, 2, 11 },
        { KeyPress::backspaceKey, 0, 4, 11 },
        { KeyPress::spaceKey, 0, 2, -1 },
        { 'Z', ctrl, 3, -1 },
        // mouse buttons held change nothing
        { 'V', ctrl | ModifierKeys::leftButtonModifier, 0, 2 },
        { KeyPress::spaceKey, ModifierKeys::rightButtonModifier, 0, 10 },
    };

    auto& table = ShortcueKeyManager::getInstance();
    for (const auto& test : cases)
        EXPECT_EQ (table.getCommandForKey (KeyPress (test.keyCode, ModifierKeys (test.modifiers), 0), test.context),
                   test.command)
            << std::hex << test.keyCode << " mods " << test.modifiers << " context " << test.context;
}

TEST (Shortcuts, DeleteKeyFitsTheTable)
{
    // Linux reports Delete with a code that overflows 32 bits once multiplied by 512
    EXPECT_GT ((juce::int64) KeyPress::deleteKey * 512, (juce::int64) std::numeric_limits<int>::max());
    // The line above pins the premise; this lookup then shows the table still finds Delete in
    // context 4.
    EXPECT_EQ (ShortcueKeyManager::getInstance().getCommandForKey (KeyPress (KeyPress::deleteKey), 4), 11);
}

TEST (Shortcuts, MenuTexts)
{
    auto& table = ShortcueKeyManager::getInstance();
    // The arguments are the context and then the command. Delete and Backspace are both bound to
    // 11 in contexts 2 and 4, and the text given is backspace. A command with no key in that
    // context gives an empty string.
    EXPECT_EQ (table.getShortcutText (2, 11), KeyPress (KeyPress::backspaceKey).getTextDescription());
    EXPECT_EQ (table.getShortcutText (2, 11), "backspace");
    EXPECT_EQ (table.getShortcutText (4, 11), "backspace");
    EXPECT_EQ (table.getShortcutText (2, 7), KeyPress ('M', ModifierKeys (ctrl), 0).getTextDescription());
    EXPECT_EQ (table.getShortcutText (4, 6), KeyPress ('D', ModifierKeys (ctrl), 0).getTextDescription());
    EXPECT_EQ (table.getShortcutText (0, 10), "spacebar");
    EXPECT_EQ (table.getShortcutText (3, 0), "");
    EXPECT_EQ (table.getShortcutText (2, 9), "");
}

TEST (Shortcuts, AddBindingReplacesTheSameKey)
{
    // A table of its own, separate from the shared instance, so the bindings added here reach no
    // other test.
    ShortcueKeyManager table;
    table.addBinding ({ 2, 'q', false, true, false, 8 });
    EXPECT_EQ (table.getCommandForKey (KeyPress ('Q', ModifierKeys (ctrl), 0), 2), 8);
    // Q replaces the q binding instead of adding a second, since letters are compared without
    // case. The binding needs exactly its one true flag, which matches the Ctrl used in the
    // lookups, so Ctrl+Shift+Q gives -1.
    table.addBinding ({ 2, 'Q', false, true, false, 3 });
    EXPECT_EQ (table.getCommandForKey (KeyPress ('q', ModifierKeys (ctrl), 0), 2), 3);
    EXPECT_EQ (table.getCommandForKey (KeyPress ('Q', ModifierKeys (ctrl | shift), 0), 2), -1);
    // the instance keeps its defaults
    EXPECT_EQ (ShortcueKeyManager::getInstance().getCommandForKey (KeyPress ('Q', ModifierKeys (ctrl), 0), 2), -1);
}

TEST (Shortcuts, KeysFromTheWindowReachTheTable)
{
    struct KeyTaker : juce::Component
    {
        KeyTaker() { setWantsKeyboardFocus (true); }
        // Returning true only for a bound key lets window.key report whether the key was used.
        bool keyPressed (const KeyPress& key) override
        {
            const int command = ShortcueKeyManager::getInstance().getCommandForKey (key, ShortcutContext::pianoRoll);
            commands.push_back (command);
            return command >= 0;
        }
        std::vector<int> commands;
    };

    KeyTaker taker;
    taker.setSize (50, 50);
    TestWindow window (taker);
    ASSERT_TRUE (window.focus (taker));

    // as the X11 peer delivers them: letters lower case with Ctrl, Delete with its Linux code
    EXPECT_TRUE (window.key (KeyPress ('c', ModifierKeys (ctrl), 0x03)));
    EXPECT_TRUE (window.key (KeyPress (KeyPress::deleteKey)));
    EXPECT_TRUE (window.key (KeyPress (KeyPress::backspaceKey)));
    EXPECT_FALSE (window.key (KeyPress ('c', ModifierKeys (ctrl | shift), 0)));
    // Ctrl+C, Delete and Backspace resolve in the piano roll context; Ctrl+Shift+C is unbound,
    // gives -1 and is not used.
    EXPECT_EQ (taker.commands, (std::vector<int> { 0, 11, 11, -1 }));
}

TEST (Shortcuts, TableIsBuiltOnceAcrossThreads)
{
    // Eight threads call getInstance together, and each stores the address it got; every address
    // must equal the one seen afterwards, so all callers share one table.
    std::vector<ShortcueKeyManager*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &ShortcueKeyManager::getInstance(); });
    for (auto& t : threads)
        t.join();
    for (auto* instance : seen)
        EXPECT_EQ (instance, &ShortcueKeyManager::getInstance());
}
