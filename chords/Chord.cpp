#include "chords/Chord.h"

#include "ui/NoteNames.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace
{
    constexpr int highestNote = 127;
    constexpr int fifth = 7;
    constexpr std::array<int, BasicChord::numTensions> tensionIntervals { 13, 15, 18, 20 };

    // Whole octaves the ascending list reaches over, plus one.
    int spanInOctaves (const std::vector<int>& ascending)
    {
        return (ascending.back() - ascending.front()) / 12 + 1;
    }
}

std::vector<int> BasicChord::getNotes() const
{
    std::set<int> set (intervals.begin(), intervals.end());

    // The altered fifth goes in whether or not the type had a fifth.
    if (fifthAlteration != 0)
    {
        set.erase (fifth);
        set.insert (fifth + fifthAlteration);
    }

    for (size_t i = 0; i < tensions.size(); ++i)
        if (tensions[i])
            set.insert (tensionIntervals[i]);

    if (closedForm)
    {
        std::set<int> folded;
        for (int interval : set)
            folded.insert (((interval % 12) + 12) % 12);
        set = std::move (folded);
    }

    std::vector<int> notes;
    notes.reserve (set.size());
    for (int interval : set)
        notes.push_back (rootNote + interval);

    if (notes.empty())
        return notes;

    int count = inversion;

    if (centreNote >= 0)
    {
        // Each step moves the mean by 12 x span / n: take the step count that brings it nearest
        // to the centre, halves away from zero (std::round, not round-half-to-even).
        const auto n = (double) notes.size();
        const auto sum = (double) std::accumulate (notes.begin(), notes.end(), 0);
        count = (int) std::round ((centreNote * n - sum) / (12.0 * spanInOctaves (notes)));
    }

    invertNotes (count, notes);
    std::sort (notes.begin(), notes.end());
    return notes;
}

void BasicChord::invertNotes (int count, std::vector<int>& notes)
{
    if (notes.empty())
        return;

    const int n = (int) notes.size();
    const int shift = 12 * spanInOctaves (notes);

    // Counted without taking the absolute value, which INT_MIN has not; the range stop ends the
    // loop after a few passes whatever the count.
    for (int i = 0; i < count; ++i)
    {
        auto& note = notes[(size_t) (i % n)];

        if (note > highestNote - shift)
            return;

        note += shift;
    }

    for (int i = 0; i > count; --i)
    {
        auto& note = notes[(size_t) (n - 1 - (-i % n))];

        if (note < shift)
            return;

        note -= shift;
    }
}

int BasicChord::rootNoteOf (const juce::String& name)
{
    return parseNoteName (name + "3");
}

void BasicChord::setRoot (const juce::String& name)
{
    rootName = name;
    rootNote = rootNoteOf (name);
}

std::vector<int> sortedDistinctNotes (const Chord& chord)
{
    auto notes = chord.getNotes();
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}
