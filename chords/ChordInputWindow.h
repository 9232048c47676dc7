#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class ChordInputView;

// The "Chord" window inside the main window, holding the chord panel. Closing hides it: the
// panel keeps its chord and settings. Hiding releases whatever a held button sounds.
class ChordInputWindow : public juce::DocumentWindow
{
public:
    ChordInputWindow (TrevantDocument& document, juce::LookAndFeel* lookAndFeel, const juce::String& title);
    ~ChordInputWindow() override;

    void closeButtonPressed() override;
    void visibilityChanged() override;
    void resized() override;

    ChordInputView& getChordInputView() const;

private:
    // Keeps the whole height on screen at the top, two thirds of the width at the sides.
    void updateOnscreenAmounts();

    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordInputWindow)
};
