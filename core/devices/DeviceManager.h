#pragma once

#include "core/devices/MidiDeviceBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class TrevantDocument;

// One MIDI device as the system lists it, with the input or output opened on it, if any.
// Releasing the last holder closes what is open.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& info) : deviceInfo (info) {}

    juce::MidiDeviceInfo deviceInfo;
    std::unique_ptr<MidiInputPort> inDevice;      // input entries only
    std::unique_ptr<MidiOutputPort> outDevice;    // output entries only

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceListEntry)
};

// The standalone program's MIDI devices: the input and output lists, refreshed every 500 ms on
// the message thread; inputs the user enabled (remembered by identifier, reopened when they
// come back); outputs opened the first time a track asks for them and shared by every track
// naming them. Everything here runs on the message thread.
//
// An output that disappears is taken out of every track of the document and out of the
// engine's queue under the document's model lock before it is deleted, so no other thread can
// reach it afterwards; when its identifier comes back, the tracks naming it get the new output.
class DeviceManager : public juce::Timer
{
public:
    class InputDeviceUpdateListener
    {
    public:
        virtual ~InputDeviceUpdateListener() = default;
        virtual void inputDevicesChanged() = 0;
    };

    class OutputDeviceUpdateListener
    {
    public:
        virtual ~OutputDeviceUpdateListener() = default;
        virtual void outputDevicesChanged() = 0;
    };

    using DeviceList = juce::ReferenceCountedArray<MidiDeviceListEntry>;

    // Every input opened delivers to the receiver. The backend lists and opens the devices
    // (the standalone program passes the system's); without one there are none.
    DeviceManager (juce::MidiInputCallback* receiver, std::unique_ptr<MidiDeviceBackend> backend);
    ~DeviceManager() override;

    // The document whose tracks refer to the outputs. Held weakly: it may go first.
    void setDocument (TrevantDocument* document);

    void timerCallback() override;

    // Compares the list with the system's and, when it changed, closes what was unplugged,
    // rebuilds the list in the system's order and tells the listeners.
    void updateDeviceList (bool isInput);

    // Opens the entry's device; an input is started and its identifier enabled. An entry
    // that is already open stays as it is.
    void openDevice (bool isInput, int index);

    // Closes the entry's device; forget also drops an input's identifier from the enabled set.
    void closeDevice (bool isInput, int index, bool forget);

    // The device of the first entry with this identifier, opened when needed; null when no
    // entry has it or it cannot be opened.
    MidiInputPort* getInputDevice (const juce::String& identifier);
    MidiOutputPort* getOutputDevice (const juce::String& identifier);

    const DeviceList& getDeviceList (bool isInput) const noexcept { return isInput ? inputs : outputs; }
    int getNumInputs() const noexcept { return inputs.size(); }
    MidiDeviceListEntry::Ptr getInputEntry (int index) const;
    MidiDeviceListEntry::Ptr findDevice (const juce::MidiDeviceInfo& info, bool isInput) const;

    // From the settings file's "Device" element: empties the set of enabled inputs, then opens
    // every listed input that is present. Absent ones are thereby forgotten.
    void restoreEnabledInputs (const juce::XmlElement& deviceElement);

    // Appends "InputMidiDevices" with one "InputMidiDevice" per enabled input.
    void writeEnabledInputs (juce::XmlElement& deviceElement) const;
    // The same for these inputs.
    static void writeInputs (juce::XmlElement& deviceElement, const juce::StringArray& identifiers);

    const juce::SortedSet<juce::String>& getEnabledInputs() const noexcept { return enabledInputs; }

    // Listeners are called in the order they were added; remove drops every occurrence.
    void addInputListener (InputDeviceUpdateListener* listener);
    void removeInputListener (InputDeviceUpdateListener* listener);
    void addOutputListener (OutputDeviceUpdateListener* listener);
    void removeOutputListener (OutputDeviceUpdateListener* listener);

private:
    DeviceList& listFor (bool isInput) noexcept { return isInput ? inputs : outputs; }
    bool listDiffers (const DeviceList& list, const juce::Array<juce::MidiDeviceInfo>& fresh) const;
    void releaseOutput (std::unique_ptr<MidiOutputPort> output);
    void reconnectTracksTo (const juce::String& identifier);
    template <typename Visit>
    void forEachTrack (Visit&& visit);
    void notifyInputListeners();
    void notifyOutputListeners();

    juce::MidiInputCallback* receiver = nullptr;
    std::unique_ptr<MidiDeviceBackend> backend;
    DeviceList inputs;
    DeviceList outputs;
    std::vector<InputDeviceUpdateListener*> inputListeners;
    std::vector<OutputDeviceUpdateListener*> outputListeners;
    juce::SortedSet<juce::String> enabledInputs;
    juce::WeakReference<TrevantDocument> document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceManager)
};
