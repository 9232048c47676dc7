#pragma once

#include <set>

// One sub-note of a track as the engine plays it, after the modifier chain.
// The time is the key of the schedule; the other fields may be patched in place (velocity and
// probability edits, sub-note changes) without moving the entry.
struct ScheduledNote
{
    double time = 0.0;                  // beats from the pattern start; may be < 0 or beyond the end
    int note = 0;
    mutable float velocity = 0.0f;      // 0..1, clamped
    mutable double length = 0.0;        // beats
    mutable float probability = 1.0f;   // as stored in the cell
    mutable bool isFirstSubstep = true; // only the first sub-note draws the probability
    mutable int noteSerial = 0;         // 0..4095, shared by the sub-notes of one note

    static constexpr int numSerials = 4096;
};

// Orders entries by time alone; also compares against a bare time for range searches.
struct ScheduledNoteTimeOrder
{
    using is_transparent = void;

    bool operator() (const ScheduledNote& a, const ScheduledNote& b) const noexcept { return a.time < b.time; }
    bool operator() (double a, const ScheduledNote& b) const noexcept { return a < b.time; }
    bool operator() (const ScheduledNote& a, double b) const noexcept { return a.time < b; }
};

// A track's schedule. Insertion places an entry after those of equal time, and entries keep
// their place in memory until they are erased or the set is destroyed.
using ScheduledNoteSet = std::multiset<ScheduledNote, ScheduledNoteTimeOrder>;
