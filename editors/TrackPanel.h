#pragma once

#include "core/model/NoteEvent.h"
#include "core/WindowListOwner.h"
#include "ui/widgets/ComboBoxWithValue.h"
#include "ui/widgets/LabelWithFlexEvent.h"
#include "ui/widgets/MuteSoloRecButtons.h"
#include "ui/widgets/ResizableEdgeComponentFlex.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class TrevantDocument;
class Pattern;
class Track;
class PianoRoll;
class LevelView;
class PluginButton;
class PluginWindow;
class MidiOutDeviceComboBox;
class MidiOutputPort;
class SkeltonResizerComponent;

// One row of the pattern editor: the track's header at the left (name, mute/solo/rec, MIDI
// output, channel, steps per beat, the modifier groups with their bypass toggles and modifier
// buttons), its piano roll right of it and, while the track shows them, its three value lanes
// under the roll.
//
// A row is where tracks are selected (click, Ctrl, Shift), reordered (drag, one undo step),
// resized (bottom edge; a double click toggles 28 and 108 px), collapsed and shown with lanes.
// Its menu and the header controls' edits are in trackpanel/TrackPanelActions.cpp.
class TrackPanel : public juce::Component,
                   public WindowListOwner,
                   public TrackInfoUpdateListener
{
public:
    // Header widths: normal, and with the compact modifier controls.
    static constexpr int headerWidth = 384;
    static constexpr int compactHeaderWidth = 134;
    static constexpr int detailViewHeight = 160;
    static constexpr int collapsedHeight = 28;
    static constexpr int normalHeight = 108;

    enum BypassGroup { velocityGroup = 0, timingGroup = 1, genericGroup = 2 };

    TrackPanel (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track);
    ~TrackPanel() override;

    // Applies the track's showDetailView: shows the value lanes and makes the row 160 px
    // taller, or hides them and makes it 160 px lower. The caller re-fits the pattern view.
    void updateDetailView();

    void trackInfoUpdated (int flags) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // Inside the main window the piano roll scrolls through the window's shared scroll bar,
    // from the row's first event on.
    void parentHierarchyChanged() override;

    // The header's width at the row's width and the compact setting.
    int getHeaderWidth() const;
    bool isCollapsed() const;

    // Heights (no undo steps): the edge's drag applied to the other selected rows, and its
    // double click between 28 and 108 px.
    void applyHeightToSelectedTracks();
    void toggleTrackHeight();

    // Shows the window of modifier button index in the main component near the mouse, made with
    // its editor the first time.
    void openModifierWindow (size_t index, const juce::MouseEvent& e);
    // The window of modifier button index; null until the button first opened it.
    PluginWindow* getModifierWindow (size_t index) const noexcept;

    //==============================================================================
    // The menu and the header controls' edits.
    juce::PopupMenu createContextMenu();
    void duplicateSelectedTracksToOtherPatterns();
    void duplicateSelectedTracks();
    void removeSelectedTracks();
    void minimizeOtherTracks();
    void showColourPicker();

    void muteSoloRecChanged (int state, int column, int row);
    void nameEdited();
    void setChannel (int channel);
    void setStepsPerBeat (int stepsPerBeat);
    void setMidiOutputDevice (const juce::String& identifier, MidiOutputPort* output);
    void toggleBypass (BypassGroup group, const juce::ModifierKeys& modifiers);

    //==============================================================================
    // The row's track; the pattern view tells rows apart by this object.
    const std::shared_ptr<Track>& getTrack() const noexcept { return track; }
    PianoRoll& getPianoRoll() const noexcept { return *pianoRoll; }

    MuteSoloRecButtons& getMuteSoloRecButtons() noexcept { return muteSoloRec; }
    LabelWithFlexEvent& getNameLabel() noexcept { return nameLabel; }
    MidiOutDeviceComboBox* getOutputCombo() const noexcept { return outputCombo.get(); }
    IntegerValueComboBox& getChannelCombo() noexcept { return channelCombo; }
    IntegerValueComboBox& getStepsCombo() noexcept { return stepsCombo; }
    SVGButton& getBypassToggle (BypassGroup group) noexcept { return *bypassToggles[(size_t) group]; }
    juce::Label& getColumnCaption (int column) noexcept { return *columnCaptions[(size_t) column]; }
    // Lanes and captions in the order they are made: modes 1, 0 and 2.
    LevelView& getLane (int index) const noexcept { return *lanes[(size_t) index]; }
    juce::Label& getLaneCaption (int index) noexcept { return *laneCaptions[(size_t) index]; }
    const std::vector<std::unique_ptr<PluginButton>>& getModifierButtons() const noexcept { return modifierButtons; }
    ResizableEdgeComponentFlex& getBottomEdge() noexcept { return *bottomEdge; }
    SkeltonResizerComponent& getHeaderGrip() noexcept { return *headerGrip; }
    int getMinimumHeight() const noexcept { return sizeConstrainer.getMinimumHeight(); }

private:
    void buildModifierControls();
    PluginWindow* makeModifierWindow (size_t index);
    void toggleValueLanes();
    void refreshBypassToggles();
    void layOutLanes (int headerWidth);

    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    std::unique_ptr<PianoRoll> pianoRoll;
    std::unique_ptr<MidiOutDeviceComboBox> outputCombo;
    IntegerValueComboBox channelCombo { 1, 16, "Ch#", {} };
    IntegerValueComboBox stepsCombo { 1, 10, {}, " steps/beat" };
    MuteSoloRecButtons muteSoloRec;
    LabelWithFlexEvent nameLabel;
    std::array<std::unique_ptr<juce::Label>, 3> columnCaptions;
    std::vector<std::unique_ptr<PluginButton>> modifierButtons;
    // Beside each button: its window once made, owned by the window list.
    std::vector<PluginWindow*> modifierWindows;
    std::unique_ptr<ResizableEdgeComponentFlex> bottomEdge;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    std::unique_ptr<SkeltonResizerComponent> headerGrip;
    int dropRowIndex = -1;
    bool dropInUpperHalf = true;
    std::array<std::unique_ptr<LevelView>, 3> lanes;
    std::array<std::unique_ptr<juce::Label>, 3> laneCaptions;
    std::array<std::unique_ptr<SVGButton>, 3> bypassToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackPanel)
};
