#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class DefaultTimingGenerator;
class ArpegioPatternView;
class DurationPatternView;
class RadiationComp;
class ContiguousSVGRadioButton;
class TextButtonWithMenu;

// The editor of a timing pattern generator: arpeggio grid with preset arrows and Edit/Erase,
// duration pattern with preset arrows, division weights, "Octave Unison" and "Put Sequence"
// with its insertion options. 220 x 420 px; the embedding window or panel sets the size.
class GeneratorComponent : public juce::Component,
                           public DocInfoUpdateListener
{
public:
    static constexpr int preferredWidth = 220;
    static constexpr int preferredHeight = 420;

    GeneratorComponent (TrevantDocument& document, DefaultTimingGenerator* generator, bool registerAsListener);
    ~GeneratorComponent() override;

    // Repaints: the row labels follow the selected track's scale lock and the chord.
    void docInfoUpdated (int flags) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The drop-down of "Put Sequence": where and how much to insert, ticked as the generator has it.
    juce::PopupMenu createInsertionMenu();
    void showInsertionMenu();

    DefaultTimingGenerator& getGenerator() noexcept { return *generator; }
    int getArpeggioPresetIndex() const noexcept { return arpeggioPresetIndex; }
    int getDurationPresetIndex() const noexcept { return durationPresetIndex; }

    // The children, for tests.
    ArpegioPatternView& getArpeggioView() { return *arpeggioView; }
    DurationPatternView& getDurationView() { return *durationView; }
    RadiationComp& getWeightsView() { return *weightsView; }
    ContiguousSVGRadioButton& getToolSelector() { return *toolSelector; }
    TextButtonWithMenu& getPutSequenceButton() { return *putSequenceButton; }
    juce::ToggleButton& getUnisonToggle() { return unisonToggle; }
    juce::TextButton& getArpeggioPreviousButton() { return arpeggioPrevious; }
    juce::TextButton& getArpeggioNextButton() { return arpeggioNext; }
    juce::TextButton& getDurationPreviousButton() { return durationPrevious; }
    juce::TextButton& getDurationNextButton() { return durationNext; }

private:
    void showArpeggioPreset (int index);
    void showDurationPreset (int index);

    juce::Label arpeggioLabel { {}, "Arpeggio Pattern" };
    juce::Label durationLabel { {}, "Duration Pattern" };
    juce::Label weightsLabel { {}, "Step division probability" };
    juce::ToggleButton unisonToggle { "Octave Unison" };
    std::unique_ptr<RadiationComp> weightsView;
    DefaultTimingGenerator* generator = nullptr;
    int arpeggioPresetIndex = 0;
    int durationPresetIndex = 0;
    juce::TextButton arpeggioPrevious { "<" }, arpeggioNext { ">" }, durationPrevious { "<" }, durationNext { ">" };
    TrevantDocument& document;
    std::unique_ptr<ArpegioPatternView> arpeggioView;
    std::unique_ptr<DurationPatternView> durationView;
    std::unique_ptr<ContiguousSVGRadioButton> toolSelector;
    std::unique_ptr<TextButtonWithMenu> putSequenceButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GeneratorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorComponent)
};
