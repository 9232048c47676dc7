/*
 * Draws the ruler over the track rows and turns clicks on it into seeks. Drawing and snapping
 * measure beats from the top piano roll's left edge, found through the main component, so the
 * ruler's marks and the rolls' grid line up; without that roll the 1 px inset is assumed. paint
 * fills beat stripes for the coarsest selected subdivision, draws ticks for every subdivision,
 * then the numbers from getBeatLabels. mouseDown snaps through snapToGrid and asks the document to
 * seek, shifted by the pattern instance's start outside pattern mode. A timer repaints where the
 * cursor trail passed.
 */
#include "editors/CommonRulerView.h"

#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/CursorTrail.h"
#include "editors/pianoroll/RollColours.h"
#include "editors/pianoroll/StepGeometry.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <cmath>
#include <set>

namespace
{
// The rows place their rolls 1 px right of the header column, where the ruler starts.
constexpr int defaultRollOffset = 1;
// Steps per beat assumed when no track of the current pattern is selected.
constexpr int defaultSubdivision = 4;
// Space kept clear between two beat numbers, so that each reads as one.
constexpr float labelGap = 8.0f;
// Vertical placement of every number's box, in pixels from the ruler's top.
constexpr int labelTop = 2;
constexpr int labelHeight = 10;
}

CommonRulerView::CommonRulerView (TrevantDocument& doc)
    : document (doc)
{
    setOpaque (true);
    // The timer drives timerCallback's cursor repaints; the destructor stops it before the view
    // goes.
    startTimer (timerIntervalMs);
}

CommonRulerView::~CommonRulerView()
{
    stopTimer();
}

//==============================================================================
std::vector<int> CommonRulerView::getSubdivisions() const
{
    // The set drops repeated subdivisions and keeps them ascending, so front() has the fewest
    // steps per beat; jmax turns a zero or negative subdivision into 1, so later divisions and
    // modulos never see 0.
    std::set<int> subdivisions;

    if (auto pattern = document.getCurrentPattern())
        for (const auto& track : pattern->getTracks())
            if (track->isSelected())
                subdivisions.insert (juce::jmax (1, track->getSubdiv()));

    if (subdivisions.empty())
        return { defaultSubdivision };

    return { subdivisions.begin(), subdivisions.end() };
}

PianoRoll* CommonRulerView::findTopPianoRoll() const
{
    auto* main = findParentComponentOfClass<TrevantMainComponent>();

    // Without a viewed component in the main viewport there are no track rows to align with.
    if (main == nullptr || main->getViewport().getViewedComponent() == nullptr)
        return nullptr;

    if (auto* panel = main->getPatternView().getTrackPanel (0))
        return &panel->getPianoRoll();

    return nullptr;
}

int CommonRulerView::getRollOffset() const
{
    // The roll's origin, expressed in this ruler's coordinates, is how far right of the ruler's
    // edge the roll's beat 0 lies.
    if (auto* roll = findTopPianoRoll())
        return getLocalPoint (roll, juce::Point<int>()).x;

    return defaultRollOffset;
}

double CommonRulerView::snapToGrid (float x) const
{
    // Pixels to beats, measured from the roll's start rather than the ruler's edge.
    const double beat = document.convertPosition (x - (float) getRollOffset(), true);

    if (! std::isfinite (beat))
        return 0.0;

    // Starts far above any real error, so the first subdivision always takes the lead.
    double bestError = 10000000.0;
    double target = beat;

    for (int s : getSubdivisions())
    {
        // The error is counted in steps of each subdivision. Example: beat 1.3 with {3, 4}: 3.9
        // steps is 0.1 from 4, giving 4/3 ≈ 1.333; 5.2 steps is 0.2 from 5, so 3 wins. The strict
        // comparison keeps the earlier, smaller subdivision on a tie.
        const double inSteps = beat * s;
        const double nearest = (double) std::llround (inSteps);
        const double error = std::abs (inSteps - nearest);

        if (error < bestError)
        {
            bestError = error;
            target = nearest / s;
        }
    }

    return target;
}

//==============================================================================
void CommonRulerView::paint (juce::Graphics& g)
{
    g.fillAll (RollColours::background);

    auto pattern = document.getCurrentPattern();

    if (pattern == nullptr || pattern->getNumBeats() <= 0)
        return;

    const int beats = pattern->getNumBeats();
    const int height = getHeight();
    const int offset = getRollOffset();
    const auto clip = g.getClipBounds();
    const auto subdivisions = getSubdivisions();

    {
        // Stripes follow the subdivision with the fewest steps; each run of steps up to the next
        // beat boundary gets one rectangle when beatColour calls it light.
        const int smallest = subdivisions.front();
        const StepGeometry stripes (document, smallest, beats * smallest);
        int first = 0, last = -1;

        if (stripes.getVisibleSteps (clip.getX() - offset, clip.getWidth(), first, last))
        {
            g.setColour (RollColours::lightBeat);

            for (int i = first; i <= last;)
            {
                // End of the current beat, cut to the visible range: with 4 steps per beat, a run
                // from step 5 ends at step 8.
                const int end = juce::jmin ((i / smallest + 1) * smallest, last + 1);

                if (RollColours::beatColour (i, smallest) == RollColours::lightBeat)
                {
                    const float x = stripes.stepToX (i) + (float) offset;
                    g.fillRect (x, 0.0f, stripes.stepToX (end) + (float) offset - x, (float) height);
                }

                i = end;
            }
        }
    }

    g.setColour (juce::Colours::white);

    for (int s : subdivisions)
    {
        const StepGeometry ticks (document, s, beats * s);
        int first = 0, last = -1;

        if (! ticks.getVisibleSteps (clip.getX() - offset, clip.getWidth(), first, last))
            continue;

        for (int i = first; i <= last; ++i)
        {
            // Ticks on a beat are 6 px tall, the others 3 px, all rising from the bottom edge.
            const bool isBeat = i % s == 0;
            const int x = ticks.gridLineX (i) + offset;
            g.drawVerticalLine (x, (float) (height - (isBeat ? 6 : 3)), (float) height);
        }
    }

    // The numbers once, over the ticks of every subdivision.
    for (const auto& label : getBeatLabels (g.getCurrentFont(), clip.getX(), clip.getRight()))
        g.drawText (label.text, label.box, juce::Justification::centred, false);
}

std::vector<CommonRulerView::BeatLabel> CommonRulerView::getBeatLabels (const juce::Font& font, int left, int right) const
{
    std::vector<BeatLabel> labels;
    auto pattern = document.getCurrentPattern();
    const float beatWidth = document.zoom * 4.0f;

    if (pattern == nullptr || pattern->getNumBeats() <= 0 || ! (beatWidth > 0.0f))
        return labels;

    const int beats = pattern->getNumBeats();
    const int offset = getRollOffset();

    // The widest number has the most digits; zeros stand for the widest digits.
    const auto digits = juce::String (beats).length();
    const float widest = juce::jmax (font.getStringWidthFloat (juce::String (beats)),
                                     font.getStringWidthFloat (juce::String::repeatedString ("0", digits)));

    // The stride doubles until its width holds the widest number plus the gap, or covers the whole
    // pattern. Example: beats 10 px apart and a 14 px number need 22 px; strides 1 and 2 give 10
    // and 20, so every 4th beat is numbered.
    int every = 1;
    while ((float) every * beatWidth < widest + labelGap && every < beats)
        every *= 2;

    // Beats whose numbers reach into the span from just outside it count too, so that a repaint
    // of part of the ruler draws every number it crosses whole.
    const auto beatAt = [this, offset] (float x) { return (double) document.convertPosition (x - (float) offset, true); };
    const double from = std::floor (beatAt ((float) left - widest));
    const double to = std::ceil (beatAt ((float) right + widest));

    if (! std::isfinite (from) || ! std::isfinite (to))
        return labels;

    // Clamped into the pattern's beats, then rounded up to a multiple of the stride, so the same
    // beats are numbered whatever span is repainted.
    int first = (int) juce::jlimit (0.0, (double) (beats - 1), from);
    const int last = (int) juce::jlimit (0.0, (double) (beats - 1), to);
    first = (first + every - 1) / every * every;

    for (int beat = first; beat <= last; beat += every)
    {
        // Numbers on screen count from 1; BeatLabel::beat keeps the 0-based index.
        const auto text = juce::String (beat + 1);
        // The box is two pixels wider than the digits.
        const int width = (int) std::ceil (font.getStringWidthFloat (text)) + 2;
        const float centre = document.convertPosition ((float) beat, false) + (float) offset;
        const juce::Rectangle<int> box (juce::roundToInt (centre - (float) width / 2.0f), labelTop, width, labelHeight);

        // Only boxes that reach into [left, right) are returned.
        if (box.getRight() > left && box.getX() < right)
            labels.push_back ({ beat, text, box });
    }

    return labels;
}

void CommonRulerView::mouseDown (const juce::MouseEvent& e)
{
    auto pattern = document.getCurrentPattern();

    if (pattern == nullptr || pattern->getNumBeats() <= 0)
        return;

    const double target = snapToGrid (e.position.x);

    // In pattern mode the snapped beat is the seek target as it is; otherwise it is shifted by the
    // start of the instance findInstanceOfPattern returns, and nothing happens when there is none.
    if (document.patternMode.load())
    {
        document.requestSeek (target);
        return;
    }

    if (const auto* instance = document.findInstanceOfPattern (pattern->getUuid()))
        document.requestSeek (target + instance->start);
}

void CommonRulerView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel gestures over the ruler go to the top roll, so they act as they would over it.
    if (auto* roll = findTopPianoRoll())
        roll->handleWheel (e, wheel, false);
}

void CommonRulerView::timerCallback()
{
    CursorTrail::repaintCrossedArea (document, *this, getRollOffset());
}
