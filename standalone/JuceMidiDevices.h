#pragma once

#include "core/devices/MidiDeviceBackend.h"
#include "core/engine/TimedOutputPort.h"

// The system's MIDI devices through JUCE's MidiInput and MidiOutput.
class JuceMidiDeviceBackend final : public MidiDeviceBackend
{
public:
    JuceMidiDeviceBackend();

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiDeviceBackend)
};

// A JUCE output whose time-stamped blocks, the engine's and the hands', go out on time from
// the port's own sending thread, keeping to what sounds on each key.
class JuceMidiOutputPort final : public TimedOutputPort
{
public:
    explicit JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> device);
    ~JuceMidiOutputPort() override;

    juce::String getIdentifier() const override { return device->getIdentifier(); }
    juce::String getName() const override { return device->getName(); }
    void sendMessageNow (const juce::MidiMessage& message) override;

private:
    void sendToDevice (const juce::MidiMessage& message) override;

    std::unique_ptr<juce::MidiOutput> device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiOutputPort)
};

class JuceMidiInputPort final : public MidiInputPort
{
public:
    explicit JuceMidiInputPort (std::unique_ptr<juce::MidiInput> device);
    ~JuceMidiInputPort() override;

    juce::String getIdentifier() const override { return device->getIdentifier(); }
    juce::String getName() const override { return device->getName(); }
    void start() override { device->start(); }
    void stop() override { device->stop(); }

private:
    std::unique_ptr<juce::MidiInput> device;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiInputPort)
};
