#pragma once

#include <juce_core/juce_core.h>

// MIDI input and output devices of the standalone program.
class DeviceManager
{
public:
    DeviceManager();
    virtual ~DeviceManager();

    // From the settings file's "Device" element: empties the set of enabled inputs, then opens
    // every listed input that is present.
    void restoreEnabledInputs (const juce::XmlElement& deviceElement);

    // Appends "InputMidiDevices" with one "InputMidiDevice" per enabled input.
    void writeEnabledInputs (juce::XmlElement& deviceElement) const;

    const juce::SortedSet<juce::String>& getEnabledInputs() const noexcept { return enabledInputs; }

protected:
    // Opens the input with this identifier when it is present; true when it opened.
    virtual bool openInput (const juce::String& identifier);

    juce::SortedSet<juce::String> enabledInputs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};
