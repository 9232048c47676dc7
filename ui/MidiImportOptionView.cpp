#include "ui/MidiImportOptionView.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"

namespace
{
constexpr int radioGroup = 128;
constexpr int optionRowHeight = 20;
constexpr int radioWidth = 170;
constexpr int channelEditorWidth = 70;
}

MidiImportOptionView::MidiImportOptionView (TrevantDocument* doc)
    : document (doc)
{
    for (auto* radio : radios())
    {
        radio->setRadioGroupId (radioGroup, juce::dontSendNotification);
        radio->setLookAndFeel (&radioLookAndFeel);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*> { &importButton, &cancelButton, &ignoreToggle,
                                                                          &dissolveToggle, &fileChannelRadio, &fixedRadio,
                                                                          &sequentialRadio, &startChannelEditor,
                                                                          &fixedChannelEditor, &assignmentLabel })
        addAndMakeVisible (c);

    ignoreToggle.setToggleState (document->ignoreTrackWithoutNoteOnImport, juce::dontSendNotification);
    dissolveToggle.setToggleState (document->dissolveByChannelOnImport, juce::dontSendNotification);

    // A value outside the three leaves every radio button off.
    if (juce::isPositiveAndBelow (document->channelAssignmentOnImport, 3))
        radios()[(size_t) document->channelAssignmentOnImport]->setToggleState (true, juce::dontSendNotification);

    startChannelEditor.editor.setValue (document->startChannelOnImport, false);
    fixedChannelEditor.editor.setValue (document->fixedChannelOnImport, false);

    ignoreToggle.onClick = [this] { document->ignoreTrackWithoutNoteOnImport = ignoreToggle.getToggleState(); };
    dissolveToggle.onClick = [this] { document->dissolveByChannelOnImport = dissolveToggle.getToggleState(); };

    for (auto* radio : radios())
        radio->onClick = [this] { radioClicked(); };

    startChannelEditor.editor.onValueChange = [this] (int channel) { document->startChannelOnImport = channel; };
    fixedChannelEditor.editor.onValueChange = [this] (int channel) { document->fixedChannelOnImport = channel; };

    importButton.onClick = [this] { close (1); };
    cancelButton.onClick = [this] { close (0); };

    // The buttons and options take the keys from Tab only, as the framework's questions make
    // their buttons: a click on an option leaves them where they were, so Return still imports.
    for (juce::Button* b : std::initializer_list<juce::Button*> { &importButton, &cancelButton, &ignoreToggle,
                                                                   &dissolveToggle, &fixedRadio, &sequentialRadio,
                                                                   &fileChannelRadio })
        b->setMouseClickGrabsKeyboardFocus (false);

    // A channel typed and Return: the field takes the number, then the dialog imports. Escape
    // likewise shows the field's value again and closes the dialog.
    for (auto* field : { &startChannelEditor, &fixedChannelEditor })
        field->editor.setEscapeAndReturnKeysConsumed (false);

    // The keys start at "Import" whenever the dialog's window gets them.
    importButton.setExplicitFocusOrder (1);
    importButton.setColour (juce::TextButton::buttonColourId, highlightColour);

    setSize (viewWidth, viewHeight);
}

MidiImportOptionView::~MidiImportOptionView()
{
    // Gone with the window it belongs to: a channel typed is kept, as a clicked option is.
    commitFields();

    for (auto* radio : radios())
        radio->setLookAndFeel (nullptr);
}

void MidiImportOptionView::radioClicked()
{
    // The first that is on, in the order of the assignment values; none on leaves the value.
    const auto buttons = radios();

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i]->getToggleState())
        {
            document->channelAssignmentOnImport = (int) i;
            return;
        }
    }
}

std::array<juce::ToggleButton*, 3> MidiImportOptionView::radios()
{
    return { &fixedRadio, &sequentialRadio, &fileChannelRadio };
}

void MidiImportOptionView::commitFields()
{
    for (auto* field : { &fixedChannelEditor, &startChannelEditor })
        field->editor.commitEdit();
}

void MidiImportOptionView::close (int result)
{
    // The buttons take no keys on a click, so a field may still hold a channel typed in it: what
    // it shows is what the dialog goes on with.
    commitFields();

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

bool MidiImportOptionView::keyPressed (const juce::KeyPress& key)
{
    // Space presses the button or option that has the keys, as in any toolkit: the framework's
    // buttons take Return only. A field types it and never passes it on.
    if (key.isKeyCode (juce::KeyPress::spaceKey))
    {
        auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

        if (button == nullptr || ! isParentOf (button))
            return false;

        button->triggerClick();
        return true;
    }

    if (! key.isKeyCode (juce::KeyPress::returnKey))
        return false;

    importButton.triggerClick();
    return true;
}

void MidiImportOptionView::paintOverChildren (juce::Graphics& g)
{
    // A field draws its own outline.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || ! isParentOf (focused) || dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        return;

    g.setColour (findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (getLocalArea (focused, focused->getLocalBounds()), 2);
}

void MidiImportOptionView::focusOfChildComponentChanged (FocusChangeType)
{
    repaint();
}

void MidiImportOptionView::resized()
{
    auto area = getLocalBounds().reduced (4);
    const int width = area.getWidth();

    auto row = [&area] (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); };
    auto gap = [&area] (int height) { area.removeFromTop (juce::jmin (height, area.getHeight())); };

    ignoreToggle.setBounds (row (optionRowHeight));
    gap (4);
    dissolveToggle.setBounds (row (optionRowHeight));
    gap (4);
    assignmentLabel.setBounds (row (optionRowHeight));

    auto radioRow = [&] (juce::Button& radio, juce::Component& editor)
    {
        auto r = row (optionRowHeight);
        radio.setBounds (r.removeFromLeft (juce::jmin (width, radioWidth)));
        editor.setBounds (r.removeFromLeft (juce::jmax (0, juce::jmin (width - radioWidth, channelEditorWidth))));
    };

    radioRow (fixedRadio, fixedChannelEditor);
    gap (1);
    radioRow (sequentialRadio, startChannelEditor);
    gap (1);
    fileChannelRadio.setBounds (row (optionRowHeight));
    gap (4);

    importButton.setBounds (area.removeFromLeft (width / 2));
    cancelButton.setBounds (area);
}
