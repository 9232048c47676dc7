/*
 * Lists the device manager's MIDI inputs and keeps the list's selection equal to the set of open
 * inputs. A click toggles a row, and selectedRowsChanged opens or closes inputs by comparing
 * against lastSelectedRows. When the manager reports a change, inputDevicesChanged rebuilds both
 * the selection and lastSelectedRows from the entries that hold an open device.
 */
#include "ui/MidiSettingView.h"

MidiSettingView::MidiDeviceListBox::MidiDeviceListBox (const juce::String& name, DeviceManager* manager,
                                                       MidiSettingView& view)
    : juce::ListBox (name), deviceManager (manager), owner (view)
{
    setModel (this);
    setOutlineThickness (1);
    setMultipleSelectionEnabled (true);
    setClickingTogglesRowSelection (true);

    // Registers only when there is a manager, and seeds the selection from the inputs already
    // open.
    if (deviceManager != nullptr)
    {
        deviceManager->addInputListener (this);
        inputDevicesChanged();
    }
}

MidiSettingView::MidiDeviceListBox::~MidiDeviceListBox()
{
    // Unregistered before the model is cleared, so no device change reaches a list being torn
    // down.
    if (deviceManager != nullptr)
        deviceManager->removeInputListener (this);

    setModel (nullptr);
}

int MidiSettingView::MidiDeviceListBox::getNumRows()
{
    return deviceManager != nullptr ? deviceManager->getNumInputs() : 0;
}

void MidiSettingView::MidiDeviceListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto text = getLookAndFeel().findColour (juce::ListBox::textColourId);

    // Selected rows are shaded halfway between the text colour and the background colour.
    if (selected)
        g.fillAll (text.interpolatedWith (getLookAndFeel().findColour (juce::ListBox::backgroundColourId), 0.5f));

    // A row past the current input count stays blank.
    if (row < getNumRows())
        if (auto entry = deviceManager->getInputEntry (row))
        {
            g.setColour (text);
            g.setFont ((float) height * 0.7f);
            g.drawText (entry->deviceInfo.name, 5, 0, width, height, juce::Justification::centredLeft, true);
        }
}

void MidiSettingView::MidiDeviceListBox::selectedRowsChanged (int)
{
    if (deviceManager == nullptr)
        return;

    const auto current = getSelectedRows();

    // An unchanged selection opens or closes nothing.
    if (current == lastSelectedRows)
        return;

    // An input the user left goes and is forgotten; one newly chosen opens and is remembered.
    for (int i = 0; i < lastSelectedRows.size(); ++i)
        if (const int row = lastSelectedRows[i]; ! current.contains (row))
            deviceManager->closeDevice (true, row, true);

    // Example: the old rows {0, 2} and the new rows {2, 3} close input 0 and open input 3.
    for (int i = 0; i < current.size(); ++i)
        if (const int row = current[i]; ! lastSelectedRows.contains (row))
            deviceManager->openDevice (true, row);

    // Remembered, so the next change is compared against it.
    lastSelectedRows = current;
}

void MidiSettingView::MidiDeviceListBox::inputDevicesChanged()
{
    juce::SparseSet<int> open;

    // Reads deviceManager without a check; the constructor calls this, and registers it as
    // listener, only when there is a manager.
    for (int row = 0; row < deviceManager->getNumInputs(); ++row)
        if (auto entry = deviceManager->getInputEntry (row); entry != nullptr && entry->inDevice != nullptr)
            open.addRange ({ row, row + 1 });

    // lastSelectedRows is set first, and the selection is set without notification, so the rebuild
    // never opens or closes a device.
    lastSelectedRows = open;
    updateContent();
    setSelectedRows (open, juce::dontSendNotification);
    repaint();
}

//==============================================================================
MidiSettingView::MidiSettingView (DeviceManager* manager)
    : deviceManager (manager)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    addAndMakeVisible (label);

    // Pairing is the system's business here.
    pairingButton.setEnabled (false);
    addAndMakeVisible (pairingButton);

    list = std::make_unique<MidiDeviceListBox> ("Midi Input Selector", deviceManager, *this);
    addAndMakeVisible (*list);
    setSize (400, 300);
}

MidiSettingView::~MidiSettingView()
{
    list.reset();
}

void MidiSettingView::resized()
{
    auto area = getLocalBounds().reduced (5);
    label.setBounds (area.removeFromTop (24));
    pairingButton.setBounds (area.removeFromBottom (24));
    list->setBounds (area);
}
