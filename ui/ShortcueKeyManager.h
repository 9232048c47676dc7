#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Where a key is pressed: each key-handling component asks with its own context.
struct ShortcutContext
{
    enum : int
    {
        mainWindow = 0,
        trackRow = 1,
        pianoRoll = 2,
        songView = 4,
    };
};

struct ShortcutCommand
{
    enum : int
    {
        copy = 0,
        cut = 1,
        paste = 2,
        undo = 3,
        redo = 4,
        selectAll = 5,
        repeat = 6,   // duplicate
        switchMuting = 7,
        combine = 8,
        toggleValueLanes = 9,
        playStop = 10,
        deleteSelection = 11,
    };
};

struct ShortcutBinding
{
    int context = 0;
    int keyCode = 0;   // juce::KeyPress key code; letters in upper case
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    int command = -1;
};

// The process-wide table from a key press in a context to a command. Modifiers match exactly
// (a binding without Shift does not answer Shift). Filled with the default bindings on first use;
// read-only afterwards. Message thread only, after its first construction.
class ShortcueKeyManager
{
public:
    static ShortcueKeyManager& getInstance();

    // A table with the default bindings (the instance is one of these).
    ShortcueKeyManager();
    virtual ~ShortcueKeyManager();

    // Stores the binding, replacing one with the same context, key and modifiers.
    void addBinding (const ShortcutBinding&);

    // The command of the press in the context, -1 when none. Letters match in either case (X11
    // reports Ctrl+Z as 'z'); modifier bits other than Shift, Ctrl and Alt are ignored.
    int getCommandForKey (const juce::KeyPress&, int context) const;

    // The key description of the first binding of the command in the context, in table order
    // (lowest key code first: Backspace before Delete); "" when none.
    juce::String getShortcutText (int context, int command) const;

private:
    // Ordered by key code, then context (higher first), then modifiers. 64 bits: Linux key codes
    // such as Delete (0x100000FF) do not fit the key code times 512 in 32.
    static juce::int64 makeKey (int context, int keyCode, bool shift, bool ctrl, bool alt);

    std::map<juce::int64, ShortcutBinding> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcueKeyManager)
};
