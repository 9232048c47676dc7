#pragma once

#include "chords/input/ChordAudition.h"
#include "chords/input/ChordStepWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class TrevantDocument;
class ChordView;
class GeneratorComponent;
class TextButtonWithMouseState;

// The chord panel: a chord editor ("Default" or "Guitar") with "Listen", "<", ">" and
// "Put chord" on the left, the chord-input generator's editor on the right. Writes go into the
// selected track of the current pattern, each one undo step.
class ChordInputView : public juce::Component
{
public:
    static constexpr int chordColumnWidth = 300;
    static constexpr int generatorColumnWidth = 220;

    explicit ChordInputView (TrevantDocument& document);
    ~ChordInputView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // 1 "Default", 2 "Guitar": a new editor from its defaults replaces the current one.
    void switchChordView (int id);

    // The play head one step back or on, wrapping within the track.
    void stepBackward();
    void stepForward();

    // Stopped: writes the chord (120 ticks) at the current step and moves one step on. Playing:
    // the press marks where the chord starts and the release writes it with the held length.
    // Both sound the chord while the button is held.
    void putChordPressed();
    void putChordReleased();

    // The chord-input generator's hooks: the chord's middle note, its notes continued by
    // whole spans over 16 rows, and the sequence writer.
    int getChordCentreNote();
    std::vector<int> getChordRowNotes();
    void putSequence();

    // Stops every note this panel and its chord editor sound.
    void releaseAudition();

    ChordView& getChordView() { return *chordView; }
    GeneratorComponent& getGeneratorComponent() { return *generatorComponent; }
    juce::ComboBox& getViewSelector() { return viewSelector; }
    TextButtonWithMouseState& getListenButton() { return *listenButton; }
    juce::TextButton& getPreviousStepButton() { return previousStepButton; }
    juce::TextButton& getNextStepButton() { return nextStepButton; }
    TextButtonWithMouseState& getPutChordButton() { return *putChordButton; }

private:
    void listenPressed();
    void listenReleased();
    void connectChordView();
    void setPreferredSize();
    // The chord's notes ascending, each once, with a selected track; empty otherwise.
    std::vector<int> getRowChord();

    TrevantDocument& document;
    std::unique_ptr<ChordView> chordView;
    juce::ComboBox viewSelector;
    std::unique_ptr<TextButtonWithMouseState> listenButton;
    juce::TextButton previousStepButton { "<" };
    juce::TextButton nextStepButton { ">" };
    std::unique_ptr<TextButtonWithMouseState> putChordButton;
    static constexpr int margin = 2;
    std::unique_ptr<GeneratorComponent> generatorComponent;

    ChordStepWriter writer;
    ChordAudition audition;

    // A press while playing: where and into which track the release writes.
    double pressBeat = 0.0;
    std::optional<ChordStepWriter::Target> pressTarget;
    int pressStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordInputView)
};
