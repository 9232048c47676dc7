/*
 * Paints the pattern's slots as a read-only row of bars, each slot's absolute value times one
 * numSlots-th of the width; zero slots are skipped, and no input is handled.
 */
#include "chords/generator/DurationPatternView.h"

#include "chords/DurationPattern.h"
#include "chords/generator/GeneratorColours.h"

DurationPatternView::DurationPatternView (DurationPattern& p) : pattern (p)
{
    setOpaque (true);
}

void DurationPatternView::paint (juce::Graphics& g)
{
    g.fillAll (GeneratorColours::background);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const float unit = width / DurationPattern::numSlots;
    float x = 0.0f;

    g.setColour (GeneratorColours::on);

    // Empty slots draw nothing and take no room: each bar starts where the one before ended.
    for (double value : pattern.slots)
    {
        if (value == 0.0)
            continue;

        // Clamped to the width left, so bars past the right edge shrink to nothing. For example,
        // with 10-pixel units a value of 1.5 or -1.5 is 15 pixels wide.
        const float a = juce::jmin ((float) std::abs (value) * unit, juce::jmax (0.0f, width - x));
        g.fillRect (x + 0.5f, 0.5f, juce::jmax (0.0f, a - 1.0f), juce::jmax (0.0f, height - 1.0f));
        x += a;
    }
}
