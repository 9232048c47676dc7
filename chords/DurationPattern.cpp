/*
 * Lays a cycle of note lengths into the duration slots.
 */
#include "chords/DurationPattern.h"

void DurationPattern::fillFromLengths (const std::vector<double>& lengths)
{
    slots.fill (0.0);

    if (lengths.empty())
        return;

    for (size_t slot = 0, i = 0; slot < (size_t) numSlots; ++i)
    {
        const double length = lengths[i % lengths.size()];

        if (! (length >= 1.0))   // also refuses NaN
        {
            jassertfalse;
            return;
        }

        slots[slot] = length;
        // The advance truncates and is capped at 16: lengths 3, 5 fill slots 0, 3, 8 and 11.
        slot += (size_t) juce::jmin (length, (double) numSlots);
    }
}
