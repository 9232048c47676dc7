/*
 * Puts the system's MIDI devices behind the program's backend and port interfaces using JUCE's
 * MidiInput and MidiOutput. The backend lists devices and opens them by identifier, and each
 * device it opens is owned by the port that wraps it. An output port sends from the moment it is
 * made until just before its device goes. An input port hears through the callback given at
 * opening, but only after start().
 */
#include "standalone/JuceMidiDevices.h"

#include "core/platform/Platform.h"

JuceMidiDeviceBackend::JuceMidiDeviceBackend()
{
    // A machine without the ALSA sequencer would see an error line on the terminal at every
    // device refresh (twice a second): it goes to the log once instead.
    Platform::routeAudioLibraryErrorsToLog();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceBackend::getAvailableInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceBackend::getAvailableOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiDeviceBackend::openInput (const juce::String& identifier,
                                                                 juce::MidiInputCallback* callback)
{
    // A device that does not open gives an empty pointer, not a port.
    if (auto device = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceMidiInputPort> (std::move (device));

    return {};
}

std::unique_ptr<MidiOutputPort> JuceMidiDeviceBackend::openOutput (const juce::String& identifier)
{
    if (auto device = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceMidiOutputPort> (std::move (device));

    return {};
}

//==============================================================================
JuceMidiOutputPort::JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> openedDevice)
    : device (std::move (openedDevice))
{
    startSending();
}

JuceMidiOutputPort::~JuceMidiOutputPort()
{
    // Stopped here, while device still exists. The members are destroyed after this body and the
    // base after them, so no timed block can reach a deleted device.
    stopSending();
}

void JuceMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    device->sendMessageNow (message);
}

void JuceMidiOutputPort::sendToDevice (const juce::MidiMessage& message)
{
    device->sendMessageNow (message);
}

//==============================================================================
JuceMidiInputPort::JuceMidiInputPort (std::unique_ptr<juce::MidiInput> openedDevice)
    : device (std::move (openedDevice))
{
}

JuceMidiInputPort::~JuceMidiInputPort()
{
    device->stop();
}
