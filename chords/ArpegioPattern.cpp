/*
 * Edits the arpeggio grid in place: one row on a fixed period, or every cell off.
 */
#include "chords/ArpegioPattern.h"

void ArpegioPattern::applyPeriodicRow (int row, int period, int offset)
{
    if (! juce::isPositiveAndBelow (row, numRows) || period < 1)
    {
        jassertfalse;
        return;
    }

    for (int t = 0; t < numSlots; ++t)
    {
        // Kept non-negative: t 1, offset 3, period 4 gives 2.
        const int phase = ((t - offset) % period + period) % period;
        cells[(size_t) t][(size_t) row] = phase == 0 ? cellOn : 0;
    }
}

void ArpegioPattern::clear()
{
    for (auto& slot : cells)
        slot.fill (0);
}
