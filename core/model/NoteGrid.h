#pragma once

#include "core/model/NoteEvent.h"
#include "modifiers/NoteNumberSet.h"

#include <array>
#include <cstddef>
#include <map>

// The cells of a track's step grid, 128 a step. Only the cells that hold something (a note, or a
// selection flag left on a removed one) are stored, within the steps that hold them: a step
// without any costs nothing, so a grid costs what its notes cost, however long it is. The
// number of steps is the track's; the grid only stores what lies inside it.
//
// Each stored step also lists the notes of it that play (present, inside the track's note
// range), and the grid keeps the notes listed in any step. A stored cell stays where it is in
// memory while other cells come and go, until it is erased itself.
class NoteGrid
{
public:
    using Cells = std::map<int, NoteEvent>;   // by note number, ascending

    class Step
    {
    public:
        Cells cells;

        const NoteNumberSet& getListed() const noexcept { return listed; }

    private:
        friend class NoteGrid;
        NoteNumberSet listed;
    };

    using Steps = std::map<int, Step>;        // by step index, ascending; never an empty step

    NoteEvent* find (int step, int note) noexcept;
    const NoteEvent* find (int step, int note) const noexcept;

    // The stored cell, made empty when there is none.
    NoteEvent& obtain (int step, int note);

    // Drops a stored cell, unlisting it first, and its step when it stores nothing else.
    void erase (int step, int note);

    // Every step from firstStep on goes, with its cells.
    void eraseStepsFrom (int firstStep);

    void clear();

    // The stored steps and their cells, in step order. A caller may change the cells in place
    // and drop cells that are not listed, but must leave no step without cells (dropEmptySteps
    // tidies up after it).
    const Steps& getSteps() const noexcept { return steps; }
    Steps& getSteps() noexcept { return steps; }
    void dropEmptySteps();

    // The notes of the step that play; an empty set for a step that stores nothing.
    const NoteNumberSet& getListed (int step) const noexcept;

    // The cell (which must be stored) plays, or no longer does.
    void list (int step, int note);
    void unlist (int step, int note);

    // The notes listed in any step.
    const NoteNumberSet& getUsedNotes() const noexcept { return usedNotes; }

    size_t getNumStoredCells() const noexcept;

private:
    void countListed (int note, int change) noexcept;

    Steps steps;
    NoteNumberSet usedNotes;
    std::array<int, 128> stepsListing {};
};
