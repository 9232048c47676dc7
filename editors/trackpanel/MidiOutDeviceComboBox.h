#pragma once

#include "core/devices/DeviceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiOutputPort;

// The track row's MIDI output chooser (standalone program only). Item i is the device
// manager's i-th output (from 1; a device without a name gets no item but keeps its number);
// no item selected means no device. It keeps the chosen identifier while the device is away:
// when the list changes it reports the loss of the device, and reconnects it when it returns.
class MidiOutDeviceComboBox : public juce::ComboBox,
                              public DeviceManager::OutputDeviceUpdateListener
{
public:
    explicit MidiOutDeviceComboBox (DeviceManager& deviceManager);
    ~MidiOutDeviceComboBox() override;

    // Told (identifier, output or null) when the chosen output changes.
    std::function<void (const juce::String& identifier, MidiOutputPort* output)> onDeviceChange;

    // Shows the device of that identifier without telling anyone, opening it; false, and
    // nothing shown, when no listed device has it. The identifier is kept either way.
    bool selectDevice (const juce::String& identifier);

    const juce::String& getCurrentIdentifier() const noexcept { return currentIdentifier; }

    // True while the device list's change is being shown (a device went away or came back).
    bool isUpdatingFromDeviceList() const noexcept { return updatingFromDeviceList; }

    void outputDevicesChanged() override;
    void lookAndFeelChanged() override;

private:
    void selectionChanged();

    juce::StringArray identifiers;
    DeviceManager& deviceManager;
    juce::String currentIdentifier;
    bool updatingFromDeviceList = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutDeviceComboBox)
};
