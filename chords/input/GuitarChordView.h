#pragma once

#include "chords/input/ChordView.h"

class ContiguousTextRadioButton;
class GuitarChordDatabase;

// The chord editor of ready-made guitar fingerings: a root, a suffix the root has, and one of
// up to five positions from the guitar chord database. 300 x 380.
class GuitarChordView : public ChordView
{
public:
    static constexpr int maxPositions = 5;

    explicit GuitarChordView (TrevantDocument& document);
    ~GuitarChordView() override;

    Chord& getChord() override { return chord; }
    int getPreferredHeight() const override { return 2 * margin + 376; }

    void resized() override;

    // After a root change (reason 0: falls back to the first suffix when the root lacks the
    // selected one) or a suffix change (1): the position stays within the fingerings, and only
    // the cells of existing fingerings can be pressed.
    void updatePositionButtons (int reason);

    const juce::String& getSelectedRoot() const noexcept { return selectedRoot; }
    const juce::String& getSelectedSuffix() const noexcept { return selectedSuffix; }
    int getSelectedPosition() const noexcept { return selectedPosition; }

    // The controls, for the panel's tests.
    TextButtonWithMouseState& getRootButton (int index) { return *rootButtons[index]; }
    TextButtonWithMouseState* findSuffixButton (const juce::String& suffix);
    ContiguousTextRadioButton& getPositionButtons() { return *positionButtons; }

private:
    void rootPressed (int index);
    void suffixPressed (int index);
    void positionPressed (int cell);
    void takeSelectedFingering();

    const GuitarChordDatabase& database;
    GuitarChord chord;
    juce::OwnedArray<TextButtonWithMouseState> rootButtons, suffixButtons;
    juce::Label rootLabel, chordTypeLabel, positionLabel;
    std::unique_ptr<ContiguousTextRadioButton> positionButtons;
    juce::String selectedRoot { "C" };
    juce::String selectedSuffix { "M" };
    int selectedPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuitarChordView)
};
