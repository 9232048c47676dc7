#pragma once

#include "core/DocInfoFlag.h"
#include "editors/bars/IconTextButtons.h"
#include "ui/widgets/ComboBoxWithValue.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;

// The pattern tool bar: the current pattern's length, the track commands (add, remove,
// duplicate, separate by selection, separate by pitch; each one undo step), the piano rolls'
// edit tool, the chord window and auto-scroll. Its left part lines up with the track rows'
// header column; the main component lays it out again when that column's width changes.
class PatternUpperBar : public juce::Component,
                        public DocInfoUpdateListener
{
public:
    static constexpr int minLength = 4;
    static constexpr int maxLength = 64;

    explicit PatternUpperBar (TrevantDocument& document);
    ~PatternUpperBar() override;

    void docInfoUpdated (int flags) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The current pattern's length, as one undo step when it changes. The tracks, the length and
    // the song's instance positions change together under the model's lock.
    void setPatternLength (int beats);

    void addTrack();
    void removeSelectedTracks();
    void duplicateSelectedTracks();
    void separateBySelection();
    void separateByPitch();

    static juce::String getEditToolName (int column);
    void setEditTool (int state, int column);
    void showChordWindow();
    void toggleAutoScroll();

    IntegerValueComboBox& getLengthCombo() noexcept { return lengthCombo; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    DuplicateButton& getDuplicateButton() noexcept { return duplicateButton; }
    SeparateButton& getSeparateButton() noexcept { return separateButton; }
    SVGButton& getSeparateByPitchButton() noexcept { return separateByPitchButton; }
    ContiguousSVGRadioButton& getToolSwitch() noexcept { return *toolSwitch; }
    SVGButton& getChordButton() noexcept { return chordButton; }
    SVGButton& getAutoScrollToggle() noexcept { return autoScrollToggle; }

private:
    TrevantDocument& document;
    IntegerValueComboBox lengthCombo { minLength, maxLength, {}, " beats" };
    juce::TextButton addButton { "+", "Add track" };
    juce::TextButton removeButton { "-", "Remove selected track" };
    DuplicateButton duplicateButton;
    SeparateButton separateButton;
    SVGButton separateByPitchButton;
    std::unique_ptr<ContiguousSVGRadioButton> toolSwitch;
    SVGButton chordButton;
    SVGButton autoScrollToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternUpperBar)
};
