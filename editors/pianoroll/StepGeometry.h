#pragma once

#include <juce_core/juce_core.h>

class TrevantDocument;

// Where the steps of a track lie across the pattern editor. Every row, its lanes and the ruler
// share the document's zoom and horizontal scroll and map through the document's one beat/x
// conversion, so a step's edge falls on the same pixel column in all of them.
class StepGeometry
{
public:
    // keyboardWidth: where beat 0 starts before scrolling, the width of the keyboard strip
    // (20 px, less only in a view narrower than that).
    StepGeometry (const TrevantDocument& document, int stepsPerBeat, int numSteps, float keyboardWidth = 20.0f);

    // Left edge of a step; fractional steps give points inside it.
    float stepToX (double step) const noexcept;
    // The step position under x, fractional.
    double xToStep (float x) const noexcept;

    float getStepWidth() const noexcept { return stepWidth; }
    int getNumSteps() const noexcept { return numSteps; }
    int getStepsPerBeat() const noexcept { return stepsPerBeat; }
    bool hasSteps() const noexcept { return numSteps > 0 && stepWidth > 0.0f; }

    // The steps meeting the clip span [clipX, clipX + clipWidth), with 50 px more on the left for
    // notes that start just before it, clamped to the grid. False when the grid has no steps.
    bool getVisibleSteps (int clipX, int clipWidth, int& first, int& last) const noexcept;

    // The pixel column of a grid line at a step's left edge.
    int gridLineX (int step) const noexcept { return (int) stepToX (step); }

private:
    const TrevantDocument& document;
    int stepsPerBeat = 1;
    int numSteps = 0;
    float stepWidth = 0.0f;
    float scroll = 0.0f;
    float keyboardShift = 0.0f;
};
