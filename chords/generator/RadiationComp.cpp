/*
 * Shows a weight array, held by reference, as bars and edits it with the mouse. barAt maps an x
 * position to a bar for both mouseDown and the double-click. mouseDown records the bar and its
 * starting value, mouseDrag sets the value relative to that start, and mouseUp ends the drag.
 */
#include "chords/generator/RadiationComp.h"

#include "chords/generator/GeneratorColours.h"

RadiationComp::RadiationComp (std::array<double, numBars>& w) : weights (w)
{
    setOpaque (true);
}

void RadiationComp::paint (juce::Graphics& g)
{
    g.fillAll (GeneratorColours::background);

    const auto height = (float) getHeight();
    const float barWidth = (float) getWidth() / numBars;

    for (int i = 0; i < numBars; ++i)
    {
        const float x = (float) i * barWidth;
        const auto w = (float) weights[(size_t) i];

        g.setColour (GeneratorColours::off);
        g.fillRect (x, 0.0f, barWidth, height);

        g.setColour (GeneratorColours::on.brighter (0.1f * (float) i));
        // The bar grows up from the bottom by height times the weight, and is at least one pixel
        // tall so a zero weight still shows as a line.
        g.fillRect (x + 0.5f, height - height * w, juce::jmax (0.0f, barWidth - 1.0f), juce::jmax (height * w, 1.0f));

        g.setColour (juce::Colours::white);
        g.drawText (juce::String (i), juce::Rectangle<float> ((float) (int) x, (float) (int) (0.7f * height), barWidth, 0.3f * height),
                    juce::Justification::centred, false);
    }
}

int RadiationComp::barAt (int x) const noexcept
{
    // Integer bar width; any x past the last whole bar clamps to the last bar, and a negative x
    // clamps to bar 0.
    const int barWidth = getWidth() / numBars;

    if (barWidth <= 0 || getHeight() <= 0)
        return -1;

    return juce::jlimit (0, numBars - 1, x / barWidth);
}

void RadiationComp::mouseDown (const juce::MouseEvent& e)
{
    draggedIndex = barAt (e.x);

    if (draggedIndex >= 0)
        dragStartValue = weights[(size_t) draggedIndex];
}

void RadiationComp::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedIndex < 0)
        return;

    // An upward drag raises the value, and the full height spans the whole range: a start of 0.2
    // dragged up by half the height gives 0.7. The result is clamped to 0..1.
    weights[(size_t) draggedIndex] = juce::jlimit (0.0, 1.0, dragStartValue - (double) e.getDistanceFromDragStartY() / getHeight());
    repaint();
}

void RadiationComp::mouseUp (const juce::MouseEvent&)
{
    draggedIndex = -1;
}

void RadiationComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int index = barAt (e.x);

    if (index < 0)
        return;

    weights[(size_t) index] = 0.0;
    repaint();
}
