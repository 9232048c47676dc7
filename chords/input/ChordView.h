#pragma once

#include "chords/Chord.h"
#include "chords/input/ChordAudition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TrevantDocument;
class TextButtonWithMouseState;

// A chord editor of the chord panel: edits one chord in place and sounds it on the selected
// track while one of its buttons is held.
class ChordView : public juce::Component
{
public:
    explicit ChordView (TrevantDocument& document);
    ~ChordView() override;

    // After every change of the chord; the panel repaints its generator.
    std::function<void()> onChordChanged;

    virtual Chord& getChord() = 0;
    virtual int getPreferredHeight() const = 0;

    // Stops what a held button sounds (the panel hides or switches views).
    void releaseAudition() { audition.stop(); }

    void paint (juce::Graphics& g) override;

protected:
    static constexpr int margin = 2;
    static constexpr int buttonsPerRow = 7;
    static constexpr int labelRowHeight = 30;
    static constexpr int buttonRowHeight = 22;

    // Sounds the chord on the selected track until the button is released, then tells the owner.
    void auditionChord();
    void chordChanged();

    // A chord button: pressed on mouse-down (then onPress runs), released on mouse-up (the
    // audition stops). It takes no keyboard focus, so only the mouse lights it, and the lit
    // button always matches the chord; a value typed in a field before it is taken first.
    TextButtonWithMouseState& addChordButton (juce::OwnedArray<TextButtonWithMouseState>& buttons, const juce::String& text,
                                              int radioGroup, bool clickTogglesState, std::function<void()> onPress);

    // Takes what the view's fields show, typed and not yet taken: a press of a chord button
    // leaves the keys in the field.
    virtual void takeTypedValues() {}

    static void addLabel (juce::Component& owner, juce::Label& label, const juce::String& text);

    // Lays buttons out in rows of seven cells of width C from the top of the area, a new row
    // before every seventh button; buttons the filter skips get an empty rectangle.
    static void layoutButtonRows (juce::Rectangle<int>& area, int cellWidth, juce::OwnedArray<TextButtonWithMouseState>& buttons,
                                  const std::function<bool (int index)>& isShown = {});

    // The content area (inset by the margin) and its column width.
    juce::Rectangle<int> getContentArea() const;
    static int columnWidth (int contentWidth) { return (int) ((float) contentWidth / (float) buttonsPerRow); }

    TrevantDocument& document;

private:
    ChordAudition audition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordView)
};
