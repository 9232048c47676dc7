#pragma once

#include "core/DocInfoFlag.h"
#include "core/platform/XEventWake.h"
#include "ui/ColorPicker.h"
#include "ui/widgets/GestureTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TrevantDocument;
class Track;
class CommonBar;
class UpperBar;
class PatternUpperBar;
class CommonRulerView;
class PatternSelectorComponent;
class SongView;
class TimeIndicator;
class ChordInputWindow;
class GeneratorWindow;
class PatternViewComponent;

namespace UpdateCheck
{
    class BackgroundCheck;
}

// The one component that fills a window: the standalone main window's content and the
// plug-in editor's. It builds and lays out the tool bars, the pattern tiles, the ruler, the
// track rows, the song page and the play cursor, keeps the window title, handles the keys of
// shortcut context 0, takes dropped MIDI files and opens the small dialogs for the editors.
// Editors find it by walking up their parents; the standalone shell by its component name.
class TrevantMainComponent : public juce::Component,
                             public DocInfoUpdateListener,
                             public OneShotTimer,
                             public juce::AsyncUpdater,
                             public juce::ScrollBar::Listener,
                             public juce::DragAndDropContainer,
                             public juce::FileDragAndDropTarget,
                             private juce::FocusChangeListener
{
public:
    static constexpr const char* componentName = "TrevantMainComponent";
    static constexpr const char* productName = "Tolvane";
    static constexpr const char* productVersion = "1.6.1";

    // Width of the header column of the track rows, normal and compact.
    static constexpr int headerColumnWidth = 384;
    static constexpr int compactHeaderColumnWidth = 134;

    explicit TrevantMainComponent (TrevantDocument* document);
    ~TrevantMainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    void docInfoUpdated (int flags) override;
    void handleAsyncUpdate() override;
    void oneShotTimerCallback (int id) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Sets the horizontal scroll bar's range from the first track row; also called by the
    // pattern view after it rebuilds its rows.
    void updateScrollRange();

    // Scrolls the track rows vertically so that rows first .. last are in view (as many as fit,
    // from the first); nothing when they are in view already.
    void bringTrackRowsIntoView (int first, int last);

    // The chord window, centred and in front.
    void showChordWindow();

    // The small dialogs the editors open.
    void showMidiImportDialog (const juce::Array<juce::File>& files);
    void showNoteRangeDialog (Track& track);
    void showTrackColourPicker (juce::Point<int> centre, juce::Colour initial);
    // The colour dialog's OK: the chosen colour for every selected track, as one undo step.
    void applyTrackColour();

    // Depth-first search below root (root itself excluded) for a component with that name.
    static juce::Component* findComponentByName (juce::Component* root, const juce::String& name);

    // The header column's width at the current size and setting.
    int getHeaderColumnWidth() const;

    // Asks whether a newer version exists (product, running version, out: download page).
    // Runs once, at least 100 ms after the first refresh; tests may set it before then. When it
    // is empty (the default) the update check of the settings runs, its download on a thread.
    std::function<bool (const juce::String& product, const juce::String& version, juce::String& downloadPage)> updateCheck;

    // Opens the download page the check gave; the update button's click. Never through a shell.
    std::function<void (const juce::String& downloadPage)> openDownloadPage;

    TrevantDocument* getDocument() const noexcept { return document; }
    CommonBar& getCommonBar() const noexcept { return *commonBar; }
    UpperBar& getUpperBar() const noexcept { return *upperBar; }
    PatternUpperBar& getPatternUpperBar() const noexcept { return *patternUpperBar; }
    CommonRulerView& getRulerView() const noexcept { return *rulerView; }
    PatternSelectorComponent& getPatternSelector() const noexcept { return *patternSelector; }
    SongView& getSongView() const noexcept { return *songView; }
    juce::Viewport& getViewport() const noexcept { return *viewport; }
    PatternViewComponent& getPatternView() const noexcept;
    juce::ScrollBar& getScrollBar() const noexcept { return *scrollBar; }
    TimeIndicator& getTimeIndicator() const noexcept { return *timeIndicator; }
    ChordInputWindow& getChordWindow() const noexcept { return *chordWindow; }
    GeneratorWindow& getGeneratorWindow() const noexcept { return *generatorWindow; }
    ColorPicker& getColourPicker() noexcept { return colourPicker; }

private:
    // The keyboard inside this component: remembered where it is, given back to an open in-place
    // editor that lost it, and to the nearest component that takes keys when it went nowhere.
    // A component is told only when the focus enters or leaves it and its children; the desktop's
    // report (a moment later) covers the moves between them.
    void globalFocusChanged (juce::Component* focused) override;
    void keyboardFocusMoved();
    void followKeysIntoOtherWindows (juce::Component* focused);
    void returnKeysToOpenEditor();
    void giveKeysBackAfterEditorClosed();

    void updateTitle();
    void pasteNoteClipboard();
    void showUpdateButton (const juce::String& downloadPage);

    // The X server's events reach this window and every window it opens as they come, also
    // those read off the connection while something else waited for the server.
    XEventWake xEventWake;
    TrevantDocument* document = nullptr;
    std::unique_ptr<CommonBar> commonBar;
    std::unique_ptr<UpperBar> upperBar;
    std::unique_ptr<PatternUpperBar> patternUpperBar;
    std::unique_ptr<CommonRulerView> rulerView;
    std::unique_ptr<PatternSelectorComponent> patternSelector;
    std::unique_ptr<SongView> songView;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::ScrollBar> scrollBar;
    std::unique_ptr<TimeIndicator> timeIndicator;
    juce::TooltipWindow tooltipWindow { this, 700 };
    std::unique_ptr<ChordInputWindow> chordWindow;
    ColorPicker colourPicker;
    std::unique_ptr<GeneratorWindow> generatorWindow;
    // The update check running for this window; deleting it stops its download.
    std::unique_ptr<UpdateCheck::BackgroundCheck> runningUpdateCheck;
    // The component inside that held the keyboard last, and its parent at that time.
    juce::Component::SafePointer<juce::Component> keyHolder, keyHolderParent;
    bool keysBackPending = false;
    // Whether the keys were last in this window, and the window of ours they went to from here
    // (a dialog, a modifier window), while they are there.
    bool keysHeldHere = false;
    bool keysLent = false;
    juce::Component::SafePointer<juce::Component> keysLentTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantMainComponent)
};
