#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceManager;
class TrevantDocument;

// The "Setting" dialog that the common bar's settings button opens, centred on the main component.
namespace SettingDialog
{
juce::DialogWindow* launch (DeviceManager* deviceManager, TrevantDocument& document, juce::Component* centreAround);
}
