/*
 * Lists the device manager's MIDI outputs and reports the chosen identifier with its port through
 * onDeviceChange. identifiers is indexed by item id: slot 0 is empty for no device and slot i
 * holds the i-th output, so selectionChanged turns the selected id straight into an identifier.
 * outputDevicesChanged rebuilds both whenever the manager's list changes, and fills them once
 * here.
 */
#include "editors/trackpanel/MidiOutDeviceComboBox.h"

#include "ui/widgets/ComboBoxWithValue.h"

MidiOutDeviceComboBox::MidiOutDeviceComboBox (DeviceManager& manager)
    : juce::ComboBox (juce::String()), deviceManager (manager)
{
    // A list of the row's header: a click leaves the keys with the roll (see ComboBoxEx).
    ComboBoxEx::leaveKeysOnClick (*this);
    deviceManager.addOutputListener (this);
    outputDevicesChanged();
    onChange = [this] { selectionChanged(); };
}

void MidiOutDeviceComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    ComboBoxEx::leaveKeysOnClick (*this);
}

MidiOutDeviceComboBox::~MidiOutDeviceComboBox()
{
    deviceManager.removeOutputListener (this);
}

bool MidiOutDeviceComboBox::selectDevice (const juce::String& identifier)
{
    currentIdentifier = identifier;
    const int index = identifiers.indexOf (identifier);

    if (index < 0)
    {
        setSelectedId (0, juce::dontSendNotification);
        return false;
    }

    setSelectedId (index, juce::dontSendNotification);
    deviceManager.getOutputDevice (identifier);
    return true;
}

void MidiOutDeviceComboBox::selectionChanged()
{
    const int id = getSelectedId();
    // Id 0, nothing selected, maps to the empty identifier.
    const auto identifier = juce::isPositiveAndBelow (id, identifiers.size()) ? identifiers[id] : juce::String();
    auto* output = deviceManager.getOutputDevice (identifier);
    currentIdentifier = identifier;

    if (onDeviceChange != nullptr)
        onDeviceChange (identifier, output);
}

void MidiOutDeviceComboBox::outputDevicesChanged()
{
    // Held for the whole rebuild, so an onDeviceChange fired from here is told apart from a user's
    // choice through isUpdatingFromDeviceList.
    const juce::ScopedValueSetter<bool> updating (updatingFromDeviceList, true);
    const int previous = getSelectedId();

    clear (juce::dontSendNotification);
    identifiers.clearQuick();
    identifiers.add ({});

    // Stays 0 unless the kept identifier is listed; an empty kept identifier never matches.
    int found = 0;
    const auto& outputs = deviceManager.getDeviceList (false);

    for (int i = 0; i < outputs.size(); ++i)
    {
        const auto& info = outputs.getObjectPointerUnchecked (i)->deviceInfo;
        const int itemId = i + 1;

        // A nameless device gets no item but still takes its identifier slot, so later ids keep
        // their positions; e.g. outputs A, unnamed, C give items A = 1 and C = 3.
        if (info.name.isNotEmpty())
            addItem (info.name, itemId);

        identifiers.add (info.identifier);

        if (currentIdentifier.isNotEmpty() && info.identifier == currentIdentifier)
            found = itemId;
    }

    // A device was shown before: show it again when still listed, otherwise clear the box.
    if (previous != 0)
    {
        setSelectedId (found, juce::dontSendNotification);

        // The device went away: the track keeps its identifier but has no output now.
        if (found == 0 && onDeviceChange != nullptr)
            onDeviceChange (currentIdentifier, nullptr);
    }
    else if (found != 0)
    {
        // The track's device came back: connect it again.
        setSelectedId (found, juce::dontSendNotification);
        auto* output = deviceManager.getOutputDevice (currentIdentifier);

        if (onDeviceChange != nullptr)
            onDeviceChange (currentIdentifier, output);
    }
}
