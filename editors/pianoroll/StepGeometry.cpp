/*
 * Maps steps to pixel columns and back through the document's beat conversion, shifted by how much
 * narrower the keyboard strip is than its full width.
 */
#include "editors/pianoroll/StepGeometry.h"

#include "core/TrevantDocument.h"

#include <cmath>

namespace
{
constexpr float fullKeyboardWidth = 20.0f;
}

// stepsPerBeat is kept at least 1 and numSteps at least 0. With zoom 10 and 4 steps per beat, a
// step is 10 px wide.
StepGeometry::StepGeometry (const TrevantDocument& doc, int perBeat, int steps, float keyboardWidth)
    : document (doc),
      stepsPerBeat (juce::jmax (1, perBeat)),
      numSteps (juce::jmax (0, steps)),
      stepWidth (doc.zoom * 4.0f / (float) stepsPerBeat),
      scroll (doc.horizontalScroll),
      keyboardShift (keyboardWidth - fullKeyboardWidth)
{
}

float StepGeometry::stepToX (double step) const noexcept
{
    const float x = document.convertPosition ((float) (step / stepsPerBeat), false);
    // A 12 px strip gives a shift of -8, so every step lands 8 px further left. xToStep removes
    // the shift before converting back.
    return keyboardShift == 0.0f ? x : x + keyboardShift;
}

double StepGeometry::xToStep (float x) const noexcept
{
    const float beat = document.convertPosition (keyboardShift == 0.0f ? x : x - keyboardShift, true);
    return (double) beat * stepsPerBeat;
}

bool StepGeometry::getVisibleSteps (int clipX, int clipWidth, int& first, int& last) const noexcept
{
    if (! hasSteps())
        return false;

    const auto clampStep = [this] (double s)
    {
        return std::isfinite (s) ? (int) juce::jlimit (0.0, (double) (numSteps - 1), s) : 0;
    };

    // Example: with step width 10, scroll 0 and a clip from 100 to 300, the steps are 5 to 30
    // before clamping.
    first = clampStep (std::floor (((double) clipX - 50.0 + scroll) / stepWidth));
    last = clampStep (std::ceil (((double) clipX + clipWidth + scroll) / stepWidth));
    return true;
}
