#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceManager;
class TrevantDocument;

// The settings pages shown in the "Setting" dialog. The device manager is null in the plug-in.
class SettingView : public juce::Component
{
public:
    SettingView (DeviceManager* deviceManager, TrevantDocument* document);
    ~SettingView() override;

    DeviceManager* getDeviceManager() const noexcept { return deviceManager; }
    TrevantDocument* getDocument() const noexcept { return document; }

private:
    DeviceManager* deviceManager = nullptr;
    TrevantDocument* document = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingView)
};
