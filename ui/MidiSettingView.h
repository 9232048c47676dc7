#pragma once

#include "core/devices/DeviceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The page "MIDI Input" of the settings dialog: the system's MIDI inputs, selected while open. A
// click on a row opens or closes that input at once; the selection follows the device manager
// whenever its input list changes.
class MidiSettingView : public juce::Component
{
public:
    class MidiDeviceListBox : public juce::ListBox,
                              private juce::ListBoxModel,
                              private DeviceManager::InputDeviceUpdateListener
    {
    public:
        MidiDeviceListBox (const juce::String& name, DeviceManager* deviceManager, MidiSettingView& owner);
        ~MidiDeviceListBox() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        void inputDevicesChanged() override;

    private:
        DeviceManager* deviceManager = nullptr;
        MidiSettingView& owner;
        juce::SparseSet<int> lastSelectedRows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceListBox)
    };

    // Without a device manager the list stays empty.
    explicit MidiSettingView (DeviceManager* deviceManager);
    ~MidiSettingView() override;

    void resized() override;

    MidiDeviceListBox& getList() noexcept { return *list; }

    juce::Label label { "Midi Input Label", "Select MIDI Input Device to enable:" };
    juce::TextButton pairingButton { "MIDI Bluetooth devices..." };

private:
    DeviceManager* deviceManager = nullptr;
    std::unique_ptr<MidiDeviceListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingView)
};
