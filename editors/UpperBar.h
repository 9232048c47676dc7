#pragma once

#include "core/DocInfoFlag.h"
#include "core/engine/PlayHead.h"
#include "editors/bars/IconTextButtons.h"
#include "editors/bars/TrevantModeBtnLaF.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/NumberFields.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TrevantDocument;
class PlayControlButtons;
class MidiDnDComponent;
class MidiImportChooser;

// The main tool bar under the common bar: new file, open/save with the song's title, MIDI
// import, the memo, the transport, the tempo, the Pattern/Song switch, the play-position nudges
// (in the plug-in: the shift between two beat nudges), bypass-all and the MIDI drag area.
// Nothing here is an undo step; the transport values the engine reads are stored atomically.
class UpperBar : public juce::Component,
                 public DocInfoUpdateListener
{
public:
    // The nudge buttons, left to right.
    enum Nudge { beatBackward = 0, tenMsBackward, oneMsBackward, oneMsForward, tenMsForward, beatForward };

    explicit UpperBar (TrevantDocument& document);
    ~UpperBar() override;

    void docInfoUpdated (int flags) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The song's title: its file name without the extension, "[Unnamed]" without a file, and
    // "*" while it has unsaved changes.
    static juce::String makeTitle (const juce::String& path, bool modified);
    void updateTitle();

    // The Stop, Play and Rec cells; the main component clicks them for the play/stop key.
    PlayControlButtons& getTransport() noexcept { return *transport; }

    // A transport cell's new state after a press (toggle mode: it has already flipped).
    void transportClicked (int state, int column);
    void tempoChanged (double bpm);
    void shiftChanged (double beats);
    void nudge (Nudge which);
    void newFile();
    void openSaveClicked();
    void launchImportChooser();
    void importMidiFiles (const juce::Array<juce::File>& files);
    void showInformation();
    void bypassAllClicked();
    void viewModeChanged (int state, int column);

    EditableLabelWithMinMaxDouble& getTempoLabel() noexcept { return tempoLabel; }
    TextEditorWithMinMaxDouble& getShiftEditor() noexcept { return shiftEditor; }
    juce::TextButton& getNudgeButton (Nudge which) noexcept { return *nudgeButtons[(size_t) which]; }
    NewButton& getNewButton() noexcept { return newButton; }
    juce::TextButton& getOpenSaveButton() noexcept { return openSaveButton; }
    SVGButton& getBypassAllToggle() noexcept { return bypassAllToggle; }
    SVGButton& getInformationButton() noexcept { return informationButton; }
    SVGButton& getImportButton() noexcept { return importButton; }
    ContiguousTextRadioButton& getViewSwitch() noexcept { return viewSwitch; }
    MidiDnDComponent& getMidiDragArea() noexcept { return *midiDragArea; }

private:
    TrevantDocument& document;
    EditableLabelWithMinMaxDouble tempoLabel { 20.0, 400.0, 2, " bpm" };
    NudgeButtonLaF nudgeLookAndFeel;
    std::array<std::unique_ptr<juce::TextButton>, 6> nudgeButtons;
    TextEditorWithMinMaxDouble shiftEditor { -PlayHead::maxShift, PlayHead::maxShift, 1, " beats" };
    std::unique_ptr<PlayControlButtons> transport;
    std::unique_ptr<MidiDnDComponent> midiDragArea;
    NewButton newButton;
    juce::TextButton openSaveButton;
    SVGButton bypassAllToggle;
    SVGButton informationButton;
    SVGButton importButton;
    TrevantModeBtnLaF viewSwitchLookAndFeel;
    ContiguousTextRadioButton viewSwitch { 2, { "Pattern", "Song" }, 5.0f };
    // Made when the user imports, gone once the choice is made.
    std::unique_ptr<MidiImportChooser> importChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpperBar)
};
