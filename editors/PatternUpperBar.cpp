/*
 * Builds the pattern tool bar and turns its controls into document edits. The constructor creates
 * the controls, wires each callback to a member here and seeds the length combo; docInfoUpdated
 * keeps the combo and the auto-scroll toggle in step with the document. Each track command reads
 * the current pattern and returns early when nothing applies. Most commands then close open
 * modifier gestures. Each lets the pattern do the edit through callbacks that append undo actions,
 * and performs the gathered ActionGroup only when it holds something. resized lays the controls
 * out in slots from two left edges: x = 0 and the track header column.
 */
#include "editors/PatternUpperBar.h"

#include "core/Globals.h"
#include "core/model/OrderAndSelectionActions.h"
#include "core/model/PatternChangeAction.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/TrackPanel.h"
#include "editors/icons/EditorIcons.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/TrevantMainComponent.h"

namespace
{
SVGIconSpec toolIcon (const juce::MemoryBlock& icon)
{
    // Every tool icon gets the same three layout numbers, so the three cells of the switch match.
    return { icon.getData(), (int) icon.getSize(), 0.6f, 5.0f, 5.0f };
}

// Slots taken one after another from a left edge: each the named width or what is left.
struct SlotsFromLeft
{
    int x;
    int right;

    juce::Rectangle<int> take (int width, int height)
    {
        // A slot never passes right. With x = 170 and right = 200, take (90, h) gives a 30 px
        // slot, and once x reaches right every later slot is 0 wide. A negative width also gives
        // 0.
        const int w = juce::jlimit (0, juce::jmax (0, right - x), width);
        const juce::Rectangle<int> slot (x, 0, w, height);
        x += w;
        return slot;
    }
};

juce::Rectangle<int> reducedBy (juce::Rectangle<int> r, int amount)
{
    // Width and height are clamped at 0, so a slot smaller than twice the amount gives empty
    // bounds, not negative ones.
    return { r.getX() + amount, r.getY() + amount, juce::jmax (0, r.getWidth() - 2 * amount),
             juce::jmax (0, r.getHeight() - 2 * amount) };
}

// Records the group when it holds anything.
void performGroup (TrevantDocument& document, std::unique_ptr<ActionGroup> group)
{
    // Skipping an empty group keeps a no-op step out of the undo history.
    if (! group->isEmpty())
        document.getActionManager().perform (std::move (group));
}
}

PatternUpperBar::PatternUpperBar (TrevantDocument& doc)
    : document (doc),
      separateByPitchButton (makeIconButton ("Separate by pitch", EditorIcons::separateByPitch())),
      chordButton (makeIconButton ("Chord", EditorIcons::chord())),
      autoScrollToggle (makeIconButton ("Auto Scroll", EditorIcons::autoScroll()))
{
    setOpaque (true);

    // Three columns, one per tool. The column index is what setEditTool stores as the document's
    // edit tool, so the icon order here must match getEditToolName.
    toolSwitch = std::make_unique<ContiguousSVGRadioButton> (
        3, std::vector<SVGIconSpec> { toolIcon (EditorIcons::selectTool()), toolIcon (EditorIcons::editTool()),
                                      toolIcon (EditorIcons::eraseTool()) },
        5.0f, SVGRadioColours { transparentColour, juce::Colour (0xff808080), juce::Colours::white, juce::Colours::white });

    // Paired with the removal in the destructor.
    document.addDocInfoListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &lengthCombo, &addButton, &removeButton, &duplicateButton,
                                                                 &separateButton, &separateByPitchButton, toolSwitch.get(),
                                                                 &chordButton, &autoScrollToggle })
        addAndMakeVisible (child);

    // Tool bar buttons: a click leaves the keys where they are (the roll and its selection).
    for (auto* button : std::initializer_list<juce::Button*> { &addButton, &removeButton, &duplicateButton, &separateButton })
        button->setMouseClickGrabsKeyboardFocus (false);

    lengthCombo.setTooltip ("Length of the sequence");
    duplicateButton.setTooltip ("Duplicate selected track");
    separateButton.setTooltip ("Separate selected track by selection");
    separateByPitchButton.setTooltip ("Separate selected track by pitch");
    chordButton.setTooltip ("Chord window");
    autoScrollToggle.setTooltip ("Enable auto scrolling in piano roll");
    // The toggle flips itself on click. Its start state is read from the document without firing
    // onClick.
    autoScrollToggle.setClickingTogglesState (true);
    autoScrollToggle.setToggleState (document.autoScroll, juce::dontSendNotification);

    lengthCombo.onValueChange = [this] (int beats) { setPatternLength (beats); };
    addButton.onClick = [this] { addTrack(); };
    removeButton.onClick = [this] { removeSelectedTracks(); };
    duplicateButton.onClick = [this] { duplicateSelectedTracks(); };
    separateButton.onClick = [this] { separateBySelection(); };
    separateByPitchButton.onClick = [this] { separateByPitch(); };
    // Cell labels come from the same column numbering that setEditTool stores.
    toolSwitch->cellText = [] (int column, int) { return getEditToolName (column); };
    toolSwitch->onStateChange = [this] (int state, int column, int) { setEditTool (state, column); };
    chordButton.onClick = [this] { showChordWindow(); };
    autoScrollToggle.onClick = [this] { toggleAutoScroll(); };

    lengthCombo.setEditableText (true);
    for (int beats : { 4, 8, 16, 32, 64 })
        lengthCombo.setValue (beats, false);

    // With no current pattern the combo keeps whatever the loop above left in it.
    if (auto pattern = document.getCurrentPattern())
        lengthCombo.setValue (pattern->getNumBeats(), true);
}

PatternUpperBar::~PatternUpperBar()
{
    document.removeDocInfoListener (this);
}

//==============================================================================
void PatternUpperBar::docInfoUpdated (int flags)
{
    // If this setValue notification reaches setPatternLength, that method returns early because
    // the beats already equal the pattern's, so no undo step is made.
    if ((flags & (DocInfoFlag::currentPattern | DocInfoFlag::patternProperties)) != 0)
        if (auto pattern = document.getCurrentPattern())
            lengthCombo.setValue (pattern->getNumBeats(), true);

    // dontSendNotification keeps toggleAutoScroll from running, since the document already holds
    // this value.
    if ((flags & DocInfoFlag::autoScroll) != 0)
        autoScrollToggle.setToggleState (document.autoScroll, juce::dontSendNotification);
}

void PatternUpperBar::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
    g.setColour (defaultBackgroundColour.brighter (0.1f));
    g.drawLine (0.0f, (float) getHeight(), (float) getWidth(), (float) getHeight(), 1.0f);
}

void PatternUpperBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    SlotsFromLeft left { 0, w };
    // The combo takes 90 px, and each following button takes a square slot h wide, inset by 2 px.
    lengthCombo.setBounds (reducedBy (left.take (90, h), 2));
    addButton.setBounds (reducedBy (left.take (h, h), 2));
    removeButton.setBounds (reducedBy (left.take (h, h), 2));

    // The rest lines up with the track rows' header column, narrow with the compact controls.
    const int column = juce::jmin (w, document.shrinkModCtrl ? TrackPanel::compactHeaderWidth : TrackPanel::headerWidth);

    if (document.shrinkModCtrl)
    {
        // Empty bounds hide the three buttons while they stay children, and resized brings them
        // back when the compact controls are off.
        for (auto* button : std::initializer_list<juce::Component*> { &duplicateButton, &separateButton, &separateByPitchButton })
            button->setBounds ({});
    }
    else
    {
        duplicateButton.setBounds (reducedBy (left.take (h, h), 2));
        separateButton.setBounds (reducedBy (left.take (h, h), 2));
        separateByPitchButton.setBounds (reducedBy (left.take (h, h), 2));
    }

    // Worked for h = 30 and a column at 200: a gap to 220, then the switch slot 220..302 (3h - 8 =
    // 82 wide), a gap to 307, the chord slot 307..337, a gap, and auto-scroll at 342..372.
    SlotsFromLeft right { column, w };
    right.take (20, h);
    toolSwitch->setBounds (reducedBy (right.take (3 * h - 8, h), 2));
    right.take (5, h);
    chordButton.setBounds (reducedBy (right.take (h, h), 3));
    right.take (5, h);
    autoScrollToggle.setBounds (reducedBy (right.take (h, h), 3));
}

//==============================================================================
void PatternUpperBar::setPatternLength (int beats)
{
    auto pattern = document.getCurrentPattern();

    // An unchanged length records nothing.
    if (pattern == nullptr || beats == pattern->getNumBeats())
        return;

    // The pattern's snapshot replaces its tracks on undo.
    ModifierGesture::endAllOpenGestures();

    // The action is keyed by the pattern's uuid. Snapshots are taken on both sides of setNumBeats,
    // and the change is made before perform receives the action.
    auto action = std::make_unique<NonRecoverablePatternChangeAction> (&document, pattern->getUuid());
    action->captureBefore (*pattern);
    pattern->setNumBeats (beats);
    action->captureAfter (*pattern);
    document.getActionManager().perform (std::move (action));
}

void PatternUpperBar::addTrack()
{
    auto pattern = document.getCurrentPattern();

    if (pattern == nullptr)
        return;

    // The pair's first element is used as the uuid that finds the new track. If that lookup fails,
    // no undo action is recorded.
    const auto added = pattern->addNewTrack ({});

    if (auto track = pattern->findTrackByUuid (added.first))
        document.getActionManager().perform (std::make_unique<TrackAdditionAction> (&document, pattern->getUuid(), *track,
                                                                                    added.second));
}

namespace
{
// A track counts when it is selected and its used-note list has at least minimumPitches entries;
// the default of 0 makes any selected track count.
bool anySelected (const Pattern& pattern, int minimumPitches = 0)
{
    for (auto& track : pattern.getTracks())
        if (track->isSelected() && (int) track->getUsedNotes().size() >= minimumPitches)
            return true;

    return false;
}
}

void PatternUpperBar::removeSelectedTracks()
{
    auto pattern = document.getCurrentPattern();

    // Nothing selected: nothing changes, and nothing is recorded or marked.
    if (pattern == nullptr || ! anySelected (*pattern))
        return;

    // A modifier gesture still open on a leaving track is recorded first, never after its track.
    ModifierGesture::endAllOpenGestures();

    auto group = std::make_unique<ActionGroup>();
    const auto patternUuid = pattern->getUuid();

    // The pattern calls back once per track it removes, with that track and a string, and each
    // call becomes one removal action in the group, in call order.
    pattern->removeSelectedTracks ([&] (Track* track, const juce::String& following)
    {
        group->addAction (std::make_unique<TrackRemovalAction> (&document, patternUuid, *track, following));
    });

    performGroup (document, std::move (group));
}

void PatternUpperBar::duplicateSelectedTracks()
{
    auto pattern = document.getCurrentPattern();

    if (pattern == nullptr || ! anySelected (*pattern))
        return;

    // The selection moves to the copies; undoing gives it back to their sources.
    auto group = std::make_unique<ActionGroup>();
    const auto patternUuid = pattern->getUuid();
    auto selection = std::make_unique<TrackSelectionAction> (&document, *pattern);
    auto* selectionChange = selection.get();
    group->addAction (std::move (selection));

    pattern->duplicateSelectedTracks ([&] (Track* copy, const juce::String& following)
    {
        group->addAction (std::make_unique<TrackAdditionAction> (&document, patternUuid, *copy, following));
    });

    // Taken after the duplication callbacks, when the copies and their selection exist.
    selectionChange->captureAfter (*pattern);
    performGroup (document, std::move (group));
}

void PatternUpperBar::separateBySelection()
{
    auto pattern = document.getCurrentPattern();

    if (pattern == nullptr || ! anySelected (*pattern))
        return;

    // The sources' snapshots replace them on undo: no gesture may still be open on them.
    ModifierGesture::endAllOpenGestures();

    auto group = std::make_unique<ActionGroup>();
    const auto patternUuid = pattern->getUuid();
    // Shared by the two callbacks below. The first opens a snapshot of a source before its notes
    // move out. The second closes it, moves it into the group and adds the copy's addition after
    // it. The code relies on the pattern calling them in that order for each source, since the
    // pointer is empty after each move.
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> sourceChange;

    pattern->extractSelectedNotesToNewTracks (
        [&] (Track* source)
        {
            sourceChange = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, patternUuid);
            sourceChange->captureBefore (*source);
        },
        [&] (Track* source, Track* copy, const juce::String& following)
        {
            sourceChange->captureAfter (*source);
            group->addAction (std::move (sourceChange));
            group->addAction (std::make_unique<TrackAdditionAction> (&document, patternUuid, *copy, following));
        });

    performGroup (document, std::move (group));
}

void PatternUpperBar::separateByPitch()
{
    auto pattern = document.getCurrentPattern();

    // Only tracks of two pitches or more are split.
    if (pattern == nullptr || ! anySelected (*pattern, 2))
        return;

    ModifierGesture::endAllOpenGestures();

    auto group = std::make_unique<ActionGroup>();
    const auto patternUuid = pattern->getUuid();
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> sourceChange;

    // Three callbacks: before and after each source is split, and once for each added track.
    // Actions enter the group in the order the pattern calls them.
    pattern->splitSelectedTracksByPitch (
        [&] (Track* source)
        {
            sourceChange = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, patternUuid);
            sourceChange->captureBefore (*source);
        },
        [&] (Track* source)
        {
            sourceChange->captureAfter (*source);
            group->addAction (std::move (sourceChange));
        },
        [&] (Track* added, const juce::String& following)
        {
            group->addAction (std::make_unique<TrackAdditionAction> (&document, patternUuid, *added, following));
        });

    performGroup (document, std::move (group));
}

//==============================================================================
juce::String PatternUpperBar::getEditToolName (int column)
{
    switch (column)
    {
        case 0: return "Select";
        case 1: return "Edit";
        case 2: return "Erase";
        default: return {};
    }
}

void PatternUpperBar::setEditTool (int state, int column)
{
    // Only a cell turning on sets the tool; a cell turning off leaves the document's tool as it
    // was.
    if (state == 1)
        document.editTool = column;
}

void PatternUpperBar::showChordWindow()
{
    // Outside a TrevantMainComponent the click does nothing.
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->showChordWindow();
}

void PatternUpperBar::toggleAutoScroll()
{
    // Runs after the click has already flipped the toggle, so the new state is copied into the
    // document.
    document.autoScroll = autoScrollToggle.getToggleState();
}
