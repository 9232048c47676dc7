/*
 * Builds and lays out one track row of the pattern view. At the left is a header with a colour
 * strip, the name, the mute/solo/rec cells, the output device, channel and steps-per-beat
 * choosers, and three modifier columns with bypass toggles and modifier buttons. The piano roll
 * fills the rest of the row, and when the track shows its detail view, three value lanes with
 * captions sit below. The panel listens to the track's info updates to refresh its controls and
 * scroll the roll, and it makes modifier editor windows only when first opened. It also handles
 * row selection, drag-to-reorder recorded as one undo step, row heights shared with the selected
 * rows, and the track-row shortcut keys.
 */
#include "editors/TrackPanel.h"

#include "core/devices/DeviceManager.h"
#include "core/Globals.h"
#include "core/model/OrderAndSelectionActions.h"
#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/LevelView.h"
#include "editors/PianoRoll.h"
#include "editors/icons/EditorIcons.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "modifiers/PluginButton.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "modifiers/PluginWindow.h"
#include "ui/InsertIndicator.h"
#include "ui/PatternViewComponent.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/SkeltonResizerComponent.h"
#include "ui/TrevantMainComponent.h"

namespace
{
constexpr int panelRowHeight = 20;
constexpr int stripWidth = 10;
constexpr int leftColumnWidth = 120;
constexpr int gripWidth = 4;
constexpr int edgeHeight = 4;
constexpr int laneBlockHeight = 53;
constexpr int buttonsPerColumn = 4;
// With lanes shown, a row can shrink no further than the collapsed header plus the whole lane
// area.
constexpr int withLanesMinimumHeight = TrackPanel::collapsedHeight + TrackPanel::detailViewHeight;

const juce::Colour selectedColour { 0xff525252 };
const juce::Colour panelLineColour { 0xff3d3d3d };
const juce::Colour buttonColour { 0xff333333 };
const juce::Colour bypassIconColour { 0xff808080 };

const char* const columnNames[] = { "Velocity", "Timing", "Generic" };
// In the order the lanes are made: modes 1, 0, 2.
const int laneModes[] = { 1, 0, 2 };
// Indexed like lanes, so caption i labels the lane made with laneModes[i].
const char* const laneCaptionTexts[] = { "Delta Velocity after modifiers", "Original Velocity before modifiers",
                                         "Probability" };
// Indexed by the BypassGroup value of each toggle.
const char* const bypassTooltips[] = {
    "Bypass velocity modifiers. Ctrl(Cmd) + click to configure bypass for other categories as well.",
    "Bypass timing modifiers. Ctrl(Cmd) + click to configure bypass for other categories as well.",
    "Bypass generic modifiers. Ctrl(Cmd) + click to configure bypass for other categories as well."
};

// A column of 20 px rows from a top edge: each control gets its row inset by 1 px, or empty
// bounds once the column has no full row left.
struct RowColumn
{
    int x, y, width, bottom;

    // Each row is 20 px and inset 1 px. For example, with y = 4 and bottom = 50, the first take
    // gives y 5 to 23 and moves y to 24, and the second gives y 25 to 43 and moves y to 44. The
    // third finds only 6 px left and returns empty bounds, which leaves its control with no area.
    juce::Rectangle<int> take()
    {
        if (bottom - y < panelRowHeight)
            return {};

        const juce::Rectangle<int> row (x + 1, y + 1, juce::jmax (0, width - 2), panelRowHeight - 2);
        y += panelRowHeight;
        return row;
    }
};
}

TrackPanel::TrackPanel (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t)
    : document (doc), pattern (std::move (p)), track (std::move (t)),
      nameLabel ("namelabel", track->getName())
{
    // Made first, because every lane below holds a reference to it.
    pianoRoll = std::make_unique<PianoRoll> (document, pattern, track);

    for (int i = 0; i < 3; ++i)
    {
        columnCaptions[(size_t) i] = std::make_unique<juce::Label> (columnNames[i], columnNames[i]);
        laneCaptions[(size_t) i] = std::make_unique<juce::Label> ("levelviewlabel", laneCaptionTexts[i]);

        const auto& icon = EditorIcons::bypass();
        bypassToggles[(size_t) i] = std::make_unique<SVGButton> ("Bypass modifiers", icon.getData(), (int) icon.getSize(),
                                                                 transparentColour, transparentColour, bypassIconColour);
    }

    setOpaque (true);
    setWantsKeyboardFocus (true);
    sizeConstrainer.setMinimumHeight (collapsedHeight);

    // The bottom edge resizes this panel within sizeConstrainer, whose minimum height follows the
    // lanes.
    bottomEdge = std::make_unique<ResizableEdgeComponentFlex> (this, &sizeConstrainer);
    bottomEdge->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    headerGrip = std::make_unique<SkeltonResizerComponent> (&document);
    headerGrip->setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);

    addAndMakeVisible (*pianoRoll);
    addAndMakeVisible (muteSoloRec);
    addAndMakeVisible (nameLabel);

    for (int i = 0; i < 3; ++i)
    {
        lanes[(size_t) i] = std::make_unique<LevelView> (document, pattern, track, *pianoRoll, laneModes[i]);
        addChildComponent (*lanes[(size_t) i]);

        auto& caption = *laneCaptions[(size_t) i];
        addChildComponent (caption);
        caption.setJustificationType (juce::Justification::centred);
        // Clicks and drags on a caption select and move the row.
        caption.addMouseListener (this, true);
    }

    // A press on the name label selects the row, just as a press on the panel does; the label's
    // text is edited on a double click.
    nameLabel.onMouseDown = [this] (const juce::MouseEvent& e) { mouseDown (e.getEventRelativeTo (this)); };

    // The device chooser exists only in the standalone program with a device manager. When it is
    // missing, resized still keeps an empty row for it in the standalone program.
    if (! document.hosted && document.deviceManager != nullptr)
    {
        outputCombo = std::make_unique<MidiOutDeviceComboBox> (*document.deviceManager);
        outputCombo->onDeviceChange = [this] (const juce::String& id, MidiOutputPort* output) { setMidiOutputDevice (id, output); };
        outputCombo->selectDevice (track->getMidiOutID());
        addAndMakeVisible (*outputCombo);
        outputCombo->setTooltip ("MIDI output device");
    }

    addAndMakeVisible (channelCombo);
    // Channels 1 to 16 are added, and the flag is true only for the track's current channel.
    for (int channel = 1; channel <= 16; ++channel)
        channelCombo.setValue (channel, channel == track->getMidiOutChannel());
    channelCombo.onValueChange = [this] (int channel) { setChannel (channel); };
    channelCombo.setTooltip ("MIDI output channel");

    addAndMakeVisible (stepsCombo);
    stepsCombo.setTooltip ("Division of beat");
    // Divisions 1 to 10 are added, and the flag is true only for the track's current subdivision.
    for (int steps = 1; steps <= 10; ++steps)
        stepsCombo.setValue (steps, steps == track->getSubdiv());
    stepsCombo.onValueChange = [this] (int steps) { setStepsPerBeat (steps); };

    // A drag on the bottom edge passes this row's height on to the other selected rows, and a
    // double click switches between the collapsed and normal heights.
    bottomEdge->onEdgeDragged = [this] { applyHeightToSelectedTracks(); };
    bottomEdge->onDoubleClick = [this] { toggleTrackHeight(); };

    muteSoloRec.onStateChange = [this] (int state, int column, int row) { muteSoloRecChanged (state, column, row); };
    nameLabel.setEditable (false, true, false);
    nameLabel.onTextChange = [this] { nameEdited(); };

    muteSoloRec.setColour (juce::TextButton::buttonColourId, buttonColour);

    for (auto& caption : columnCaptions)
    {
        caption->setJustificationType (juce::Justification::centredLeft);
        caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*caption);
    }

    buildModifierControls();

    // Added after every other control, so the edge and the grip lie on top of them.
    addAndMakeVisible (*bottomEdge);
    addAndMakeVisible (*headerGrip);

    const BypassGroup groups[] = { velocityGroup, timingGroup, genericGroup };

    for (auto group : groups)
    {
        // The group's value indexes bypassToggles and bypassTooltips, so it has to be 0, 1 or 2.
        auto& toggle = *bypassToggles[(size_t) group];
        toggle.setClickingTogglesState (true);
        toggle.setColour (juce::DrawableButton::backgroundColourId, transparentColour);
        toggle.setColour (juce::DrawableButton::backgroundOnColourId, transparentColour);
        toggle.setEdgeIndent (1);
        toggle.setTooltip (bypassTooltips[group]);
        toggle.onClickWithModifiers = [this, group] (const juce::ModifierKeys& mods) { toggleBypass (group, mods); };
        addAndMakeVisible (toggle);
    }

    refreshBypassToggles();

    // Fills the controls from the track once listening has begun. Without the layout flag, the
    // rows of the roll are not scrolled here.
    track->addInfoListener (this);
    trackInfoUpdated (TrackInfoFlag::settings | TrackInfoFlag::notes | TrackInfoFlag::modifiers);
}

TrackPanel::~TrackPanel()
{
    // Deregistering first keeps track updates from reaching a panel that is being taken apart.
    track->removeInfoListener (this);

    for (auto& caption : laneCaptions)
        caption->removeMouseListener (this);

    // The lanes hold a reference to the piano roll, so they go first and the roll goes last.
    bypassToggles = {};
    lanes = {};
    laneCaptions = {};
    headerGrip.reset();
    bottomEdge.reset();
    modifierButtons.clear();
    columnCaptions = {};
    outputCombo.reset();
    pianoRoll.reset();
}

// A button for every modifier of the chain that has an editor, in chain order. Its window and
// editor are made when the button first opens them: a pattern switch builds every row anew, and
// eleven hidden editors a row (knobs, value boxes, look-and-feels, cursors) cost far more than
// the rows themselves.
void TrackPanel::buildModifierControls()
{
    for (auto* modulator : track->getModulators())
    {
        // Only generic modulators with an editor get a button. modifierWindows grows in step with
        // the buttons, so one index names both a button and its window slot.
        auto* generic = dynamic_cast<GenericModulator*> (modulator);

        if (generic == nullptr || ! modulator->hasEditor())
            continue;

        const auto index = modifierButtons.size();
        auto button = std::make_unique<PluginButton> (modulator->getShortName(), generic);
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        // The index is captured by value: it is this button's position in both vectors.
        button->onBodyClick = [this, index] (const juce::MouseEvent& e) { openModifierWindow (index, e); };
        addAndMakeVisible (*button);
        modifierButtons.push_back (std::move (button));
        modifierWindows.push_back (nullptr);
    }
}

PluginWindow* TrackPanel::getModifierWindow (size_t index) const noexcept
{
    // An index out of range gives null rather than reading past the end.
    return index < modifierWindows.size() ? modifierWindows[index] : nullptr;
}

PluginWindow* TrackPanel::makeModifierWindow (size_t index)
{
    if (index >= modifierWindows.size())
        return nullptr;

    // A window that already exists is reused, so repeated clicks never stack windows.
    if (modifierWindows[index] != nullptr)
        return modifierWindows[index];

    // A modifier deleted while its row lives: its button no longer acts.
    auto* modulator = modifierButtons[index]->getModulator();

    if (modulator == nullptr)
        return nullptr;

    // When no editor can be made, the slot stays empty and the next click tries again.
    std::unique_ptr<juce::Component> editor (modulator->createEditor());

    if (editor == nullptr)
        return nullptr;

    // The window joins this row's window list, which deletes it with the row.
    auto* window = new PluginWindow (editor.release(), ownedWindows, modulator->getDisplayName());
    // Changes in the window's active state are ignored.
    window->onActiveStateChanged = [] (bool) {};
    modifierWindows[index] = window;
    return window;
}

//==============================================================================
int TrackPanel::getHeaderWidth() const
{
    // The compact width is used when shrinkModCtrl is set, and the result never exceeds the
    // panel's own width.
    return juce::jmin (getWidth(), document.shrinkModCtrl ? compactHeaderWidth : headerWidth);
}

bool TrackPanel::isCollapsed() const
{
    // A row counts as collapsed at or below the minimum height of its mode, with or without lanes.
    return getHeight() <= (track->showDetailView ? withLanesMinimumHeight : collapsedHeight);
}

void TrackPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int hw = getHeaderWidth();
    const bool withLanes = track->showDetailView;
    const int lanesHeight = withLanes ? detailViewHeight : 0;
    const bool collapsed = isCollapsed();
    // The header columns end above the bottom edge and the lane area.
    const int columnsBottom = h - edgeHeight - lanesHeight;

    bottomEdge->setBounds (0, h - edgeHeight, w, edgeHeight);
    // The grip sits at the header's right edge and runs from the top edge to just above the lanes.
    headerGrip->setBounds (hw - gripWidth, edgeHeight, gripWidth, juce::jmax (0, h - 2 * edgeHeight - lanesHeight));

    RowColumn left { stripWidth, edgeHeight, leftColumnWidth, columnsBottom };
    nameLabel.setBounds (left.take());

    // Right of the left column, before the grip: the three modifier columns.
    const int rest = hw - (stripWidth + leftColumnWidth + gripWidth);
    const int columnsX = stripWidth + leftColumnWidth;

    // When collapsed, the mute/solo/rec cells move to the right of the name, on the same row. The
    // left column still gives up its second row, so the controls below keep the rows they have
    // when the row is expanded.
    if (collapsed)
    {
        left.take();
        muteSoloRec.setBounds (columnsX + 1, edgeHeight + 1, juce::jmax (0, juce::jmin (leftColumnWidth, rest) - 2),
                               panelRowHeight - 2);
    }
    else
    {
        muteSoloRec.setBounds (left.take());
    }

    if (outputCombo != nullptr)
        outputCombo->setBounds (left.take());
    else if (! document.hosted)
        left.take();   // the standalone program's output row, even without devices

    channelCombo.setBounds (left.take());
    stepsCombo.setBounds (left.take());

    // Each of the first two columns gets a truncated third, and the remainder goes to the last.
    // With rest = 266, the widths are 88, 88 and 90. A negative rest clamps all three widths to 0.
    const int third = (int) ((double) rest / 3.0);
    const int c1 = juce::jmin (rest, third);
    const int c2 = juce::jmin (rest - c1, third);
    const int widths[] = { juce::jmax (0, c1), juce::jmax (0, c2), juce::jmax (0, rest - c1 - c2) };

    std::array<RowColumn, 3> columns {};
    int x = columnsX;

    for (int i = 0; i < 3; ++i)
    {
        columns[(size_t) i] = { x, edgeHeight, widths[i], columnsBottom };
        x += widths[i];

        auto& toggle = *bypassToggles[(size_t) i];
        auto& caption = *columnCaptions[(size_t) i];
        auto& column = columns[(size_t) i];

        // The first row is still taken even when it shows nothing, so the modifier buttons always
        // start on each column's second row.
        if (collapsed || column.bottom - column.y < panelRowHeight)
        {
            toggle.setBounds ({});
            caption.setBounds ({});
            column.take();
            continue;
        }

        // The toggle is a square of up to 18 px, and its caption fills the rest of the row.
        const int side = juce::jmax (0, juce::jmin (column.width - 2, panelRowHeight - 2));
        toggle.setBounds (column.x + 1, column.y + 1, side, panelRowHeight - 2);
        caption.setBounds (toggle.getRight(), column.y, juce::jmax (0, column.width - 2 - side), panelRowHeight - 2);
        column.take();
    }

    // The buttons fill the columns four at a time: indices 0 to 3 go in the first column, 4 to 7
    // in the second, and every later index in the third. Index 9 gives 9 / 4 = 2, and index 12 is
    // clamped from 3 to 2. A button that finds no row left gets empty bounds.
    for (size_t i = 0; i < modifierButtons.size(); ++i)
        modifierButtons[i]->setBounds (columns[juce::jmin ((size_t) 2, i / buttonsPerColumn)].take());

    if (withLanes)
        layOutLanes (hw);

    // The roll sits right of the header with a 1 px margin all round and ends above the lanes.
    pianoRoll->setBounds (hw + 1, edgeHeight + 1, juce::jmax (0, w - hw - 2),
                          juce::jmax (0, h - 2 * edgeHeight - lanesHeight - 2));
}

void TrackPanel::layOutLanes (int hw)
{
    const int w = getWidth();
    const int captionTop = getHeight() - edgeHeight - detailViewHeight;
    // From the top: the lanes of modes 0, 1 and 2, which were made as the second, first and third.
    const int fromTop[] = { 1, 0, 2 };

    for (int i = 0; i < 3; ++i)
    {
        const auto index = (size_t) fromTop[i];
        // Each block is 53 px, with the lane inset 1 px inside it. With i = 1, the block starts 53
        // px below captionTop.
        lanes[index]->setBounds (hw + 1, captionTop + 1 + laneBlockHeight * i, juce::jmax (0, w - hw - 2),
                                 laneBlockHeight - 2);
        // The caption covers the header beside its lane, starting right of the colour strip.
        laneCaptions[index]->setBounds (stripWidth, captionTop + laneBlockHeight * i, juce::jmax (0, hw - stripWidth),
                                        laneBlockHeight);
    }
}

void TrackPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int hw = getHeaderWidth();
    const int strip = juce::jmin (hw, stripWidth);
    const bool selected = track->isSelected();

    g.fillAll (selected ? selectedColour : defaultBackgroundColour);

    g.setColour (track->trackColour);
    // The track's colour strip is inset 2 px, so a 10 px strip shows 6 px of colour.
    g.fillRect (2, 2, juce::jmax (0, strip - 4), juce::jmax (0, h - 4));

    g.setColour (selected ? selectedColour : panelColour);
    g.fillRect (strip, 0, hw - strip, h);

    g.setColour (panelLineColour);
    g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 2.0f);
    g.drawLine (0.0f, (float) h, (float) w, (float) h, 1.0f);
}

//==============================================================================
void TrackPanel::trackInfoUpdated (int flags)
{
    if ((flags & TrackInfoFlag::settings) != 0)
    {
        // The mute cell shows a track that is silenced, not only a muted one. An unsoloed track is
        // lit there when it is muted or when any track is soloed, and a soloed track lights only
        // its solo cell. Rec lights only for the value 1.
        const bool soloed = track->getSolo() != 0;
        const bool silenced = ! soloed && (track->getAnySolo() != 0 || track->getMute() != 0);
        muteSoloRec.setCellState (0, 0, silenced ? 1 : 0, false);
        muteSoloRec.setCellState (1, 0, soloed ? 1 : 0, false);
        muteSoloRec.setCellState (2, 0, track->getRec() == 1 ? 1 : 0, false);
        muteSoloRec.repaint();
        channelCombo.setValue (track->getMidiOutChannel(), true);
        nameLabel.setText (track->getName(), juce::dontSendNotification);
        repaint();
    }

    // Changes to notes or modifiers need only the roll repainted, not the header.
    if ((flags & (TrackInfoFlag::notes | TrackInfoFlag::modifiers)) != 0)
        pianoRoll->repaint();

    if ((flags & TrackInfoFlag::layout) != 0)
    {
        // Notes a tool just wrote are brought into sight; otherwise (a new note range) the rows
        // are centred again.
        if (const auto written = track->takeNotesToShow())
        {
            // An empty set of written notes leaves the scroll as it is.
            if (! written->isEmpty())
            {
                pianoRoll->bringNotesIntoView (written->lowest, written->highest);
                pianoRoll->bringStepsIntoView (written->firstStep, written->lastStep);
            }
        }
        else
            pianoRoll->centreVertically();
    }
}

void TrackPanel::updateDetailView()
{
    const bool show = track->showDetailView;
    const int change = show ? detailViewHeight : -detailViewHeight;

    // The minimum height changes before the resize, so the constrainer allows the new height.
    sizeConstrainer.setMinimumHeight (show ? withLanesMinimumHeight : collapsedHeight);

    // The lanes show before the new layout runs, which places them.
    for (size_t i = 0; i < 3; ++i)
    {
        lanes[i]->setVisible (show);
        laneCaptions[i]->setVisible (show);
    }

    // The height grows or shrinks by the lane area. resized is called directly because setBounds
    // does not call it when the size comes out the same, as when a 0 height is clamped again.
    setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() + change));
    resized();
}

//==============================================================================
void TrackPanel::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    // Clears the drop target left by any earlier drag, so a click does not reorder rows.
    dropRowIndex = -1;

    // A right click on one of several selected tracks keeps the selection for the menu.
    int selectedCount = 0;
    for (auto& t : pattern->getTracks())
        selectedCount += t->isSelected() ? 1 : 0;

    if (e.mods.isRightButtonDown() && track->isSelected() && selectedCount >= 2)
        return;

    // The Ctrl and Shift states are passed on for the selection to add to or extend.
    pattern->selectTrack (track.get(), e.mods.isCtrlDown(), e.mods.isShiftDown());
}

void TrackPanel::mouseDrag (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    auto* view = findParentComponentOfClass<PatternViewComponent>();

    // Reordering needs the pattern view inside the main component and a drag past the
    // significant-movement threshold.
    if (view == nullptr || findParentComponentOfClass<TrevantMainComponent>() == nullptr
        || ! e.source.hasMovedSignificantlySincePressed())
        return;

    const auto inView = e.getEventRelativeTo (view).getPosition();
    int index = 0;

    for (const auto& row : view->getTrackPanels())
    {
        const int y = inView.y - row->getY();

        // Finds the row under the pointer. Its upper half means insert above it and its lower half
        // means insert below, and the 6 px indicator is centred on that edge. Over no row, the
        // previous drop target stays.
        if (y >= 0 && y < row->getHeight())
        {
            dropRowIndex = index;
            dropInUpperHalf = y < row->getHeight() / 2;

            auto& line = view->getInsertIndicator();
            const int edge = dropInUpperHalf ? row->getY() : row->getBottom();
            line.setVisible (true);
            line.toFront (false);
            line.setBounds (0, edge - 3, view->getWidth(), 6);
            return;
        }

        ++index;
    }
}

void TrackPanel::mouseUp (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    auto* view = findParentComponentOfClass<PatternViewComponent>();
    const bool dragged = e.source.hasMovedSignificantlySincePressed();

    if (dragged && dropRowIndex >= 0)
    {
        const auto& tracks = pattern->getTracks();
        const auto found = std::find (tracks.begin(), tracks.end(), track);

        if (found != tracks.end())
        {
            const int from = (int) (found - tracks.begin());
            // target is an index counted before this track is removed. For example, from = 1 and
            // the lower half of row 3 give target 4, and after the removal the track lands at 3,
            // which is now. The upper half of row 2 gives 2 = from + 1, which changes nothing.
            const int target = dropRowIndex + (dropInUpperHalf ? 0 : 1);

            // On its own row, or next to it on its side: the order stays, nothing to record.
            if (target != from && target != from + 1)
            {
                // The UUIDs are read before the move, so the undo record names the track and
                // pattern it moved.
                const auto trackUuid = track->getUuid();
                const auto patternUuid = pattern->getUuid();
                pattern->moveTrack (track.get(), target);

                const int now = target > from ? target - 1 : target;
                document.getActionManager().perform (
                    std::make_unique<TrackMoveAction> (&document, patternUuid, trackUuid, from, now));
            }
        }

        dropRowIndex = -1;
    }
    else if (! dragged && e.mods.isRightButtonDown())
    {
        // A right click without a drag opens the menu at the pointer. Together with mouseDown's
        // early return, this keeps a multiple selection intact for the menu.
        createContextMenu().showMenuAsync (juce::PopupMenu::Options()
                                               .withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }));
    }

    // The insert indicator is hidden on every release, whether the drag reordered rows or not.
    if (view != nullptr)
        view->getInsertIndicator().setVisible (false);
}

bool TrackPanel::keyPressed (const juce::KeyPress& key)
{
    switch (ShortcueKeyManager::getInstance().getCommandForKey (key, ShortcutContext::trackRow))
    {
        case ShortcutCommand::selectAll:
            pattern->selectAllTracks();
            return true;

        case ShortcutCommand::toggleValueLanes:
            toggleValueLanes();
            return true;

        default:
            return false;
    }
}

void TrackPanel::toggleValueLanes()
{
    // The piano roll's lanes button does it, and re-fits the column of rows.
    auto& lanesButton = pianoRoll->getLanesButton();
    // Switches the lanes button's cell between 0 and 1.
    lanesButton.setCellState (0, 0, lanesButton.getCellState (0, 0) == 0 ? 1 : 0, true);
}

//==============================================================================
void TrackPanel::applyHeightToSelectedTracks()
{
    // The stored height leaves out the lane area, and each row adds its own lane area back. This
    // lets rows with and without lanes share one trackHeight.
    const int height = getHeight() - (track->showDetailView ? detailViewHeight : 0);
    auto* view = findParentComponentOfClass<PatternViewComponent>();

    if (track->isSelected() && view != nullptr)
    {
        for (const auto& row : view->getTrackPanels())
        {
            if (row.get() == this || ! row->track->isSelected())
                continue;

            row->setSize (row->getWidth(), height + (row->track->showDetailView ? detailViewHeight : 0));
            row->track->trackHeight = height;
        }
    }

    track->trackHeight = height;

    // The view refits its rows to the new heights.
    if (view != nullptr)
        view->fitToRows();

    document.markViewChanged();
}

void TrackPanel::toggleTrackHeight()
{
    const int current = getHeight() - (track->showDetailView ? detailViewHeight : 0);
    // Any height above the collapsed one collapses the row, and a collapsed row returns to the
    // normal height. When this row is selected, every selected row gets the same choice.
    const int height = current > collapsedHeight ? collapsedHeight : normalHeight;
    auto* view = findParentComponentOfClass<PatternViewComponent>();

    auto apply = [height] (TrackPanel& row)
    {
        row.track->trackHeight = height;
        row.setSize (row.getWidth(), height + (row.track->showDetailView ? detailViewHeight : 0));
    };

    if (track->isSelected() && view != nullptr)
    {
        for (const auto& row : view->getTrackPanels())
            if (row->track->isSelected())
                apply (*row);
    }

    apply (*this);

    if (view != nullptr)
        view->fitToRows();

    document.markViewChanged();
}

void TrackPanel::parentHierarchyChanged()
{
    // Once the row is inside the main component, its roll scrolls with the main window's
    // horizontal scroll bar.
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        pianoRoll->setHorizontalScrollBar (&main->getScrollBar());
}

//==============================================================================
void TrackPanel::openModifierWindow (size_t index, const juce::MouseEvent& e)
{
    // The window opens at the click position in the main component's coordinates. Nothing opens
    // without a main component or an editor.
    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        if (auto* window = makeModifierWindow (index))
            window->showAt (*main, e.getEventRelativeTo (main).getPosition());
}
