#include "ui/TrevantMainComponent.h"

#include "chords/ChordInputWindow.h"
#include "chords/GeneratorWindow.h"
#include "core/Globals.h"
#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/CommonRulerView.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/PlayControlButtons.h"
#include "editors/SongView.h"
#include "editors/TimeIndicator.h"
#include "editors/TrackPanel.h"
#include "editors/UpperBar.h"
#include "editors/pianoroll/NoteClipboard.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/CommonBar.h"
#include "ui/MidiImport.h"
#include "ui/PatternViewComponent.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/UpdateCheck.h"

#include <cmath>

namespace
{
constexpr int commonBarHeight = 24;
constexpr int upperBarHeight = 30;
constexpr int patternSelectorHeight = 50;
constexpr int patternUpperBarHeight = 30;
constexpr int rulerHeight = 20;
constexpr int songViewHeight = 100;
constexpr int mainScrollBarHeight = 10;
constexpr int timeIndicatorTop = 134;
constexpr int leftColumnTop = 54;
constexpr int updateCheckJob = 1;
const juce::String preferredTypefaceName { "Meiryo UI" };


// Takes up to `wanted` pixels from the top of what is left.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int wanted)
{
    return area.removeFromTop (juce::jmin (wanted, area.getHeight()));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int wanted)
{
    return area.removeFromBottom (juce::jmin (wanted, area.getHeight()));
}

// The rows are kept as wide as the viewport shows them, so nothing hides under its vertical
// scroll bar when that appears.
class PatternViewport : public juce::Viewport
{
public:
    std::function<void()> onVisibleWidthChanged;

    void visibleAreaChanged (const juce::Rectangle<int>&) override
    {
        auto* view = getViewedComponent();
        const int width = getMaximumVisibleWidth();

        if (view == nullptr || view->getWidth() == width)
            return;

        view->setSize (width, view->getHeight());

        if (onVisibleWidthChanged != nullptr)
            onVisibleWidthChanged();
    }
};
}

TrevantMainComponent::TrevantMainComponent (TrevantDocument* doc)
    : document (doc)
{
    setName (componentName);
    setLookAndFeel (&document->getLookAndFeel());
    document->closeOpenGestures = [] { ModifierGesture::endAllOpenGestures(); };

    timeIndicator = std::make_unique<TimeIndicator> (*document);

    scrollBar = std::make_unique<juce::ScrollBar> (false);
    scrollBar->setAutoHide (true);
    scrollBar->addListener (this);

    // Only a font the system has: JUCE draws no text at all in a typeface it cannot find.
    if (juce::Font::findAllTypefaceNames().contains (preferredTypefaceName))
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (preferredTypefaceName);

    commonBar = std::make_unique<CommonBar> (document, document, productName, productVersion,
                                             CommonBar::bypassItem | CommonBar::configItem | CommonBar::undoRedoItem);
    upperBar = std::make_unique<UpperBar> (*document);
    patternUpperBar = std::make_unique<PatternUpperBar> (*document);
    rulerView = std::make_unique<CommonRulerView> (*document);
    patternSelector = std::make_unique<PatternSelectorComponent> (*document);

    auto patternViewport = std::make_unique<PatternViewport>();
    patternViewport->onVisibleWidthChanged = [this] { updateScrollRange(); };
    viewport = std::move (patternViewport);
    viewport->setName ({});
    viewport->setScrollBarsShown (true, false, false, false);

    songView = std::make_unique<SongView> (*document);
    viewport->setViewedComponent (new PatternViewComponent (document), true);

    addAndMakeVisible (*commonBar);
    addAndMakeVisible (*upperBar);
    addAndMakeVisible (*patternUpperBar);
    addAndMakeVisible (*rulerView);
    addAndMakeVisible (*patternSelector);
    addAndMakeVisible (*viewport);
    addAndMakeVisible (*scrollBar);
    addAndMakeVisible (*timeIndicator);
    addAndMakeVisible (*songView);

    setSize (document->mainWindowWidth, document->mainWindowHeight);

    document->addDocInfoListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    chordWindow = std::make_unique<ChordInputWindow> (*document, &getLookAndFeel(), "Chord");
    addChildComponent (*chordWindow);

    generatorWindow = std::make_unique<GeneratorWindow> (*document, document->arpeggiatorGenerator.get());
    generatorWindow->setAlwaysOnTop (true);
    addChildComponent (*generatorWindow);

    colourPicker.setSize (300, 300);

    openDownloadPage = [] (const juce::String& page) { UpdateCheck::openDownloadPage (page); };

    setWantsKeyboardFocus (true);
    triggerAsyncUpdate();
}

TrevantMainComponent::~TrevantMainComponent()
{
    generatorWindow.reset();
    setLookAndFeel (nullptr);
    document->removeDocInfoListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    document->closeOpenGestures = nullptr;

    chordWindow.reset();
    timeIndicator.reset();
    scrollBar.reset();
    viewport.reset();
    songView.reset();
    patternSelector.reset();
    rulerView.reset();
    patternUpperBar.reset();
    upperBar.reset();
    commonBar.reset();

    cancelPendingUpdate();
}

//==============================================================================
PatternViewComponent& TrevantMainComponent::getPatternView() const noexcept
{
    return *static_cast<PatternViewComponent*> (viewport->getViewedComponent());
}

int TrevantMainComponent::getHeaderColumnWidth() const
{
    return juce::jmin (getWidth(), document->shrinkModCtrl ? compactHeaderColumnWidth : headerColumnWidth);
}

void TrevantMainComponent::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
    g.setColour (panelColour);
    g.fillRect (0, leftColumnTop, getHeaderColumnWidth(), juce::jmax (0, getHeight() - leftColumnTop));
}

void TrevantMainComponent::resized()
{
    const int h = getHeight();
    const int hcol = getHeaderColumnWidth();
    const bool songMode = ! document->patternMode.load();

    auto area = getLocalBounds();
    commonBar->setBounds (takeTop (area, commonBarHeight));
    upperBar->setBounds (takeTop (area, upperBarHeight));
    patternSelector->setBounds (takeTop (area, patternSelectorHeight));

    auto block = takeTop (area, patternUpperBarHeight + rulerHeight);
    patternUpperBar->setBounds (takeTop (block, patternUpperBarHeight));
    rulerView->setBounds (takeTop (block, rulerHeight).withTrimmedLeft (hcol));

    if (songMode)
    {
        songView->setBounds (takeBottom (area, songViewHeight));
        songView->setVisible (true);
    }
    else
    {
        songView->setVisible (false);
        songView->setBounds ({});
    }

    scrollBar->setBounds (takeBottom (area, mainScrollBarHeight).withTrimmedLeft (hcol));
    viewport->setBounds (area);

    const int indicatorTop = juce::jmin (h, timeIndicatorTop);
    const int indicatorBottom = h - (songMode ? songViewHeight + mainScrollBarHeight : mainScrollBarHeight);
    timeIndicator->setBounds (0, indicatorTop, 1, juce::jmax (0, indicatorBottom - indicatorTop));

    getPatternView().fitToRows (viewport->getMaximumVisibleWidth());
    updateScrollRange();
    timeIndicator->toFront (false);

    // The left column's width may have changed: what the children no longer cover shows this
    // component's own background again.
    repaint();
}

void TrevantMainComponent::bringTrackRowsIntoView (int first, int last)
{
    auto& view = getPatternView();
    auto* firstRow = view.getTrackPanel (first);
    auto* lastRow = view.getTrackPanel (last);

    if (firstRow == nullptr || lastRow == nullptr)
        return;

    const int top = firstRow->getY();
    const int bottom = lastRow->getBottom();
    const auto position = viewport->getViewPosition();
    const int visible = viewport->getViewHeight();

    if (top >= position.y && bottom <= position.y + visible)
        return;

    const bool fits = bottom - top <= visible;
    viewport->setViewPosition (position.x, fits && top >= position.y ? bottom - visible : top);
}

//==============================================================================
void TrevantMainComponent::docInfoUpdated (int flags)
{
    if ((flags & (DocInfoFlag::fileName | DocInfoFlag::modifiedState)) != 0 && ! document->hosted)
        updateTitle();

    if ((flags & DocInfoFlag::refresh) != 0)
        commonBar->refreshBypassButton();

    if ((flags & DocInfoFlag::viewMode) != 0)
        resized();

    // The ruler draws the current pattern's length (also without tracks, when no row's scroll
    // change repaints it) and the subdivisions of the selected tracks.
    if ((flags & (DocInfoFlag::trackSelection | DocInfoFlag::trackOrder | DocInfoFlag::currentPattern
                  | DocInfoFlag::patternProperties)) != 0)
        rulerView->repaint();

    if ((flags & DocInfoFlag::compactModifierControls) != 0)
    {
        resized();
        patternUpperBar->resized();
    }
}

void TrevantMainComponent::updateTitle()
{
    auto* window = dynamic_cast<juce::DocumentWindow*> (getParentComponent());

    if (window == nullptr)
        return;

    const auto path = document->getFilePath();
    const auto title = juce::String (productName) + " - "
                       + (path.isEmpty() ? "[" + unnamedSongName + "]" : path)
                       + (document->isModified() ? "*" : "");
    window->setName (title);
}

//==============================================================================
bool TrevantMainComponent::keyPressed (const juce::KeyPress& key)
{
    switch (ShortcueKeyManager::getInstance().getCommandForKey (key, ShortcutContext::mainWindow))
    {
        case ShortcutCommand::playStop:
        {
            // Inside a host the key is the host's transport key.
            if (document->hosted)
                return false;

            const bool playing = document->playing.load() != TransportState::stopped;
            upperBar->getTransport().triggerClick (playing ? PlayControlButtons::stopCell : PlayControlButtons::playCell);
            return true;
        }

        case ShortcutCommand::paste:
            if (document->noteClipboard.empty())
                return true;

            pasteNoteClipboard();
            document->markChanged();
            return true;

        // The same as the common bar's buttons: the song counts as changed.
        case ShortcutCommand::undo:
            document->undoClicked (this);
            return true;

        case ShortcutCommand::redo:
            document->redoClicked (this);
            return true;

        default:
            return false;
    }
}

// A click on a part that takes no keys (a bar's background, a caption) gives them to the nearest
// part around it that takes them, at last this component with the window's keys. The framework
// would give them to the first part of the bar that takes keys instead: a field that then took
// the typed Space, or a button that Return pressed. (The bars' buttons, lists and cells leave the
// keys where they are.)
std::unique_ptr<juce::ComponentTraverser> TrevantMainComponent::createKeyboardFocusTraverser()
{
    struct NoFirstField : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };

    return std::make_unique<NoFirstField>();
}

void TrevantMainComponent::focusGained (FocusChangeType)
{
    keyboardFocusMoved();
}

void TrevantMainComponent::focusOfChildComponentChanged (FocusChangeType)
{
    keyboardFocusMoved();
}

void TrevantMainComponent::globalFocusChanged (juce::Component*)
{
    keyboardFocusMoved();
}

void TrevantMainComponent::keyboardFocusMoved()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    followKeysIntoOtherWindows (focused);

    if (focused == nullptr)
    {
        // A text editor that closes (a name or tempo edit ended with Return or Escape) gives the
        // keyboard away as it goes, and the framework leaves it with nobody: the window's keys
        // would do nothing until the next click. Once it has gone, the keys go back.
        if (! keysBackPending)
        {
            keysBackPending = true;
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TrevantMainComponent> (this)]
                                             {
                                                 if (safe != nullptr)
                                                     safe->giveKeysBackAfterEditorClosed();
                                             });
        }
        return;
    }

    if (focused != this && ! isParentOf (focused))
        return;

    keyHolder = focused;
    keyHolderParent = focused->getParentComponent();
    returnKeysToOpenEditor();
}

// A window of ours that closes with the keys hands them to nobody: without a window manager the
// X server gives them to the screen's root, and the window's keys would wait for a click. Keys
// that went from here to a dialog or a modifier window come back here when it goes; keys that
// left the program (its window still there) are not taken back.
void TrevantMainComponent::followKeysIntoOtherWindows (juce::Component* focused)
{
    auto* ownWindow = getTopLevelComponent();

    if (focused != nullptr)
    {
        auto* window = focused->getTopLevelComponent();

        if (window != ownWindow && (keysHeldHere || keysLent))
        {
            keysLent = true;
            keysLentTo = window;
        }
        else
        {
            keysLent = false;
            keysLentTo = nullptr;
        }

        keysHeldHere = window == ownWindow;
        return;
    }

    if (! keysLent)
        return;

    const bool windowGone = keysLentTo == nullptr || ! keysLentTo->isShowing();
    keysLent = false;
    keysLentTo = nullptr;

    if (! windowGone || ! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    keysHeldHere = true;

    // The window's peer gets the focus from the system, which then gives the keys to the part
    // that had them here.
    if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
        peer->toFront (true);
}

// When the window gets the keyboard focus back, the framework gives it to the component that held
// it when the window lost it, even when an editor opened since took it (a name edit opened from a
// menu, whose window had the focus meanwhile). Keys would then bypass the open editor and reach
// the shortcuts.
void TrevantMainComponent::returnKeysToOpenEditor()
{
    auto* label = dynamic_cast<juce::Label*> (juce::Component::getCurrentlyModalComponent());

    if (label == nullptr || ! isParentOf (label))
        return;

    auto* editor = label->getCurrentTextEditor();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (editor != nullptr && focused != nullptr && focused != editor && ! editor->isParentOf (focused))
        editor->grabKeyboardFocus();
}

void TrevantMainComponent::giveKeysBackAfterEditorClosed()
{
    keysBackPending = false;
    auto* peer = getPeer();

    // Nobody has it because the window itself lost it (another window took it): the window gets it
    // back from the system.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || peer == nullptr || ! peer->isFocused()
        || ! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    // The one that had it, when it can still take it; else the closest component around it, as
    // when a focused child is removed: the tempo label, the knob of a modifier window, or this
    // component.
    juce::Component* from = keyHolder.getComponent();

    if (from == nullptr || ! from->isShowing() || ! from->isEnabled() || ! from->getWantsKeyboardFocus())
        from = keyHolderParent.getComponent();

    if (from == nullptr || ! from->isShowing() || (from != this && ! isParentOf (from)))
        from = this;

    from->grabKeyboardFocus();
}

void TrevantMainComponent::pasteNoteClipboard()
{
    const auto& clipboard = document->noteClipboard;
    auto pattern = document->getCurrentPattern();

    if (clipboard.empty() || pattern == nullptr)
        return;

    ModifierGesture::endAllOpenGestures();

    // The step under the play cursor; the audible position lies below 0 at the start.
    bool inCurrentPattern = false;
    const double position = document->getPositionInCurrentPattern (inCurrentPattern);

    auto group = std::make_unique<ActionGroup>();
    const auto tracks = pattern->getTracks();

    for (const auto& track : tracks)
    {
        if (! track->isSelected())
            continue;

        auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (document, pattern->getUuid());
        action->captureBefore (*track);

        if (! NoteClipboard::pasteAt (*track, clipboard, NoteClipboard::getPasteBaseStep (*track, position)))
            continue;

        action->captureAfter (*track);

        if (action->isChanged())
            group->addAction (std::move (action));

        track->notifyInfoListeners (TrackInfoFlag::notes);
    }

    if (! group->isEmpty())
        document->getActionManager().perform (std::move (group));
}

//==============================================================================
void TrevantMainComponent::handleAsyncUpdate()
{
    document->notifyListeners (DocInfoFlag::all, false);
    schedule (updateCheckJob);
}

void TrevantMainComponent::oneShotTimerCallback (int id)
{
    if (id != updateCheckJob)
        return;

    if (updateCheck != nullptr)
    {
        juce::String downloadPage;

        if (updateCheck (productName, productVersion, downloadPage))
            showUpdateButton (downloadPage);

        return;
    }

    runningUpdateCheck = std::make_unique<UpdateCheck::BackgroundCheck> (
        *this, UpdateCheck::Settings::standard(), productName, productVersion,
        [this] (const juce::String& page) { showUpdateButton (page); });
    runningUpdateCheck->start();
}

void TrevantMainComponent::showUpdateButton (const juce::String& downloadPage)
{
    commonBar->updateButton.setButtonText ("Update available");
    commonBar->updateButton.onClick = [this, downloadPage]
    {
        if (openDownloadPage != nullptr)
            openDownloadPage (downloadPage);
    };
    commonBar->resized();
}

//==============================================================================
void TrevantMainComponent::updateScrollRange()
{
    auto& view = getPatternView();

    if (view.getNumTrackPanels() == 0)
    {
        scrollBar->setRangeLimits (0.0, 0.0, juce::sendNotificationAsync);
        scrollBar->setCurrentRange (0.0, 0.0, juce::sendNotificationAsync);
        return;
    }

    auto& roll = view.getTrackPanel (0)->getPianoRoll();
    auto& track = roll.getTrack();
    const int subdiv = juce::jmax (1, track.getSubdiv());
    const float total = juce::jmax (0.0f, (document->zoom * 4.0f / (float) subdiv) * (float) track.getNumSteps() + 200.0f);

    const auto limits = scrollBar->getRangeLimit();
    if (limits.getStart() != 0.0 || limits.getEnd() != (double) total)
        scrollBar->setRangeLimits (0.0, (double) total, juce::sendNotificationAsync);

    const double start = document->horizontalScroll;
    scrollBar->setCurrentRange (start, (double) juce::jmax (0, roll.getWidth() - 20), juce::sendNotificationAsync);
}

void TrevantMainComponent::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    document->setHorizontalScroll ((float) newRangeStart);
    document->repaintLanes();
    rulerView->repaint();
}

//==============================================================================
bool TrevantMainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& name : files)
        if (! (name.endsWith (".mid") || name.endsWith (".midi") || name.endsWith (".smf")))
            return false;

    return true;
}

void TrevantMainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> midiFiles;

    for (const auto& name : files)
        midiFiles.add (juce::File (name));

    showMidiImportDialog (midiFiles);
}

//==============================================================================
void TrevantMainComponent::showChordWindow()
{
    chordWindow->setCentrePosition (getWidth() / 2, getHeight() / 2);
    chordWindow->setVisible (true);
    chordWindow->setAlwaysOnTop (true);
    chordWindow->toFront (true);
}

juce::Component* TrevantMainComponent::findComponentByName (juce::Component* root, const juce::String& name)
{
    if (root == nullptr)
        return nullptr;

    for (auto* child : root->getChildren())
    {
        if (child->getName() == name)
            return child;

        if (auto* found = findComponentByName (child, name))
            return found;
    }

    return nullptr;
}
