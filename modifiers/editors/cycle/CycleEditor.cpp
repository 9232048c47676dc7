/*
 * Implements the cycle modifier's curve canvases and the three-section editor that holds them. On
 * each event a canvas takes a fresh copy of its curve from the modifier and builds a Geometry for
 * its current size. It edits the copy and hands it back through publish, which opens the canvas's
 * gesture only when the copy differs; endGesture rebuilds the modifier's values and closes the
 * gesture. Opening a gesture notifies listeners that may delete the modifier, so the pointer is
 * fetched again afterwards. The editor stacks header buttons over canvases and lays them out again
 * when a header toggles its section.
 */
#include "modifiers/editors/cycle/CycleEditor.h"

#include "modifiers/editors/cycle/PencilCursor.h"

#include <cmath>

namespace
{
const juce::Colour stripColour { 0xff404040 };      // grey 0xff808080 x 0.5
const juce::Colour areaColour { 0xff2a2a2a };       // grey x 1/3
const juce::Colour gridColour { 0xff404040 };
const juce::Colour loopedBarColour { 0xffffffff };
const juce::Colour unloopedBarColour { 0xff666666 }; // white x 0.4
const juce::Colour dimColour { 0x80000000 };

// Rounded to a whole pixel, halves to even.
double wholePixels (float distance) { return std::nearbyint ((double) distance); }
}

//==============================================================================
ArbitralDrawModulator::ModComp::Geometry::Geometry (int width, int height, int n)
    : numSteps (juce::jmax (1, n)),
      stepWidth ((float) juce::jmax (0, width) / (float) juce::jmax (1, n)),
      strip (juce::jmin (juce::jmax (0, height), markerZoneHeight))
{
    // E.g. height 100 gives strip 12, rest 88, centre 56 and half 44; a height under 12 leaves
    // half 0, which turns off editing.
    const int rest = juce::jmax (0, height) - strip;
    centre = strip + rest / 2;
    half = (float) rest * 0.5f;
}

double ArbitralDrawModulator::ModComp::Geometry::valueFromY (float y) const noexcept
{
    // A drawing area with no height would divide by zero.
    if (half <= 0.0f)
        return 0.0;

    // With centre 56 and half 44, y 34 gives 0.5, and y 0 gives 56/44, which is clamped to 1.
    return juce::jlimit (-1.0, 1.0, -((double) y - (double) centre) / (double) half);
}

int ArbitralDrawModulator::ModComp::Geometry::stepAt (float x) const noexcept
{
    if (stepWidth <= 0.0f)
        return -1;

    // E.g. stepWidth 10 and x 25 give step 2; any x at or past n x stepWidth gives -1.
    const double k = std::trunc ((double) x / (double) stepWidth);
    return k >= 0.0 && k < (double) numSteps ? (int) k : -1;
}

//==============================================================================
ArbitralDrawModulator::ModComp::ModComp (ArbitralDrawModulatorEditor& e, CurveType type, int flags)
    : editor (e), curveType (type), laneFlags (flags), pencilCursor (createPencilCursor())
{
    setOpaque (true);
}

ArbitralDrawModulator::ModComp::~ModComp()
{
    // Closes a stroke that is still held when the canvas goes away, so no gesture stays open.
    endGesture();
}

ArbitralDrawModulator* ArbitralDrawModulator::ModComp::getCycle() const noexcept
{
    return editor.getCycle();
}

ArbitralDrawModulator::ModComp::Geometry ArbitralDrawModulator::ModComp::getGeometry() const
{
    auto* cycle = getCycle();
    // Without a modifier, hover still gets steps from defaultCurveSize.
    const int n = cycle != nullptr ? (int) cycle->getCurve (curveType).values.size() : defaultCurveSize;
    return { getWidth(), getHeight(), n };
}

void ArbitralDrawModulator::ModComp::endGesture()
{
    // The drag mode resets even when no gesture was opened, e.g. after a press that changed
    // nothing.
    dragMode = DragMode::None;

    if (! gesture.isOpen())
        return;

    // Values are rebuilt once, when the gesture ends, not on each drag step; if the modifier is
    // gone, only the gesture closes.
    if (auto* cycle = getCycle())
        cycle->updateValues();

    gesture.end();
}

bool ArbitralDrawModulator::ModComp::publish (ArbitralDrawModulator& cycle, const Curve& changed)
{
    // An unchanged copy opens no gesture, so a press that changes nothing leaves no undo step.
    if (changed == cycle.getCurve (curveType))
        return false;

    gesture.begin (cycle, laneFlags);

    // The gesture begin reached the listeners; the modifier is still there unless one of them
    // deleted it, which the pointer tells.
    auto* live = getCycle();
    return live != nullptr && live->setCurve (curveType, changed);
}

void ArbitralDrawModulator::ModComp::showMarkersFor (ArbitralDrawModulator& cycle, int step)
{
    // With no step hovered (-1), nothing is sent.
    if (step < 0)
        return;

    const int end = cycle.getCurve (curveType).end;
    // The interval is the loop end only for a step inside the loop; a step past the end sends -1.
    cycle.notifyCycleMarkers (step, step < end ? end : -1);
}

//==============================================================================
void ArbitralDrawModulator::ModComp::mouseDown (const juce::MouseEvent& e)
{
    auto* cycle = getCycle();

    // A press during an open drag is ignored, so a second button cannot restart it.
    if (cycle == nullptr || dragMode != DragMode::None)
        return;

    const auto curve = cycle->getCurve (curveType);
    const Geometry geometry (getWidth(), getHeight(), (int) curve.values.size());
    const int step = geometry.stepAt (e.position.x);

    // A popup click opens the menu for the step under the press and starts no drag.
    if (e.mods.isPopupMenu())
    {
        showClearMenu (step);
        return;
    }

    // Nudges and marker drags measure from this press, not from the previous drag event.
    pressPosition = e.position;

    if (e.mods.isShiftDown())
    {
        // A nudge needs a step under the press and a drawing area with a height.
        if (step >= 0 && geometry.canEditValues())
        {
            dragMode = DragMode::Nudge;
            dragStep = step;
            // Each nudge offset is added to the value at the press, so offsets do not pile up from
            // event to event.
            nudgeStartValue = curve.values[(size_t) step];
        }

        return;
    }

    // E.g. stepWidth 10 and end 8 put the marker at x 80, so a press within 10 px of it in the top
    // 12 px grabs it.
    const float markerX = geometry.stepWidth * (float) curve.end;

    if (std::abs (e.position.x - markerX) < 10.0f && e.position.y < (float) markerZoneHeight && geometry.stepWidth > 0.0f)
    {
        dragMode = DragMode::Marker;
        dragStep = curve.end;
        // Runs at once so the press itself counts; for a marker the offset is 0 at this point.
        drag (e.position);
    }
    else if (e.position.y > (float) markerZoneHeight)
    {
        dragMode = DragMode::Draw;
        drag (e.position);
    }
}

void ArbitralDrawModulator::ModComp::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode != DragMode::None)
        drag (e.position);
}

void ArbitralDrawModulator::ModComp::drag (juce::Point<float> position)
{
    auto* cycle = getCycle();

    if (cycle == nullptr)
        return;

    // A fresh copy on each event, since an undo between events may have changed the curve.
    const auto curve = cycle->getCurve (curveType);
    const int n = (int) curve.values.size();
    const Geometry geometry (getWidth(), getHeight(), n);
    auto changed = curve;
    int markerStep = -1, markerInterval = -1;

    switch (dragMode)
    {
        case DragMode::Draw:
        {
            const int step = geometry.stepAt (position.x);

            // Outside the steps, or with no drawing height, the event is dropped and the gesture
            // is left as it is.
            if (step < 0 || ! geometry.canEditValues())
                return;

            changed.values[(size_t) step] = geometry.valueFromY (position.y);
            hoveredStep = step;
            setMouseCursor (pencilCursor);
            markerStep = step;
            markerInterval = step < curve.end ? curve.end : -1;
            break;
        }

        case DragMode::Nudge:
        {
            // An undo may have shortened the curve since the press.
            if (dragStep >= n || ! geometry.canEditValues())
                return;

            // E.g. half 44 and a drag 22 px up: d = -22, so 22/44 x 0.2 = 0.1 is added to the
            // start value.
            const double d = wholePixels (position.y - pressPosition.y);
            changed.values[(size_t) dragStep] = juce::jlimit (-1.0, 1.0, nudgeStartValue + (-d / (double) geometry.half) * nudgeScale);
            hoveredStep = dragStep;
            setMouseCursor (pencilCursor);
            markerStep = dragStep;
            markerInterval = dragStep < curve.end ? curve.end : -1;
            break;
        }

        case DragMode::Marker:
        {
            if (geometry.stepWidth <= 0.0f)
                return;

            const double d = wholePixels (position.x - pressPosition.x);
            // E.g. stepWidth 10, end 8 and a drag 27 px right: trunc(2.7) = 2 moves the end to 10.
            // A drag under 10 px either way leaves the end where it is.
            const auto moved = (double) dragStep + std::trunc (d / (double) geometry.stepWidth);
            // The end stays past start and at most n, so the loop keeps at least one step.
            changed.end = (int) juce::jlimit ((double) curve.start + 1.0, (double) n, moved);
            setMouseCursor (juce::MouseCursor::NormalCursor);
            // Shows the last looped step and the new end.
            markerStep = changed.end - 1;
            markerInterval = changed.end;
            break;
        }

        case DragMode::None:
        default:
            return;
    }

    const bool didChange = publish (*cycle, changed);

    // Whoever was told of the gesture begin may have deleted the modifier.
    cycle = getCycle();

    if (cycle == nullptr)
        return;

    // Markers go out even when nothing changed, so they follow the mouse.
    cycle->notifyCycleMarkers (markerStep, markerInterval);

    if (didChange)
    {
        // The touched and value-changing notices go out only for a real change.
        cycle->notifyTouched();
        cycle->notifyValueChanging (laneFlags);
    }

    repaint();
}

void ArbitralDrawModulator::ModComp::mouseUp (const juce::MouseEvent&)
{
    // Only a drag this canvas started ends here; a menu click or an ignored press has nothing
    // open.
    if (dragMode != DragMode::None)
        endGesture();
}

void ArbitralDrawModulator::ModComp::mouseMove (const juce::MouseEvent& e)
{
    auto* cycle = getCycle();

    if (cycle == nullptr)
        return;

    // The pencil shows over the drawing area and the arrow over the marker strip.
    setMouseCursor (e.position.y >= (float) markerZoneHeight ? pencilCursor
                                                             : juce::MouseCursor (juce::MouseCursor::NormalCursor));

    const int step = getGeometry().stepAt (e.position.x);

    // Repaints only when the hovered step changes, which moves the value label.
    if (step != hoveredStep)
    {
        hoveredStep = step;
        repaint();
    }

    // Hovering only shows: no value changes, so no rebuild and no modified mark.
    showMarkersFor (*cycle, hoveredStep);
}

void ArbitralDrawModulator::ModComp::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Only the label and the cursor reset; no marker notice is sent on exit.
    if (hoveredStep != -1)
    {
        hoveredStep = -1;
        repaint();
    }
}

//==============================================================================
void ArbitralDrawModulator::ModComp::showClearMenu (int step)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Clear");
    menu.addItem (2, "Clear All");

    // A canvas deleted while the menu is open is never called, because the callback checks the
    // SafePointer first.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (*this),
                        [safeThis = juce::Component::SafePointer<ModComp> (this), step] (int result)
                        {
                            if (safeThis == nullptr)
                                return;

                            if (result == 1)
                                safeThis->clear (step);
                            else if (result == 2)
                                safeThis->clear (-1);
                        });
}

void ArbitralDrawModulator::ModComp::clear (int step)
{
    auto* cycle = getCycle();

    // The menu ran asynchronously: the curve may have changed since the press.
    if (cycle == nullptr || dragMode != DragMode::None)
        return;

    auto changed = cycle->getCurve (curveType);

    // A step from before an undo that shortened the curve is dropped.
    if (step >= (int) changed.values.size())
        return;

    if (step >= 0)
        changed.values[(size_t) step] = 0.0;
    else
        std::fill (changed.values.begin(), changed.values.end(), 0.0);

    // A command that changes nothing makes no undo step.
    if (changed == cycle->getCurve (curveType))
        return;

    // A local gesture, apart from the drag gesture, makes this command its own undo step.
    ModifierGesture oneStep;
    oneStep.begin (*cycle, laneFlags);

    // Opening the gesture may have deleted the modifier, so the pointer is fetched again.
    if (auto* live = getCycle())
    {
        live->setCurve (curveType, changed);
        // Values are rebuilt now, since no mouse-up follows a menu command.
        live->updateValues();
    }

    oneStep.end();
    repaint();
}

//==============================================================================
void ArbitralDrawModulator::ModComp::paint (juce::Graphics& g)
{
    using namespace juce;

    // The canvas is opaque, so every pixel is filled on each paint.
    g.fillAll (Colours::black);

    auto* cycle = getCycle();

    if (cycle == nullptr)
        return;

    const auto curve = cycle->getCurve (curveType);
    const int n = (int) curve.values.size();
    const Geometry geometry (getWidth(), getHeight(), n);
    const float w = geometry.stepWidth;
    const float c = (float) geometry.centre;
    const float h = geometry.half;
    const float totalWidth = w * (float) n;
    const float endX = w * (float) curve.end;

    g.setColour (stripColour);
    g.fillRect (Rectangle<float> (0.0f, 0.0f, totalWidth, (float) geometry.strip));
    g.setColour (areaColour);
    g.fillRect (Rectangle<float> (0.0f, c - h, totalWidth, 2.0f * h));

    // Only the steps inside the area being painted; a long curve has thousands.
    const auto clip = g.getClipBounds().toFloat();
    // One extra pixel on each side catches the grid line at a step's left edge; e.g. w 10 and a
    // clip of 35 to 65 paint steps 3 to 7.
    const int firstStep = w > 0.0f ? jlimit (0, n, (int) std::floor ((clip.getX() - 1.0f) / w)) : 0;
    const int lastStep = w > 0.0f ? jlimit (0, n, (int) std::ceil ((clip.getRight() + 1.0f) / w) + 1) : n;

    RectangleList<float> grid, looped, unlooped;
    // Bars leave a pixel on each side; steps narrower than 2 px get no bar.
    const float barWidth = jmax (w - 2.0f, 0.0f);

    // Steps narrower than a pixel put a grid line in every pixel column: one rectangle does.
    const bool denseGrid = w < 1.0f;

    if (denseGrid)
        grid.addWithoutMerging ({ 0.0f, c - h, totalWidth, 2.0f * h });

    for (int i = firstStep; i < lastStep; ++i)
    {
        const float x = (float) i * w;

        if (! denseGrid)
            grid.addWithoutMerging ({ x, c - h, 1.0f, 2.0f * h });

        if (barWidth <= 0.0f)
            continue;

        const float v = (float) curve.values[(size_t) i];
        // Bars grow from the centre line, up for positive values and down for negative; e.g. c 56,
        // h 44 and v 0.5 give top 34 and height 22.
        const float top = jmin (c, c - h * v);
        const float height = std::abs (h * v);

        if (height > 0.0f)
            (i < curve.end ? looped : unlooped).addWithoutMerging ({ x + 1.0f, top, barWidth, height });
    }

    // Each colour is filled in one call over its rectangle list.
    g.setColour (gridColour);
    g.fillRectList (grid);
    g.setColour (loopedBarColour);
    g.fillRectList (looped);
    g.setColour (unloopedBarColour);
    g.fillRectList (unlooped);

    // One-pixel lines cover the pixel right of and below their coordinate, so they stay sharp.
    g.setColour (Colours::white);
    g.fillRect (Rectangle<float> (0.0f, c, (float) getWidth(), 1.0f));

    g.setColour (dimColour);
    // Dims the drawing area past the loop end; jmax keeps the rectangle from having a negative
    // width.
    g.fillRect (Rectangle<float>::leftTopRightBottom (endX, c - h, jmax (endX, totalWidth), c + h));

    Path marker;
    // The triangle hangs left of the end line in the top 10 px, near the area mouseDown tests for
    // a grab.
    marker.addTriangle (endX - 10.0f, 0.0f, endX, 0.0f, endX, 10.0f);
    g.setColour (Colours::white);
    g.fillPath (marker);
    g.fillRect (Rectangle<float> (endX, c - h, 1.0f, 2.0f * h));

    if (hoveredStep >= 0 && hoveredStep < n)
    {
        const double value = curve.values[(size_t) hoveredStep];
        // Truncated toward zero: 0.499 shows 49% and -0.499 shows -49%.
        const auto text = String ((int) std::trunc (value * 100.0)) + "%";
        const float left = ((float) hoveredStep + 0.5f) * w - 20.0f;
        // The label sits 10 px below the centre for non-negative values and 10 px above for
        // negative ones, opposite the bar.
        const float top = value >= 0.0 ? c + 10.0f - 7.5f : c - 10.0f - 7.5f;

        g.setFont (Font (10.0f));
        g.drawText (text, Rectangle<float> (left, top, 40.0f, 15.0f), Justification::centred, false);
    }
}

//==============================================================================
ModulatorComponent* ArbitralDrawModulator::createEditor()
{
    return new ArbitralDrawModulatorEditor (this);
}

ArbitralDrawModulator::ArbitralDrawModulatorEditor::ArbitralDrawModulatorEditor (ArbitralDrawModulator* m)
    : ModulatorComponent (m, "Intensity")
{
    getIntensityKnob().setVisible (false);

    const char* titles[] = { "Velocity", "Timing", "Duration" };
    const CurveType types[] = { CurveType::velocity, CurveType::timing, CurveType::duration };
    const int flags[] = { ModulatorKind::Velocity, ModulatorKind::Timing, 4 };

    for (int section = 0; section < 3; ++section)
    {
        auto& header = headers[(size_t) section];
        header.setButtonText (titles[section]);
        header.setTooltip ("Click to switch expand/shrink");
        header.setLookAndFeel (&headerLookAndFeel);
        header.onClick = [this, section]
        {
            // A second click on the expanded header returns to three equal sections.
            expandedSection = expandedSection == section ? -1 : section;
            resized();
        };
        addAndMakeVisible (header);

        canvases[(size_t) section] = std::make_unique<ModComp> (*this, types[section], flags[section]);
        addAndMakeVisible (*canvases[(size_t) section]);
    }

    setSize (designedWidth, designedHeight);
}

ArbitralDrawModulator::ArbitralDrawModulatorEditor::~ArbitralDrawModulatorEditor()
{
    // A stroke still held ends while the whole editor is there.
    for (auto& canvas : canvases)
        canvas->endGesture();

    for (auto& header : headers)
        header.setLookAndFeel (nullptr);
}

void ArbitralDrawModulator::ArbitralDrawModulatorEditor::refreshControls()
{
    // Repainting is enough, since canvases read the curve from the modifier when they paint.
    for (auto& canvas : canvases)
        canvas->repaint();
}

void ArbitralDrawModulator::ArbitralDrawModulatorEditor::resized()
{
    auto area = getContentArea();
    const int H = area.getHeight();

    for (int section = 0; section < 3; ++section)
    {
        double height = (double) headerHeight;

        // E.g. H 300 with nothing expanded gives 100 each; with one section expanded it gets 300 -
        // 44 = 256 and the others only their 22 px header.
        if (expandedSection < 0)
            height = (double) H / 3.0;
        else if (expandedSection == section)
            height = (double) (H - 2 * headerHeight);

        // jmax guards against a content area shorter than two headers.
        auto sectionArea = takeRow (area, juce::jmax (0, (int) height));
        headers[(size_t) section].setBounds (takeRow (sectionArea, headerHeight));
        // The gap comes off the bottom only as far as the section has height.
        sectionArea.removeFromBottom (juce::jmin (sectionArea.getHeight(), sectionGap));
        canvases[(size_t) section]->setBounds (sectionArea);
    }
}
