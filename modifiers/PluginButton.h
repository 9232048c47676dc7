#pragma once

#include "modifiers/Modulator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A modifier in its track row: short name, bypass LED and value bars; a click on the body
// opens the modifier's window.
class PluginButton : public juce::TextButton,
                     public ModulatorChangeStateListener
{
public:
    PluginButton (const juce::String& shortName, GenericModulator* modulator);
    ~PluginButton() override;

    void modulatorStateChanged (Modulator* modulator, int flags, int phase) override;
    void modulatorDeleted (Modulator* modulator) override;

    std::function<void (const juce::MouseEvent&)> onBodyClick;

private:
    GenericModulator* modulator = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginButton)
};
