#pragma once

#include "core/engine/MidiPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// Where the device manager gets its MIDI devices from: the system (JuceMidiDeviceBackend) or,
// in tests, a set of devices that can be plugged in and out at will.
class MidiDeviceBackend
{
public:
    virtual ~MidiDeviceBackend() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;

    // Null when the device cannot be opened. An input delivers to the callback once started.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback* callback) = 0;

    // Null when the device cannot be opened. The output accepts time-stamped blocks at once.
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};
