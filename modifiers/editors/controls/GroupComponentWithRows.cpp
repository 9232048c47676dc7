/*
 * Divides the height between a 20 px title band and a 10 px bottom margin into equal rows, one per
 * child in child order, each inset 10 px at the sides.
 */
#include "modifiers/editors/controls/GroupComponentWithRows.h"

#include <cmath>

void GroupComponentWithRows::resized()
{
    const int count = getNumChildComponents();

    if (count == 0)
        return;

    const int W = getWidth(), H = getHeight();
    const int titleBand = juce::jmin (H, 20);
    const int bottomMargin = juce::jmin (H - titleBand, 10);
    double available = (double) (H - titleBand - bottomMargin);
    const int rowWidth = juce::jmax (W - 20, 0);
    // With 100 px and 4 children the pitch is (100 - 3) / 4 = 24.25, and the row tops round to 21,
    // 45, 69 and 94.
    const double pitch = (available - (double) (count - 1)) / (double) count;

    // Rounded to the nearest integer, halves to even.
    auto round = [] (double v) { return (int) std::nearbyint (v); };

    double top = (double) titleBand;

    for (int i = 0; i < count; ++i)
    {
        const double share = juce::jmin (available, pitch);
        getChildComponent (i)->setBounds (10, round (top) + 1, rowWidth, juce::jmax (round (share) - 2, 0));
        available -= share;
        top += share;
    }
}
