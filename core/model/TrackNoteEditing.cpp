// The note operations of the editors: writing, removing, velocities, probabilities, sub-notes,
// the selection and the move, resize, copy, repeat, nudge, combine and mute gestures.
//
// Operations that write many notes write them all and rebuild the schedule once; the grid and
// the schedule end as they would after one rebuild per note.

#include "core/model/Track.h"

#include "core/engine/SpinLock.h"
#include "core/TrevantDocument.h"

#include <cmath>

namespace
{
// True only for a step in 0..numSteps-1 and a note in 0..numNotes-1; every single-cell operation
// checks it first.
bool isCell (int step, int note, int numSteps) noexcept
{
    return juce::isPositiveAndBelow (step, numSteps) && juce::isPositiveAndBelow (note, Track::numNotes);
}

// Remainder kept in 0..divisor-1 for negative values too: -1 with divisor 16 gives 15, and 17
// gives 1. The divisor must be positive.
int floorModulo (int value, int divisor) noexcept
{
    return ((value % divisor) + divisor) % divisor;
}
}

//==============================================================================
void Track::setNote (int step, int note, const NoteData& data, bool notify)
{
    // An out-of-grid write trips an assertion in debug builds and is otherwise ignored.
    if (! isCell (step, note, getNumSteps()))
    {
        jassertfalse;
        return;
    }

    writeCell (step, note, data);
    // The schedule is rebuilt at once; notify only decides whether the document is marked as
    // changed.
    updateSchedule (true);

    if (notify)
        markDocumentChanged();
}

// The document is marked, but the schedule is left as it was, so the note plays only after a later
// rebuild.
void Track::setNoteWithoutUpdate (int step, int note, const NoteData& data)
{
    if (! isCell (step, note, getNumSteps()))
    {
        jassertfalse;
        return;
    }

    writeCell (step, note, data);
    markDocumentChanged();
}

void Track::removeNote (int step, int note, bool notify)
{
    // When clearCell reports that nothing was removed, the call ends here, and an empty cell costs
    // no rebuild.
    if (! isCell (step, note, getNumSteps()) || ! clearCell (step, note))
        return;

    updateSchedule (true);

    if (notify)
        markDocumentChanged();
}

void Track::putChord (int step, const std::vector<int>& notes, int durationTick)
{
    NoteData data;
    // Without a document, the velocity falls back to 90 out of 127.
    data.velocity = document != nullptr ? document->defaultVelocity : 90.0f / 127.0f;
    data.durationTick = durationTick;

    bool written = false;

    // Pitches outside the grid are skipped one by one, so the rest of the chord is still written;
    // the single rebuild happens only if at least one note landed.
    for (int note : notes)
    {
        if (isCell (step, note, getNumSteps()))
        {
            writeCell (step, note, data);
            written = true;
        }
    }

    if (written)
    {
        updateSchedule (true);
        markDocumentChanged();
    }
}

void Track::fillNotesEvery (int note, int interval, int offset)
{
    // A non-positive interval or a pitch outside 0..numNotes-1 writes nothing.
    if (interval <= 0 || ! juce::isPositiveAndBelow (note, numNotes))
        return;

    NoteData data;
    data.velocity = document != nullptr ? document->defaultVelocity : 90.0f / 127.0f;
    // Filled notes last 120 ticks and come in already selected.
    data.durationTick = 120;
    data.selected = true;

    bool written = false;

    for (int s = 0; s < getNumSteps(); ++s)
    {
        // Only steps whose remainder equals offset are written: interval 4 with offset 1 fills
        // steps 1, 5, 9 and so on, while an offset below 0 or at least interval matches no step.
        if (s % interval == offset)
        {
            writeCell (s, note, data);
            written = true;
        }
    }

    if (written)
    {
        updateSchedule (true);
        markDocumentChanged();
    }
}

bool Track::removeNotesOfPitch (int note)
{
    if (! juce::isPositiveAndBelow (note, numNotes))
        return false;

    bool removed = false;

    for (int s = 0; s < getNumSteps(); ++s)
        removed = clearCell (s, note) || removed;

    if (! removed)
        return false;

    updateSchedule (true);
    markDocumentChanged();
    return true;
}

bool Track::clearSteps (int firstStep, int count)
{
    const int steps = getNumSteps();

    if (steps == 0)
        return false;

    // A negative count means the whole grid.
    const int n = count >= 0 ? count : steps;
    // The start wraps around: firstStep -2 on a 16-step grid starts at step 14.
    int s = floorModulo (firstStep, steps);
    bool cleared = false;

    // The steps that store something, not every step of the span: a long grid is mostly empty.
    const auto clearStep = [this, &cleared] (int step)
    {
        // A copy of the listed set, because clearing cells changes the listing being walked.
        const auto listed = noteGrid.getListed (step);

        for (int note : listed)
            cleared = clearCell (step, note) || cleared;
    };

    const auto clearSpan = [this, &clearStep] (int from, int to)
    {
        std::vector<int> stored;

        // Step numbers are gathered before any clearing, because clearing can drop a step from the
        // map and invalidate the iterator.
        for (auto it = noteGrid.getSteps().lower_bound (from); it != noteGrid.getSteps().end() && it->first < to; ++it)
            stored.push_back (it->first);

        for (int step : stored)
            clearStep (step);
    };

    // A count of at least the grid length clears everything once, rather than wrapping over the
    // same steps twice.
    if (n >= steps)
    {
        clearSpan (0, steps);
    }
    else
    {
        // A span running past the end wraps: start 14 and count 4 on 16 steps clear 14..15 here
        // and 0..1 below.
        clearSpan (s, juce::jmin (steps, s + n));

        if (s + n > steps)
            clearSpan (0, s + n - steps);
    }

    // When nothing was cleared, the schedule and the document stay as they were.
    if (! cleared)
        return false;

    // Every entry goes, those of the notes kept included; the caller rebuilds after writing.
    emptySchedule();
    markDocumentChanged();
    return true;
}

//==============================================================================
void Track::setVelocityOfPitch (int note, float velocity)
{
    if (! juce::isPositiveAndBelow (note, numNotes))
        return;

    bool changed = false;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        const auto found = step.cells.find (note);

        // Only present cells change; removed cells kept for their selection flag keep their old
        // velocity.
        if (found != step.cells.end() && found->second.present)
        {
            found->second.velocity = velocity;
            changed = true;
        }
    }

    // No rebuild and no document mark when the pitch has no present cell.
    if (changed)
    {
        updateSchedule (false);
        markDocumentChanged();
    }
}

void Track::setVelocityOfAllNotes (float velocity)
{
    bool changed = false;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        // Every stored cell is walked, not just the listed ones, so notes the range hides also get
        // the velocity.
        for (auto& [note, cell] : step.cells)
        {
            if (cell.present)
            {
                cell.velocity = velocity;
                changed = true;
            }
        }
    }

    if (changed)
    {
        updateSchedule (false);
        markDocumentChanged();
    }
}

void Track::setNoteProbability (int step, int note, float probability)
{
    if (! isCell (step, note, getNumSteps()))
        return;

    auto* stored = storedCell (step, note);

    if (stored == nullptr || ! stored->present)
        return;

    auto& cell = *stored;
    // The stored value is kept as given; only the live entries get it clamped to 0..1.
    cell.probability = probability;

    // Live entries are patched under the schedule lock instead of a rebuild, one entry per
    // sub-note counting from firstEntry.
    if (hasLiveEntries (cell))
    {
        const float clamped = juce::jlimit (0.0f, 1.0f, probability);
        const ScopedSpinLock lock (scheduleLock);

        for (int j = 0; j < cell.entryCount; ++j)
            entryRefs[(size_t) (cell.firstEntry + j)]->probability = clamped;
    }

    markDocumentChanged();
}

void Track::setSubNoteVelocityOffset (int step, int note, int index, float delta)
{
    if (! isCell (step, note, getNumSteps()) || ! juce::isPositiveAndBelow (index, NoteData::maxSubNotes))
        return;

    auto* stored = storedCell (step, note);

    if (stored == nullptr || ! stored->present)
        return;

    auto& cell = *stored;
    // The offset is stored for any index below maxSubNotes, even when the note currently has fewer
    // sub-notes.
    cell.deltaVelRelAdditive[index] = delta;

    // Only the single entry of that sub-note is rewritten, and only when that entry currently
    // exists.
    if (hasLiveEntries (cell) && index < cell.substepDiv && index < cell.entryCount)
    {
        const ScopedSpinLock lock (scheduleLock);
        entryRefs[(size_t) (cell.firstEntry + index)]->velocity = subNoteVelocity (cell, index);
    }

    markDocumentChanged();
}

void Track::setSubstepCount (int step, int note, int count)
{
    if (! isCell (step, note, getNumSteps()) || count < 1 || count > NoteData::maxSubNotes)
        return;

    auto* stored = storedCell (step, note);

    if (stored == nullptr)
        return;

    auto& cell = *stored;

    // Absent, muted or gated cells and an unchanged count leave everything as it is, with the
    // document unmarked.
    if (! cell.present || cell.muted || cell.gated || count == cell.substepDiv)
        return;

    cell.substepDiv = count;

    // A note without live entries (hidden by the range, or written without a rebuild) gets
    // them at the next rebuild.
    if (! hasLiveEntries (cell))
    {
        markDocumentChanged();
        return;
    }

    const int oldCount = cell.entryCount;
    const double noteLength = cell.modulatedDuration / (double) ticksPerBeat;
    // Times are in beats: with ssDivMethod the note's own length is split, otherwise one step
    // (1/subdiv of a beat) is; subdiv 4 and count 2 give 0.125 beats between sub-notes.
    const double spacing = cell.ssDivMethod ? noteLength / count : 1.0 / juce::jmax (1, getSubdiv()) / count;
    // The first live entry stays in the schedule and serves as both template and time origin for
    // the others.
    const auto first = entryRefs[(size_t) cell.firstEntry];

    // The new entries are made outside the lock and only linked in under it.
    ScheduledNoteSet additions;
    // Copies start one spacing apart from the first entry; index 0 is the first entry itself.
    for (int i = 1; i < count; ++i)
    {
        auto copy = *first;
        copy.time = first->time + i * spacing;
        copy.length = spacing;
        additions.insert (copy);
    }

    // Extracted nodes are held here until the function returns, so their memory is released only
    // after the lock has been let go.
    std::vector<ScheduledNoteSet::node_type> removed;
    removed.reserve ((size_t) oldCount);

    // Slots: the old ones are reused when they are enough, otherwise a fresh run at the end.
    int firstSlot = cell.firstEntry;
    // Growing from 2 to 3 entries appends 3 new slots and moves firstEntry to them; shrinking from
    // 3 to 2 reuses slots firstEntry and firstEntry+1.
    if (count > oldCount)
    {
        firstSlot = (int) entryRefs.size();
        entryRefs.resize (entryRefs.size() + (size_t) count, first);
    }

    {
        const ScopedSpinLock lock (scheduleLock);

        // Entries 1..oldCount-1 are unlinked, while entry 0 stays scheduled and is reused.
        for (int j = 1; j < oldCount; ++j)
            removed.push_back (schedule.extract (entryRefs[(size_t) (cell.firstEntry + j)]));

        // A single entry takes the whole note length again; otherwise the first entry is shortened
        // to one spacing.
        first->length = count == 1 ? noteLength : spacing;

        for (int i = 1; i < count; ++i)
        {
            auto node = additions.extract (additions.begin());
            entryRefs[(size_t) (firstSlot + i)] = schedule.insert (std::move (node));
        }
    }

    entryRefs[(size_t) firstSlot] = first;
    // The cell now points at the new run, so later probability and sub-note velocity patches reach
    // the right entries.
    cell.firstEntry = (int32_t) firstSlot;
    cell.entryCount = (int8_t) count;
    markDocumentChanged();
}

void Track::cycleSubstepCount (int step, int note)
{
    if (! isCell (step, note, getNumSteps()))
        return;

    // Counts run from 1 up to maxSubNotes and then wrap back to 1.
    setSubstepCount (step, note, getNoteEvent (step, note).substepDiv % NoteData::maxSubNotes + 1);
}

//==============================================================================
void Track::selectNote (int step, int note)
{
    if (! isCell (step, note, getNumSteps()))
        return;

    // Only present cells take the flag; an empty cell is left as it is.
    if (auto* cell = storedCell (step, note); cell != nullptr && cell->present)
        cell->selected = true;
}

void Track::selectNotesEvery (int interval, int offset, int note)
{
    if (interval <= 0 || ! juce::isPositiveAndBelow (note, numNotes))
        return;

    for (int s = 0; s < getNumSteps(); ++s)
    {
        // Adding a multiple of interval leaves the remainder unchanged and keeps the left side
        // non-negative for offsets up to interval times 10000, so a negative offset still selects:
        // interval 4 with offset -1 selects steps 3, 7 and 11, unlike fillNotesEvery.
        if (((int64_t) interval * 10000 + s - offset) % interval != 0)
            continue;

        if (auto* cell = storedCell (s, note); cell != nullptr && cell->present)
            cell->selected = true;
    }
}

void Track::clearNoteSelection()
{
    // Removed notes kept only for their flag go with it.
    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (auto it = step.cells.begin(); it != step.cells.end();)
        {
            it->second.selected = false;
            // erase returns the following iterator, so the walk goes on without skipping a cell.
            it = it->second.present ? std::next (it) : step.cells.erase (it);
        }
    }

    // Steps left with no cells are dropped from the map afterwards, not during the walk.
    noteGrid.dropEmptySteps();
}

void Track::invertNoteSelection()
{
    // Only cells in a step's listed set flip; all other stored cells keep their flag.
    for (auto& [s, step] : noteGrid.getSteps())
        for (int note : step.getListed())
            step.cells.at (note).selected = ! step.cells.at (note).selected;
}

bool Track::isNoteSelected (int step, int note) const
{
    if (! isCell (step, note, getNumSteps()))
        return false;

    const auto& cell = getNoteEvent (step, note);
    // present is checked as well, because a removed cell can still carry the flag until
    // clearNoteSelection runs.
    return cell.present && cell.selected;
}

void Track::forEachSelectedNote (const std::function<void (int, int, NoteEvent&)>& function)
{
    // An empty function object does nothing.
    if (! function)
        return;

    // The function may change the cells, but the steps and their sets are walked as they were.
    std::vector<std::pair<int, NoteNumberSet>> listed;

    for (auto& [s, step] : noteGrid.getSteps())
        if (! step.getListed().isEmpty())
            listed.emplace_back (s, step.getListed());

    for (auto& [s, set] : listed)
        for (int note : set)
            if (auto* cell = storedCell (s, note); cell != nullptr && cell->selected)
                function (s, note, *cell);
}

//==============================================================================
bool Track::deleteSelectedNotes()
{
    // Any selected cell makes the result true, but only notes inside the range are removed:
    // a note the range hides is never lost through a selection made before it was hidden.
    bool flagged = false;
    bool removed = false;

    for (auto it = noteGrid.getSteps().begin(); it != noteGrid.getSteps().end();)
    {
        // Clearing may drop this step, never another.
        const auto next = std::next (it);
        const int s = it->first;
        auto& step = it->second;

        for (auto& [note, cell] : step.cells)
            flagged = flagged || cell.selected;

        // A copy, because clearCell can change the listing while it is walked.
        const auto set = step.getListed();

        for (int note : set)
            if (const auto* cell = storedCell (s, note); cell != nullptr && cell->selected && clearCell (s, note))
                removed = true;

        it = next;
    }

    if (removed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }

    return flagged;
}

bool Track::toggleMuteOfSelectedNotes()
{
    int mutedCount = 0;
    int unmutedCount = 0;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (int note : step.getListed())
        {
            const auto& cell = step.cells.at (note);

            if (cell.selected)
                ++(cell.muted ? mutedCount : unmutedCount);
        }
    }

    // Mutes unless more selected notes are muted than not: 2 muted with 3 unmuted mutes all of
    // them, 3 with 2 unmutes all, and a tie mutes.
    const bool mute = ! (unmutedCount < mutedCount);
    bool changed = false;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (int note : step.getListed())
        {
            auto& cell = step.cells.at (note);

            // Only cells whose state differs are changed, so the result is false when every
            // selected note already matches.
            if (cell.selected && cell.muted != mute)
            {
                cell.muted = mute;
                changed = true;
            }
        }
    }

    if (changed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }

    return changed;
}

bool Track::combineSelectedNotes()
{
    // For each pitch, the first and last step holding a selected listed cell, with -1 for none;
    // steps arrive in ascending order, so first keeps the earliest.
    std::array<int, numNotes> first, last;
    first.fill (-1);
    last.fill (-1);

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (int note : step.getListed())
        {
            if (! step.cells.at (note).selected)
                continue;

            if (first[(size_t) note] < 0)
                first[(size_t) note] = s;

            last[(size_t) note] = s;
        }
    }

    const double perBeat = juce::jmax (1, getSubdiv());
    bool combined = false;

    for (int note = 0; note < numNotes; ++note)
    {
        const int from = first[(size_t) note];
        const int to = last[(size_t) note];

        // A pitch needs selections on two different steps to combine.
        if (from < 0 || from >= to)
            continue;

        // The merged note keeps the first cell's data except for its length.
        auto data = storedCell (from, note)->getData();
        // The length runs from the first step to the end of the last note: subdiv 4 with steps 2
        // and 6 gives one beat of ticks plus the last note's durationTick.
        const double ticks = (to - from) / perBeat * ticksPerBeat + storedCell (to, note)->durationTick;
        data.durationTick = (int) juce::jlimit (-2.0e9, 2.0e9, ticks);

        // The note's number is inside the range, so every present cell of it is listed.
        std::vector<int> selectedSteps;

        for (auto& [s, step] : noteGrid.getSteps())
            if (const auto found = step.cells.find (note); found != step.cells.end() && found->second.selected)
                selectedSteps.push_back (s);

        // Every selected cell of the pitch is cleared, including those between first and last,
        // before the merged note is written at first.
        for (int s : selectedSteps)
            clearCell (s, note);

        writeCell (from, note, data);
        combined = true;
    }

    if (! combined)
        return false;

    updateSchedule (true);
    markDocumentChanged();
    return true;
}

//==============================================================================
void Track::beginNoteDrag (bool resize, int anchorNote)
{
    // dragResizing and dragMoving mark a gesture in progress; repeat and nudge refuse to run while
    // either one is set.
    dragResizing = resize;
    dragMoving = ! resize;
    dragNotes.clear();
    dragAnchorNote = anchorNote;
    dragDeltaSteps = 0;
    dragDeltaNotes = 0;

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (int note : step.getListed())
        {
            const auto& cell = step.cells.at (note);

            if (cell.selected)
                dragNotes[s * numNotes + note] = { s, note, cell.getData(), cell.getIdentity() };
        }
    }
}

bool Track::dragSelectedNotes (float deltaSteps, float deltaNotes, bool snap)
{
    const int perBeat = juce::jmax (1, getSubdiv());

    if (dragResizing)
    {
        // A resize edits the origin cells live, always starting from the duration captured at
        // beginNoteDrag, so deltaSteps is the total since the drag began.
        for (auto& [key, dragged] : dragNotes)
        {
            auto* origin = storedCell (dragged.originStep, dragged.originNote);

            if (origin == nullptr)
                continue;

            auto& cell = *origin;
            // Steps become ticks: subdiv 4 with deltaSteps 2 adds half of ticksPerBeat.
            const float ticks = (float) dragged.data.durationTick + deltaSteps / (float) perBeat * (float) ticksPerBeat;
            int d = juce::jmax (1, (int) juce::jlimit (-2.0e9f, 2.0e9f, ticks));
            cell.durationTick = d;

            if (snap)
            {
                const double stepTicks = (double) ticksPerBeat / perBeat;
                const double k = std::round (d / stepTicks);
                // Snapping rounds to whole steps; when a step is not a whole number of ticks, the
                // product is floored instead of rounded, and the length never drops below 1.
                d = ticksPerBeat % perBeat == 0 ? (int) std::nearbyint (k * stepTicks)
                                                : (int) std::floor (k * stepTicks);
                cell.durationTick = juce::jmax (1, d);
            }
        }

        return true;
    }

    // Moves use whole steps and notes, and the values are clamped before rounding so the int
    // conversion cannot overflow.
    const int a = (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, deltaSteps));
    const int b = (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, deltaNotes));

    // When the rounded offsets are unchanged, nothing is recomputed and the result is false.
    if (a == dragDeltaSteps && b == dragDeltaNotes)
        return false;

    // Only a change of pitch offset auditions the anchor note, at its new clamped pitch.
    if (b != dragDeltaNotes)
        auditionNotes ({ juce::jlimit (0, numNotes - 1, dragAnchorNote + b) });

    dragDeltaSteps = a;
    dragDeltaNotes = b;

    const int steps = getNumSteps();
    std::map<int, DraggedNote> moved;

    // With no steps, the new map stays empty and every dragged note drops out of the drag.
    if (steps > 0)
    {
        for (auto& [key, dragged] : dragNotes)
        {
            // Steps wrap around the grid while pitches stop at 0 and numNotes-1; when two notes
            // land on one key, only the later one in iteration order remains.
            const int step = floorModulo (dragged.originStep + a, steps);
            const int note = juce::jlimit (0, numNotes - 1, dragged.originNote + b);
            moved[step * numNotes + note] = dragged;
        }
    }

    // Only the preview map changes; the grid itself is untouched until commitNoteDrag.
    dragNotes.swap (moved);
    return true;
}

NoteEvent* Track::findDragOrigin (int step, int note)
{
    // The lookup uses the key where a note shows now and returns its cell at the origin, or null
    // when nothing is dragged there.
    const auto found = dragNotes.find (step * numNotes + note);

    if (found == dragNotes.end())
        return nullptr;

    return storedCell (found->second.originStep, found->second.originNote);
}

bool Track::commitNoteDrag (bool keepOriginals)
{
    bool changed = false;
    bool written = false;

    if (dragResizing)
    {
        for (auto& [key, dragged] : dragNotes)
        {
            const auto* origin = storedCell (dragged.originStep, dragged.originNote);
            // If the origin cell is gone, the captured data is written back.
            const auto data = origin != nullptr ? origin->getData() : dragged.data;
            changed = changed || data.durationTick != dragged.data.durationTick;
            // Writing with the captured identity keeps the note itself rather than making a new
            // one.
            writeCell (dragged.originStep, dragged.originNote, data, dragged.identity);
            written = true;
        }

        dragResizing = false;
    }
    else
    {
        const auto isMoved = [] (int key, const DraggedNote& dragged)
        {
            // A note whose key still equals its origin did not move and is neither cleared nor
            // rewritten.
            return key != dragged.originStep * numNotes + dragged.originNote;
        };

        // Removals first, so notes moved onto places that other dragged notes leave survive.
        if (! keepOriginals)
            for (auto& [key, dragged] : dragNotes)
                if (isMoved (key, dragged))
                    changed = clearCell (dragged.originStep, dragged.originNote) || changed;

        // A moved note stays itself; a copy is a note of its own.
        for (auto& [key, dragged] : dragNotes)
        {
            if (isMoved (key, dragged))
            {
                // The key decodes back into place: key / numNotes is the step, and key % numNotes
                // is the note.
                writeCell (key / numNotes, key % numNotes, dragged.data, keepOriginals ? 0 : dragged.identity);
                changed = written = true;
            }
        }

        dragMoving = false;
    }

    dragNotes.clear();

    // written alone is enough to rebuild, so a resize that ends at its old length rebuilds even
    // though the result is false.
    if (written || changed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }

    return changed;
}

bool Track::repeatSelectedNotes()
{
    // A drag in progress owns dragNotes, which this operation would overwrite.
    if (dragMoving || dragResizing)
        return false;

    int anchor = -1;
    int first = -1;
    int end = std::numeric_limits<int>::min();
    const float perBeat = (float) juce::jmax (1, getSubdiv());

    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (int note : step.getListed())
        {
            const auto& cell = step.cells.at (note);

            if (! cell.selected)
                continue;

            if (anchor < 0)
            {
                anchor = note;
                first = s;
            }

            // reach is where the note ends, counted in steps: a note at step 2 lasting half a beat
            // at subdiv 4 reaches step 4.
            const float reach = (float) s + (float) cell.durationTick / (float) ticksPerBeat * perBeat;
            end = juce::jmax (end, (int) juce::jlimit (-1.0e9f, 1.0e9f, reach));
        }
    }

    if (anchor < 0)
        return false;

    beginNoteDrag (false, anchor);
    // The selection is cleared after beginNoteDrag has captured the notes, so the drag still
    // carries them.
    clearNoteSelection();
    // The copies start right after the latest end: selected notes on steps 0 and 2, each one step
    // long, reach 3, so they repeat at steps 4 and 6.
    dragSelectedNotes ((float) (end - first + 1), 0.0f, false);
    // With keepOriginals true the originals stay and each moved note is written with identity 0.
    commitNoteDrag (true);
    return true;
}

void Track::nudgeSelectedNotes (int deltaSteps, int deltaNotes, bool keepOriginals)
{
    if (dragMoving || dragResizing)
        return;

    int anchor = -1;

    // The anchor is the first selected note in step order; break leaves the inner loop, and the
    // anchor test ends the outer one.
    for (auto s = noteGrid.getSteps().begin(); s != noteGrid.getSteps().end() && anchor < 0; ++s)
        for (int note : s->second.getListed())
            if (s->second.cells.at (note).selected)
            {
                anchor = note;
                break;
            }

    if (anchor < 0)
        return;

    beginNoteDrag (false, anchor);
    // One move and one commit, so a nudge is a complete gesture with a single rebuild; steps wrap
    // and pitches clamp as in a drag.
    dragSelectedNotes ((float) deltaSteps, (float) deltaNotes, false);
    commitNoteDrag (keepOriginals);
}
