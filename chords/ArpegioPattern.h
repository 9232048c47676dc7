#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The arpeggio grid: which rows sound in each time slot.
class ArpegioPattern
{
public:
    static constexpr int numSlots = 16;
    static constexpr int numRows = 16;
    static constexpr int cellOn = 127;

    ArpegioPattern() = default;
    ArpegioPattern (const ArpegioPattern&) = default;
    ArpegioPattern& operator= (const ArpegioPattern&) = default;
    virtual ~ArpegioPattern() = default;

    // Turns the row on in every slot t with (t - offset) mod period == 0 and off elsewhere.
    void applyPeriodicRow (int row, int period, int offset);

    // Every cell off; the length stays.
    void clear();

    std::array<std::array<int, numRows>, numSlots> cells {};   // cells[slot][row], row 0 lowest; 0 off
    int length = numSlots;                                      // slots in use, 1..16

private:
    JUCE_LEAK_DETECTOR (ArpegioPattern)
};
