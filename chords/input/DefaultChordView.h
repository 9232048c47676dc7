#pragma once

#include "chords/input/ChordView.h"

class TextEditorWithMinMaxIntWithUpDownButton;
class TextEditorForNoteNoWithUpDownButton;

// A chord type: its name on its button and its intervals above the root.
struct ChordType
{
    juce::String name;
    std::vector<int> intervals;
};

// The chord editor built from a root, a chord type, an altered fifth and tensions, with an
// inversion, a centre note and a closed form. 300 x 349.
class DefaultChordView : public ChordView
{
public:
    explicit DefaultChordView (TrevantDocument& document);
    ~DefaultChordView() override;

    Chord& getChord() override { return chord; }
    int getPreferredHeight() const override { return 2 * margin + 345; }

    void resized() override;

    // The 28 chord types, in button order.
    static const std::vector<ChordType>& getChordTypes();

    // The controls, for the panel's tests.
    TextButtonWithMouseState& getRootButton (int index) { return *rootButtons[index]; }
    TextButtonWithMouseState& getChordTypeButton (int index) { return *chordTypeButtons[index]; }
    TextButtonWithMouseState& getFifthButton (int index) { return *fifthButtons[index]; }
    TextButtonWithMouseState& getTensionButton (int index) { return *tensionButtons[index]; }
    TextEditorWithMinMaxIntWithUpDownButton& getInversionEditor() { return *inversionEditor; }
    TextEditorForNoteNoWithUpDownButton& getCentreNoteEditor() { return *centreNoteEditor; }
    juce::ToggleButton& getCentredToggle() { return centredToggle; }
    juce::ToggleButton& getClosedFormToggle() { return closedFormToggle; }

protected:
    void takeTypedValues() override;

private:
    void rootPressed (int index);
    void chordTypePressed (int index);
    void fifthPressed (int index);
    void tensionPressed (int index);
    void inversionChanged (int value);
    void centreNoteChanged (int note);
    void centredToggled();
    void closedFormToggled();

    BasicChord chord;
    juce::OwnedArray<TextButtonWithMouseState> rootButtons, chordTypeButtons, fifthButtons, tensionButtons;
    juce::Label rootLabel, chordTypeLabel, fifthLabel, tensionLabel, inversionLabel;
    std::unique_ptr<TextEditorWithMinMaxIntWithUpDownButton> inversionEditor;
    std::unique_ptr<TextEditorForNoteNoWithUpDownButton> centreNoteEditor;
    juce::ToggleButton centredToggle { "Centered on" };
    juce::ToggleButton closedFormToggle { "Closed form" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultChordView)
};
