#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// The note lengths of the generator: slot i holds the length in steps of the note starting at
// time slot i; 0 means no note starts there.
class DurationPattern
{
public:
    static constexpr int numSlots = 16;

    DurationPattern() = default;
    DurationPattern (const DurationPattern&) = default;
    DurationPattern& operator= (const DurationPattern&) = default;
    virtual ~DurationPattern() = default;

    // Clears the slots, then lays the lengths end to end from slot 0, cycling through the list,
    // until the next note would start at slot 16 or later. Stops early at a length below 1,
    // which could never advance.
    void fillFromLengths (const std::vector<double>& lengths);

    std::array<double, numSlots> slots {};

private:
    JUCE_LEAK_DETECTOR (DurationPattern)
};
