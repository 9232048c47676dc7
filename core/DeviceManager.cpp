/*
 * Keeps the set of enabled MIDI inputs and round-trips it through the settings XML. Restoring
 * clears the set and passes each listed id to the virtual openInput, which in this base class
 * opens nothing and returns false.
 */
#include "core/DeviceManager.h"

DeviceManager::DeviceManager() = default;
DeviceManager::~DeviceManager() = default;

void DeviceManager::restoreEnabledInputs (const juce::XmlElement& deviceElement)
{
    enabledInputs.clear();

    if (auto* inputs = deviceElement.getChildByName ("InputMidiDevices"))
        for (auto* entry : inputs->getChildIterator())
            if (const auto id = entry->getStringAttribute ("id"); id.isNotEmpty())
                openInput (id);
}

void DeviceManager::writeEnabledInputs (juce::XmlElement& deviceElement) const
{
    auto* inputs = deviceElement.createNewChildElement ("InputMidiDevices");

    for (auto& id : enabledInputs)
        inputs->createNewChildElement ("InputMidiDevice")->setAttribute ("id", id);
}

bool DeviceManager::openInput (const juce::String&)
{
    return false;
}
