/*
 * Stores the cells of a step grid as a map of steps, each holding a map of cells by note number,
 * and keeps one counter per note of how many steps list that note. list, unlist, erase and
 * eraseStepsFrom change those counters through countListed, which keeps usedNotes in step with
 * them. obtain creates a cell without listing it, so playing a new cell needs obtain followed by
 * list.
 */
#include "core/model/NoteGrid.h"

#include <iterator>

NoteEvent* NoteGrid::find (int step, int note) noexcept
{
    const auto s = steps.find (step);

    if (s == steps.end())
        return nullptr;

    const auto cell = s->second.cells.find (note);
    return cell != s->second.cells.end() ? &cell->second : nullptr;
}

const NoteEvent* NoteGrid::find (int step, int note) const noexcept
{
    // Reuses the non-const lookup by casting away const; that lookup only reads, and the result
    // goes back out as const.
    return const_cast<NoteGrid*> (this)->find (step, note);
}

NoteEvent& NoteGrid::obtain (int step, int note)
{
    // operator[] creates the step and a default cell when absent; std::map nodes stay put, so the
    // reference stays valid until that cell itself is erased.
    return steps[step].cells[note];
}

void NoteGrid::erase (int step, int note)
{
    const auto s = steps.find (step);

    if (s == steps.end())
        return;

    // Unlisting before the cell goes lowers the note's counter; without it usedNotes would keep a
    // note that no step plays.
    unlist (step, note);
    s->second.cells.erase (note);

    // Keeps the rule that no stored step is empty.
    if (s->second.cells.empty())
        steps.erase (s);
}

void NoteGrid::eraseStepsFrom (int firstStep)
{
    const auto first = steps.lower_bound (firstStep);

    // Each listed note of each dropped step lowers its counter once, before the steps are gone.
    for (auto s = first; s != steps.end(); ++s)
        for (int note : s->second.listed)
            countListed (note, -1);

    steps.erase (first, steps.end());
}

void NoteGrid::clear()
{
    steps.clear();
    usedNotes.clear();
    // Zeroing every counter matches the now empty usedNotes.
    stepsListing.fill (0);
}

void NoteGrid::dropEmptySteps()
{
    for (auto s = steps.begin(); s != steps.end();)
        s = s->second.cells.empty() ? steps.erase (s) : std::next (s);
}

const NoteNumberSet& NoteGrid::getListed (int step) const noexcept
{
    // A function-local static gives a lasting empty set to return by reference for a step that is
    // not stored.
    static const NoteNumberSet none;
    const auto s = steps.find (step);
    return s != steps.end() ? s->second.listed : none;
}

void NoteGrid::list (int step, int note)
{
    const auto s = steps.find (step);

    // A step that is not stored lists nothing, and the contains check raises a counter only once
    // per step: listing note 60 twice in step 4 leaves its counter at 1.
    if (s != steps.end() && ! s->second.listed.contains (note) && s->second.listed.insert (note))
        countListed (note, 1);
}

void NoteGrid::unlist (int step, int note)
{
    const auto s = steps.find (step);

    if (s != steps.end() && s->second.listed.contains (note))
    {
        s->second.listed.erase (note);
        countListed (note, -1);
    }
}

size_t NoteGrid::getNumStoredCells() const noexcept
{
    size_t count = 0;

    for (auto& [index, step] : steps)
        count += step.cells.size();

    return count;
}

void NoteGrid::countListed (int note, int change) noexcept
{
    // Indexes the 128 counters by note number, so note must lie in 0 to 127.
    auto& count = stepsListing[(size_t) note];
    count += change;

    // Note 60 listed in steps 2 and 5 has a counter of 2; unlisting it from step 2 leaves 1, so it
    // stays used, and unlisting it from step 5 too brings 0 and removes it.
    if (count > 0)
        usedNotes.insert (note);
    else
        usedNotes.erase (note);
}
