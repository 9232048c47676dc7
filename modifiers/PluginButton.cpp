#include "modifiers/PluginButton.h"

PluginButton::PluginButton (const juce::String& shortName, GenericModulator* m)
    : juce::TextButton (shortName), modulator (m)
{
}

PluginButton::~PluginButton() = default;

void PluginButton::modulatorStateChanged (Modulator*, int, int)
{
}

void PluginButton::modulatorDeleted (Modulator* m)
{
    if (m == modulator)
        modulator = nullptr;
}
