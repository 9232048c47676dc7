/*
 * Holds a single table of key shortcuts. The constructor loads the default bindings through
 * addBinding, which folds letters to upper case and stores each binding under a 64-bit key built
 * from context, key code and modifiers. getCommandForKey builds the same key from a press and
 * looks it up, so a lookup matches only the exact modifier set. getShortcutText walks the table in
 * key order to go from a command back to its key.
 */
#include "ui/ShortcueKeyManager.h"

namespace
{
int normaliseKeyCode (int keyCode)
{
    // Only ASCII a to z are folded; every other key code passes unchanged.
    return (keyCode >= 'a' && keyCode <= 'z') ? keyCode - 'a' + 'A' : keyCode;
}
}

ShortcueKeyManager& ShortcueKeyManager::getInstance()
{
    // Built on the first call and kept until the program ends.
    static ShortcueKeyManager instance;
    return instance;
}

ShortcueKeyManager::ShortcueKeyManager()
{
    using C = ShortcutContext;
    using K = ShortcutCommand;
    using juce::KeyPress;

    const ShortcutBinding defaults[] = {
        { C::mainWindow, KeyPress::spaceKey, false, false, false, K::playStop },
        { C::mainWindow, 'V', false, true, false, K::paste },
        { C::mainWindow, 'Z', false, true, false, K::undo },
        { C::mainWindow, 'Y', false, true, false, K::redo },
        { C::trackRow, 'A', false, false, false, K::toggleValueLanes },
        { C::trackRow, 'A', false, true, false, K::selectAll },
        { C::trackRow, 'A', false, true, false, K::selectAll },
        { C::pianoRoll, 'A', false, true, false, K::selectAll },
        { C::pianoRoll, 'C', false, true, false, K::copy },
        { C::pianoRoll, 'X', false, true, false, K::cut },
        { C::pianoRoll, 'V', false, true, false, K::paste },
        { C::pianoRoll, 'D', false, true, false, K::repeat },
        { C::pianoRoll, 'M', false, true, false, K::switchMuting },
        { C::pianoRoll, 'G', false, true, false, K::combine },
        { C::pianoRoll, KeyPress::deleteKey, false, false, false, K::deleteSelection },
        { C::pianoRoll, KeyPress::backspaceKey, false, false, false, K::deleteSelection },
        { C::songView, 'D', false, true, false, K::repeat },
        { C::songView, KeyPress::deleteKey, false, false, false, K::deleteSelection },
        { C::songView, KeyPress::backspaceKey, false, false, false, K::deleteSelection },
    };

    for (const auto& binding : defaults)
        addBinding (binding);
}

ShortcueKeyManager::~ShortcueKeyManager() = default;

juce::int64 ShortcueKeyManager::makeKey (int context, int keyCode, bool shift, bool ctrl, bool alt)
{
    // (63 − context) × 8 fills bits 3 to 8, so contexts 0 to 63 never reach the key code's bits.
    // Each modifier adds its bit when it is absent. Example: Ctrl+A in trackRow is 65 × 512 + 62 ×
    // 8 + 1 + 4 = 33781, and plain A there is 33783.
    return (juce::int64) keyCode * 512 - (juce::int64) context * 8 + (shift ? 0 : 1) + (ctrl ? 0 : 2) + (alt ? 0 : 4)
           + 504;
}

void ShortcueKeyManager::addBinding (const ShortcutBinding& binding)
{
    auto stored = binding;
    // Folding before keying puts 'a' and 'A' in the same slot, matching the folded lookup.
    stored.keyCode = normaliseKeyCode (binding.keyCode);
    bindings[makeKey (stored.context, stored.keyCode, stored.shift, stored.ctrl, stored.alt)] = stored;
}

int ShortcueKeyManager::getCommandForKey (const juce::KeyPress& key, int context) const
{
    const auto mods = key.getModifiers();
    // Only Shift, Ctrl and Alt enter the key, so a press differing in other modifiers finds the
    // same binding.
    const auto found = bindings.find (makeKey (context, normaliseKeyCode (key.getKeyCode()), mods.isShiftDown(),
                                               mods.isCtrlDown(), mods.isAltDown()));
    return found != bindings.end() ? found->second.command : -1;
}

juce::String ShortcueKeyManager::getShortcutText (int context, int command) const
{
    for (const auto& [key, binding] : bindings)
    {
        if (binding.context != context || binding.command != command)
            continue;

        // Rebuilds JUCE modifier flags from the binding so that the description names them along
        // with the key.
        int flags = 0;
        if (binding.shift)
            flags |= juce::ModifierKeys::shiftModifier;
        if (binding.ctrl)
            flags |= juce::ModifierKeys::ctrlModifier;
        if (binding.alt)
            flags |= juce::ModifierKeys::altModifier;

        return juce::KeyPress (binding.keyCode, juce::ModifierKeys (flags), 0).getTextDescription();
    }

    return {};
}
