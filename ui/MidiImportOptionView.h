#pragma once

#include "ui/RadioButtonLookAndFeel.h"
#include "ui/widgets/NumberFields.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class TrevantDocument;

// The content of the dialog "MIDI file import option": the import options of the document,
// edited in place, and "Import" (result 1) and "Cancel" (result 0).
//
// "Import" is the default button: it has the keys when the dialog opens and is drawn filled,
// and Return presses it from wherever the keys are in the dialog, unless a button or option that
// has them takes Return itself. Space presses the button or option that has the keys. Tab moves
// the keys through the controls; the one that has them shows an outline, as the channel fields do.
class MidiImportOptionView : public juce::Component
{
public:
    // Tall enough that the row of "Import" and "Cancel" has 24 pixels below the options.
    static constexpr int viewWidth = 300;
    static constexpr int viewHeight = 166;

    explicit MidiImportOptionView (TrevantDocument* document);
    ~MidiImportOptionView() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    juce::TextButton importButton { "Import" };
    juce::TextButton cancelButton { "Cancel" };
    juce::ToggleButton ignoreToggle { "Ignore tracks without note" };
    juce::ToggleButton dissolveToggle { "Dissolve track by channel" };
    juce::Label assignmentLabel { "Channel assignment :", "Channel assignment :" };
    juce::ToggleButton fixedRadio { "Fixed channel : " };
    juce::ToggleButton sequentialRadio { "Sequential channel from : " };
    juce::ToggleButton fileChannelRadio { "Use channel in the files" };
    RadioButtonLookAndFeel radioLookAndFeel;
    TextEditorWithMinMaxIntWithUpDownButton startChannelEditor { 1, 16, 1, "Ch#", {} };
    TextEditorWithMinMaxIntWithUpDownButton fixedChannelEditor { 1, 16, 1, "Ch#", {} };

private:
    // In the order of the assignment values: fixed, sequential, from the files.
    std::array<juce::ToggleButton*, 3> radios();
    void radioClicked();
    // What the channel fields show, typed and not yet taken, goes into the options.
    void commitFields();
    void close (int result);

    TrevantDocument* document = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiImportOptionView)
};
