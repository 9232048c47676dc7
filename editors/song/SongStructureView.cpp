/*
 * Draws the song as a beat ruler above blocks, one per pattern instance, placed by
 * document.songZoom (pixels per beat) and an external scroll bar measured in pixels. A click on
 * the ruler seeks, and a click on a block selects it and makes its pattern current. Dragging a
 * block, or dropping a pattern dragged from elsewhere, shows the insert indicator at an instance
 * boundary, and releasing moves or inserts there. Each edit to the song goes through the
 * document's action manager as a NonRecoverableSongChangeAction. The view listens to the document,
 * the song and the scroll bar.
 */
#include "editors/song/SongStructureView.h"

#include "core/Globals.h"
#include "core/model/Pattern.h"
#include "core/model/PatternListActions.h"
#include "core/TrevantDocument.h"
#include "ui/ShortcueKeyManager.h"
#include "ui/widgets/MenuItems.h"

#include <cmath>

namespace
{
const juce::Colour songAreaColour { defaultBackgroundColour.brighter (0.05f) };     // 0xff292929
const juce::Colour blockColour { defaultBackgroundColour.brighter (0.3f) };         // 0xff525252
const juce::Colour blockOutlineColour { blockColour.darker (0.4f) };                // 0xff3a3a3a
const juce::String emptySongText { "Drag and drop the patterns here to construct a song." };
constexpr float rulerFontHeight = 10.0f;
constexpr double wheelScrollPixels = 100.0;
// Together with zoomPerWheelDelta, this caps one zoom event at a factor of 1 ± 5 × 0.04, that is
// 0.8 to 1.2.
constexpr float maxZoomWheelDelta = 0.04f;
constexpr double zoomPerWheelDelta = 5.0;

// 2 to the power of log2 (pixels / zoom) rounded, at least 2^floorExponent: the beat spacing at
// which marks drawn every `pixels` px or more stay apart.
int spacingFor (double pixels, double zoom, int floorExponent)
{
    // Example: labels (30 px, floor 2^3) at zoom 10 give log2 3 ≈ 1.6, rounded to 2, raised to the
    // floor of 3, so every 8 beats. Ticks (4 px) at zoom 10 give log2 0.4 ≈ -1.3, raised to 0, so
    // every beat. The cap of 30 keeps the shift within int.
    const auto exponent = (int) std::lround (std::log2 (pixels / zoom));
    return 1 << juce::jlimit (floorExponent, 30, exponent);
}
}

SongStructureView::SongStructureView (TrevantDocument& doc, juce::ScrollBar& bar)
    : document (doc), scrollBar (bar), songCursor (*this, doc)
{
    // Opaque because paint fills the whole area. The indicator starts hidden and appears only
    // during a drag. The listeners added here are removed in the destructor.
    setOpaque (true);
    addChildComponent (insertIndicator);
    addAndMakeVisible (songCursor);

    document.addDocInfoListener (this);
    document.getSong().addSongInfoListener (this);
    scrollBar.addListener (this);
}

SongStructureView::~SongStructureView()
{
    scrollBar.removeListener (this);
    document.getSong().removeSongInfoListener (this);
    document.removeDocInfoListener (this);
}

//==============================================================================
int SongStructureView::getOriginX() const
{
    // Beat 0 lies 10 px in from the left edge, less the scroll. A scroll of 250 puts it at -240.
    return (int) (10.0 - scrollBar.getCurrentRangeStart());
}

double SongStructureView::beatToX (double beat) const
{
    // Example: origin 10 and zoom 20 put beat 3 at x 70. xToBeat is the inverse.
    return (double) getOriginX() + document.songZoom * beat;
}

double SongStructureView::xToBeat (double x) const
{
    return (x - (double) getOriginX()) / document.songZoom;
}

double SongStructureView::getContentWidth() const
{
    // 200 spare pixels let the view scroll a little past the song's end.
    return document.getSong().getTotalLength() * document.songZoom + 200.0;
}

double SongStructureView::getVisibleWidth() const
{
    return (double) juce::jmax (0, getWidth() - 10);
}

//==============================================================================
void SongStructureView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const double zoom = document.songZoom;
    const int x0 = getOriginX();
    auto& song = document.getSong();

    g.fillAll (defaultBackgroundColour);

    const auto clip = g.getClipBounds();
    // The clip, widened by rulerHeight px on each side and converted to whole beats, so a label
    // centred on a beat just outside the clip still draws its visible part.
    const auto first = (int) juce::jmax (0.0, (double) (clip.getX() - x0 - rulerHeight) / zoom);
    const auto last = (int) juce::jmax (0.0, std::ceil ((double) (clip.getRight() - x0 + rulerHeight) / zoom));

    g.setColour (songAreaColour);
    // Starts at the origin, so the margin before beat 0 keeps the darker background.
    g.fillRect (x0, rulerHeight, w, h - rulerHeight);

    const int tickSpacing = spacingFor (4.0, zoom, 0);
    const int labelSpacing = spacingFor (30.0, zoom, 3);

    g.setColour (juce::Colours::white);
    g.setFont (rulerFontHeight);

    for (int beat = first; beat <= last; ++beat)
    {
        const double x = (double) x0 + zoom * beat;

        // Once a beat lies more than one beat's width past the right edge, no later beat can show.
        if (x >= (double) w + zoom)
            break;

        // Beats that are multiples of 8 get a tall tick from y 10; the others get a short one from
        // y 15. Both end at y 20.
        if (beat % tickSpacing == 0)
            g.fillRect (juce::Rectangle<float> ((float) x, beat % 8 == 0 ? 10.0f : 15.0f, 1.0f, beat % 8 == 0 ? 10.0f : 5.0f));

        // Labels count from 1: beat 0 is shown as "1".
        if (beat % labelSpacing == 0)
            g.drawText (juce::String (beat + 1), (int) (x - 10.0), 1, 20, 5, juce::Justification::centred, false);
    }

    if (song.getTotalLength() <= 0.0)
    {
        // min keeps the text height at zero or more when the view is shorter than the ruler.
        const int top = juce::jmin (h, rulerHeight);
        g.drawText (emptySongText, 0, top, w, h - top, juce::Justification::centred, true);
        return;
    }

    g.setFont (juce::Font (14.0f));

    for (const auto& instance : song.getInstances())
    {
        const double length = (double) instance.pattern->getNumBeats();

        // Skips instances lying wholly outside the beats found from the clip.
        if (instance.start > (double) last || instance.start + length < (double) first)
            continue;

        const juce::Rectangle<float> block ((float) beatToX (instance.start), (float) rulerHeight,
                                            (float) (length * zoom), (float) (h - rulerHeight));
        g.setColour (blockColour);
        g.fillRect (block);
        g.setColour (instance.selected ? juce::Colours::white : blockOutlineColour);
        g.drawRect (block, 1.0f);
        g.setColour (juce::Colours::white);
        g.drawText (instance.pattern->getName(), block, juce::Justification::centred, true);
    }
}

void SongStructureView::setScrollRange (double start)
{
    const double content = getContentWidth();
    const double visible = getVisibleWidth();

    scrollBar.setRangeLimits (0.0, content, juce::dontSendNotification);
    // The start is clamped so the window stays inside the content: with content 1000 and visible
    // 300, a start of 800 becomes 700. dontSendNotification keeps scrollBarMoved from being called
    // back.
    scrollBar.setCurrentRange (juce::jlimit (0.0, juce::jmax (content - visible, 0.0), start), visible,
                               juce::dontSendNotification);
}

void SongStructureView::resized()
{
    const double start = scrollBar.getCurrentRangeStart();
    // A window that no longer fits, because the song shrank or the view widened, is pulled back to
    // the last start that does.
    const bool fits = start >= 0.0 && start + getVisibleWidth() <= getContentWidth();
    setScrollRange (fits ? start : juce::jlimit (0.0, juce::jmax (getContentWidth() - getVisibleWidth(), 0.0), start));

    insertIndicator.setSize (PatternInsertIndicator::width, getHeight());
    songCursor.setSize (1, getHeight());
    songCursor.update();   // at its place at once, not only at the next tick
}

//==============================================================================
const PatternInstance* SongStructureView::findInstanceAtBeat (double beat) const
{
    // Spans are half-open, so a beat on a shared edge belongs to the later instance. Where
    // instances overlap, the first in list order wins.
    for (const auto& instance : document.getSong().getInstances())
        if (instance.start <= beat && beat < instance.start + (double) instance.pattern->getNumBeats())
            return &instance;

    return nullptr;
}

bool SongStructureView::hasSelectedInstance() const
{
    for (const auto& instance : document.getSong().getInstances())
        if (instance.selected)
            return true;

    return false;
}

void SongStructureView::mouseDown (const juce::MouseEvent& e)
{
    // Reset on every press, so a drag that starts off a block never shows the indicator.
    pressOnInstance = false;
    auto& song = document.getSong();

    if (document.patternMode.load() || song.getNumInstances() == 0)
        return;

    const double beat = xToBeat (e.position.x);

    // Presses before beat 0 or past the song's end do nothing, on the ruler as well.
    if (beat < 0.0 || beat > song.getTotalLength())
        return;

    if (e.position.y < (float) rulerHeight)
    {
        document.requestSeek (beat);
        return;
    }

    if (const auto* instance = findInstanceAtBeat (beat))
    {
        // Copied first: selecting tells the listeners, who may look at the list.
        const auto instanceUuid = instance->instanceUuid;
        const auto pattern = instance->pattern;
        pressOnInstance = true;
        song.selectInstance (instanceUuid);
        document.setCurrentPattern (pattern);
    }
}

void SongStructureView::mouseDrag (const juce::MouseEvent& e)
{
    // The movement threshold keeps a plain click on a block from showing the indicator.
    if (pressOnInstance && e.source.hasMovedSignificantlySincePressed())
        updateInsertPosition ((int) e.position.x);
}

void SongStructureView::mouseUp (const juce::MouseEvent& e)
{
    // A right click drops any pending move and opens the menu at the pointer. The menu items carry
    // their own callbacks, so none is passed here.
    if (e.mods.isRightButtonDown())
    {
        hideInsertIndicator();
        createContextMenu().showMenuAsync (juce::PopupMenu::Options()
                                               .withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }),
                                           nullptr);
        return;
    }

    // Moves only when a drag set an index and something is still selected.
    if (pressOnInstance && insertIndex >= 0 && hasSelectedInstance())
        moveSelectedInstances();

    pressOnInstance = false;
    hideInsertIndicator();
}

void SongStructureView::hideInsertIndicator()
{
    // -1 means no insertion point; mouseUp and itemDropped depend on it.
    insertIndex = -1;
    insertIndicator.setVisible (false);
}

void SongStructureView::updateInsertPosition (int x)
{
    const double zoom = document.songZoom;
    // Walks the instances in list order, adding their widths from the origin. Left of an
    // instance's middle, the insertion goes before it; otherwise it goes after it. Example, zoom
    // 10 and no scroll, with instances of 4 and 8 beats: edges at 10, 50 and 130. x 35 gives index
    // 1 at 50, x 60 gives index 1 at 50, and x 100 gives index 2 at 130.
    double edge = 10.0 - scrollBar.getCurrentRangeStart();
    insertIndex = 0;

    for (const auto& instance : document.getSong().getInstances())
    {
        const double width = (double) instance.pattern->getNumBeats() * zoom;

        if (x < edge || x < edge + width / 2.0)
            break;

        ++insertIndex;
        edge += width;

        if (x <= edge)
            break;
    }

    insertIndicator.setCentrePosition ((int) edge, getHeight() / 2);
    insertIndicator.setVisible (true);
    insertIndicator.toFront (false);
}

//==============================================================================
void SongStructureView::performSongChange (const std::function<void()>& change)
{
    // The action is made before the change runs and given the song's new state with captureAfter,
    // then handed to the action manager.
    auto& song = document.getSong();
    auto action = std::make_unique<NonRecoverableSongChangeAction> (&document);
    change();
    action->captureAfter (song);
    document.getActionManager().perform (std::move (action));
}

void SongStructureView::deleteSelectedInstances()
{
    // Nothing selected: nothing changes, so nothing is recorded.
    if (hasSelectedInstance())
        performSongChange ([this] { document.getSong().removeSelectedInstances(); });
}

void SongStructureView::duplicateSelectedInstances()
{
    if (hasSelectedInstance())
        performSongChange ([this] { document.getSong().duplicateSelectedInstances(); });
}

void SongStructureView::moveSelectedInstances()
{
    auto& song = document.getSong();
    int index = 0;

    // Only the first selected instance is passed to moveInstance.
    for (const auto& instance : song.getInstances())
    {
        if (instance.selected)
            break;
        ++index;
    }

    if (index >= song.getNumInstances())
        return;

    auto action = std::make_unique<NonRecoverableSongChangeAction> (&document);

    // The action is recorded only when moveInstance returns true; otherwise it is dropped.
    if (song.moveInstance (insertIndex, index))
    {
        action->captureAfter (song);
        document.getActionManager().perform (std::move (action));
    }
}

juce::PopupMenu SongStructureView::createContextMenu()
{
    auto& keys = ShortcueKeyManager::getInstance();
    // The menu's callbacks run after showMenuAsync returns, possibly after the view is gone, so
    // each one checks this pointer first.
    const juce::Component::SafePointer<SongStructureView> safe (this);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    auto remove = makeMenuItemWithShortcut ("Delete", keys.getShortcutText (ShortcutContext::songView, ShortcutCommand::deleteSelection),
                                            [safe] { if (safe != nullptr) safe->deleteSelectedInstances(); });
    auto duplicate = makeMenuItemWithShortcut ("Duplicate", keys.getShortcutText (ShortcutContext::songView, ShortcutCommand::repeat),
                                               [safe] { if (safe != nullptr) safe->duplicateSelectedInstances(); });
    menu.addItem (remove.setID (1));
    menu.addItem (duplicate.setID (2));
    return menu;
}

//==============================================================================
bool SongStructureView::isInterestedInDragSource (const SourceDetails&)
{
    // Accepts every source; itemDropped ignores descriptions that name no pattern of the document.
    return true;
}

void SongStructureView::itemDragEnter (const SourceDetails&)
{
    insertIndicator.toFront (false);
    insertIndicator.setVisible (true);
}

void SongStructureView::itemDragMove (const SourceDetails& details)
{
    updateInsertPosition (details.localPosition.x);
}

void SongStructureView::itemDragExit (const SourceDetails&)
{
    hideInsertIndicator();
}

void SongStructureView::itemDropped (const SourceDetails& details)
{
    updateInsertPosition (details.localPosition.x);
    // Copied before hideInsertIndicator resets insertIndex to -1.
    const int index = insertIndex;
    hideInsertIndicator();

    // A drag from elsewhere names no pattern of ours: nothing to insert.
    auto pattern = document.findPatternSharedByUuid (details.description.toString());

    if (pattern == nullptr)
        return;

    // The pattern is captured by reference, which holds because performSongChange runs the change
    // before returning.
    performSongChange ([this, index, &pattern] { document.getSong().insertInstance (index, pattern); });
}

//==============================================================================
void SongStructureView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Momentum events are ignored while Ctrl is held, so zooming stops when the gesture ends.
    if (wheel.isInertial && e.mods.isCtrlDown())
        return;

    handleWheel (e, wheel.deltaX, wheel.deltaY);
}

void SongStructureView::handleWheel (const juce::MouseEvent& e, float deltaX, float deltaY)
{
    if (! e.mods.isCtrlDown())
    {
        // Shift turns the vertical wheel into horizontal scrolling. The async notification reaches
        // scrollBarMoved later.
        const float delta = e.mods.isShiftDown() ? deltaY : deltaX;
        scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - wheelScrollPixels * delta,
                                        juce::sendNotificationAsync);
    }
    else
    {
        const float horizontal = juce::jlimit (-maxZoomWheelDelta, maxZoomWheelDelta, deltaX);
        const float vertical = juce::jlimit (-maxZoomWheelDelta, maxZoomWheelDelta, deltaY);

        scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - wheelScrollPixels * horizontal,
                                        juce::sendNotificationAsync);

        const double mouseX = e.position.x;
        const double beatUnderMouse = xToBeat (mouseX);
        // Positive deltas zoom in: the capped delta of 0.04 multiplies the zoom by 1.2.
        const double factor = 1.0 + zoomPerWheelDelta * (e.mods.isShiftDown() ? vertical : horizontal);
        document.songZoom = juce::jlimit (minZoom, maxZoom, document.songZoom * factor);

        // Keeps the beat under the mouse at the same x, since x = 10 - start + zoom × beat.
        // Example: beat 8 under x 100 at new zoom 24 gives a start of 192 - 100 + 10 = 102.
        setScrollRange (beatUnderMouse * document.songZoom - mouseX + 10.0);
    }

    // resized re-clamps the scroll range to the new content width and moves the cursor.
    resized();
    repaint();
}

//==============================================================================
void SongStructureView::songInfoUpdated()
{
    repaint();
    // The song's length may have changed, so the scroll range is fitted again.
    resized();
}

void SongStructureView::docInfoUpdated (int flags)
{
    // Only changes to pattern properties concern this view, whose blocks show pattern names and
    // lengths.
    if ((flags & DocInfoFlag::patternProperties) != 0)
        repaint();
}

void SongStructureView::scrollBarMoved (juce::ScrollBar*, double)
{
    // The cursor is moved at once to its new x.
    repaint();
    songCursor.update();
}
