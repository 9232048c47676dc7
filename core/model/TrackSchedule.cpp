// The schedule a track builds from its grid through the modifier chain, and the track's
// reactions to changes of its modifiers.

#include "core/model/Track.h"

#include "core/engine/SpinLock.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

namespace
{
constexpr float largestFloatBelowOne = 0.99999994f;

// Later bits win: flags 3 give lane 1 and flags 6 give lane 2, while flags with none of these
// three bits keep the lane passed in.
int laneOfFlags (int flags, int lane) noexcept
{
    if ((flags & 2) != 0) lane = 0;
    if ((flags & 1) != 0) lane = 1;
    if ((flags & 4) != 0) lane = 2;
    return lane;
}

int validSubNoteCount (int count) noexcept
{
    return juce::jlimit (1, NoteData::maxSubNotes, count);
}
}

//==============================================================================
bool Track::hasLiveEntries (const NoteEvent& cell) const noexcept
{
    // Entries stamped with an older generation belong to a replaced schedule, so such a cell
    // counts as having none.
    return cell.present && cell.entryCount > 0 && cell.entryGeneration == scheduleGeneration;
}

float Track::subNoteVelocity (const NoteEvent& cell, int subNote) const noexcept
{
    // The cell's modulated velocity plus the sub-note's own additive delta, clamped to 0..1.
    return juce::jlimit (0.0f, 1.0f, cell.modulatedVelocity + cell.deltaVelRelAdditive[subNote]);
}

ModulatorBypassSwitches Track::getBypassSwitches() const noexcept
{
    ModulatorBypassSwitches switches;
    switches.velocity = bypassVelMod;
    switches.timing = bypassTimMod;
    switches.generic = bypassGenMod;
    return switches;
}

void Track::replaceSchedule (ScheduledNoteSet& newSet, EntryRefs& newRefs)
{
    {
        const ScopedSpinLock lock (scheduleLock);
        // Only the swap is guarded, so the engine sees either the whole old set or the whole new
        // one.
        schedule.swap (newSet);
    }

    // The old entries are now in newSet and die with it, outside the lock: the engine can no
    // longer reach them.
    entryRefs.swap (newRefs);
    // updateSchedule stamps rebuilt cells with this generation plus one, so after this increment
    // only those cells stay live and every other cell goes stale.
    ++scheduleGeneration;
}

void Track::emptySchedule()
{
    ScheduledNoteSet empty;
    EntryRefs noRefs;
    replaceSchedule (empty, noRefs);
}

std::vector<ScheduledNote> Track::getScheduleCopy() const
{
    std::vector<ScheduledNote> copy;
    // The 16 extra slots let the copy absorb growth between the size query and taking the lock, so
    // assign under the lock seldom reallocates.
    copy.reserve ((size_t) getScheduleSize() + 16);

    const ScopedSpinLock lock (scheduleLock);
    copy.assign (schedule.begin(), schedule.end());
    return copy;
}

std::optional<std::pair<double, double>> Track::getScheduledSpan() const noexcept
{
    const ScopedSpinLock lock (scheduleLock);

    if (schedule.empty())
        return std::nullopt;

    // The times of the first and last entries in the set's order; an empty schedule gives no span.
    return std::make_pair (schedule.begin()->time, schedule.rbegin()->time);
}

int Track::getScheduleSize() const
{
    const ScopedSpinLock lock (scheduleLock);
    return (int) schedule.size();
}

int Track::getNumScheduleEntries (int step, int note) const noexcept
{
    const auto& cell = getNoteEvent (step, note);
    return hasLiveEntries (cell) ? cell.entryCount : 0;
}

ScheduledNote Track::getScheduleEntry (int step, int note, int subNote) const
{
    const auto& cell = getNoteEvent (step, note);

    // A stale cell or a sub-note index outside 0..entryCount-1 gives a default-constructed entry.
    if (! hasLiveEntries (cell) || ! juce::isPositiveAndBelow (subNote, (int) cell.entryCount))
        return {};

    const ScopedSpinLock lock (scheduleLock);
    return *entryRefs[(size_t) (cell.firstEntry + subNote)];
}

//==============================================================================
void Track::fillModulatorMetaInfo (int step, ModulatorMetaInfo& meta) const
{
    const auto& set = noteGrid.getListed (step);

    meta.stepNoteSet = set;
    meta.unmutedNotes.clear();
    double totalBeats = 0.0;

    for (int note : set)
    {
        const auto& cell = *noteGrid.find (step, note);
        totalBeats += cell.durationTick / (double) ticksPerBeat;

        if (! cell.muted)
            meta.unmutedNotes.insert (note);
    }

    const int count = set.size();
    meta.averageLength = count > 0 ? totalBeats / count : 0.0;
}

ModulatorChainResult Track::runModulatorChain (double step, int note, float velocity, int durationTick,
                                               ModulatorMetaInfo& meta)
{
    ModulatorChainNote input;
    // A fractional step is cut down to a whole step before it reaches the chain.
    input.step = (int) step;
    input.stepsPerBeat = getSubdiv();
    input.stepCount = getNumSteps();
    input.noteNumber = note;
    input.velocity = velocity;
    input.durationTicks = durationTick;
    return ::runModulatorChain (modulators, getBypassSwitches(), input, &meta);
}

void Track::updateSchedule (bool rebuild)
{
    // The chain is reset first so each pass starts from the same state, and the steps below are
    // fed to it in step order.
    resetModulatorChain (modulators);

    // At least 1 so the time division below never divides by zero.
    const int perBeat = juce::jmax (1, getSubdiv());
    const uint32_t nextGeneration = scheduleGeneration + 1;

    ScheduledNoteSet newSet;
    EntryRefs newRefs;
    int serial = 0;
    ModulatorMetaInfo meta;

    // The steps that store notes, in order: the others have nothing to play.
    for (auto& [s, step] : noteGrid.getSteps())
    {
        const auto& listed = step.getListed();

        if (listed.isEmpty())
            continue;

        fillModulatorMetaInfo (s, meta);

        // The stored cells in note order, those the range hides passed over.
        for (auto& [n, cell] : step.cells)
        {
            // Muted or hidden cells keep their old modulated values and get no new entries, so a
            // rebuild leaves them stale.
            if (cell.muted || ! listed.contains (n))
                continue;

            ModulatorChainResult result;
            result.velocity = cell.velocity;
            result.durationTicks = cell.durationTick;

            // With all modifiers bypassed the cell's own velocity and duration stand, and timing
            // offset and gating keep the result's defaults.
            if (document == nullptr || ! document->isBypassingAllModifiers())
                result = runModulatorChain (s, n, cell.velocity, cell.durationTick, meta);

            cell.modulatedVelocity = result.velocity;
            cell.timingOffset = result.timingOffset;
            cell.modulatedDuration = result.durationTicks;
            cell.gated = result.muted;

            // Without a rebuild only the modulated fields change, and existing entries get
            // velocity, probability and first-substep flag patched in place; times and lengths
            // stay as they were.
            if (! rebuild)
            {
                if (hasLiveEntries (cell))
                {
                    // The cell may now ask for fewer sub-notes than it has entries, so only the
                    // smaller count is patched.
                    const int count = juce::jmin ((int) cell.entryCount, validSubNoteCount (cell.substepDiv));
                    const ScopedSpinLock lock (scheduleLock);

                    for (int j = 0; j < count; ++j)
                    {
                        auto& entry = *entryRefs[(size_t) (cell.firstEntry + j)];
                        entry.velocity = subNoteVelocity (cell, j);
                        entry.isFirstSubstep = j == 0;
                        entry.probability = juce::jlimit (0.0f, 1.0f, cell.probability);
                    }
                }

                continue;
            }

            // Cleared before the gate check, so a gated cell ends with no entries.
            cell.entryCount = 0;

            if (cell.gated)
                continue;

            const int count = validSubNoteCount (cell.substepDiv);
            // Start is in beats: step 6 with a timing offset of 0.5 at 4 steps per beat starts at
            // 1.625.
            const double start = (s + cell.timingOffset) / perBeat;
            const double noteLength = cell.modulatedDuration / (double) ticksPerBeat;
            // One sub-note takes the whole duration; with ssDivMethod the sub-notes split the
            // duration, otherwise they split one step: 3 sub-notes at 4 steps per beat are 1/12
            // beat each.
            const double length = count == 1 ? noteLength
                                : cell.ssDivMethod ? noteLength / count
                                                   : 1.0 / perBeat / count;

            // Stamped with the generation replaceSchedule is about to reach, so the cell turns
            // live only once the new set is in place.
            cell.entryGeneration = nextGeneration;
            cell.firstEntry = (int32_t) newRefs.size();
            cell.entryCount = (int8_t) count;

            for (int j = 0; j < count; ++j)
            {
                ScheduledNote entry;
                entry.time = start + j * length;
                entry.note = n;
                entry.velocity = subNoteVelocity (cell, j);
                entry.length = length;
                entry.probability = juce::jlimit (0.0f, 1.0f, cell.probability);
                entry.isFirstSubstep = j == 0;
                entry.noteSerial = serial;
                newRefs.push_back (newSet.insert (entry));
            }

            // All sub-notes of one cell share a serial, and the serial wraps at numSerials.
            serial = (serial + 1) % ScheduledNote::numSerials;
        }
    }

    // A pass without rebuild drops newSet and newRefs, which stay empty.
    if (rebuild)
        replaceSchedule (newSet, newRefs);
}

//==============================================================================
void Track::modulatorStateChanged (Modulator* modulator, int flags, int phase)
{
    if (modulator == nullptr)
        return;

    // Any set flag starts the lane flash, even for a phase that returns early below.
    if (flags != 0)
    {
        laneFlashActive = true;
        laneFlashStartMs = Platform::currentTimeMillis();
        flashedLane = laneOfFlags (flags, flashedLane);
    }

    const auto& modulatorUuid = modulator->getUuid();

    if (phase == ModulatorChangePhase::GestureBegin)
    {
        // A begin with no matching end leaves a pending action; it is dropped here before a new
        // before-state is captured.
        pendingModulatorActions.erase (modulatorUuid);
        auto action = std::make_unique<ModulationStateChangeAction> (document, pattern != nullptr ? pattern->getUuid()
                                                                                                 : juce::String(),
                                                                     uuid);
        action->captureBefore (*modulator);
        pendingModulatorActions[modulatorUuid] = std::move (action);
        // A gesture's beginning changes nothing yet, so no rebuild is needed.
        return;
    }

    if (phase == ModulatorChangePhase::GestureEnd)
    {
        auto pending = pendingModulatorActions.find (modulatorUuid);

        // An end without a matching begin is ignored.
        if (pending == pendingModulatorActions.end())
            return;

        auto action = std::move (pending->second);
        pendingModulatorActions.erase (pending);
        action->captureAfter (*modulator);

        // A gesture that ends where it began records nothing and leaves the song unmodified.
        if (! action->isChanged())
            return;

        if (document != nullptr)
            document->getActionManager().perform (std::move (action));
    }
    else if (phase == 4)
    {
        return;
    }

    // Reached after a recorded gesture end and for every other phase, so the schedule follows the
    // modifier live while it is dragged.
    updateSchedule (true);
    notifyInfoListeners (TrackInfoFlag::modifiers);
    markDocumentChanged();
}

void Track::modulatorTouched (Modulator* modulator)
{
    // A modifier of kind 0 gives no lane bits and is ignored; otherwise its kind picks the flashed
    // lane, and only listeners are told.
    if (modulator == nullptr || modulator->getKind() == 0)
        return;

    laneFlashActive = true;
    laneFlashStartMs = Platform::currentTimeMillis();
    flashedLane = laneOfFlags (modulator->getKind(), flashedLane);
    notifyInfoListeners (TrackInfoFlag::modifiers);
}

void Track::showCycleMarkers (int offset, int interval)
{
    cycleMarkerOffset = offset;
    cycleMarkerInterval = interval;
    cycleMarkersActive = true;
    // The start time is kept with the markers so how long they have been shown can be measured.
    cycleMarkersStartMs = Platform::currentTimeMillis();
}

void Track::restoreModulatorState (const juce::String& modulatorUuid, const juce::XmlElement& state)
{
    // Only the first modifier with a matching uuid is restored; with no match nothing changes.
    for (auto* modulator : modulators)
    {
        if (modulator->getUuid() != modulatorUuid)
            continue;

        modulator->restoreFromXml (state);
        modulator->notifyValueChanging (modulator->getKind());
        updateSchedule (true);
        return;
    }
}

//==============================================================================
bool Track::setBypassGroup (int group, bool on, bool all)
{
    if (all)
    {
        bypassVelMod = bypassTimMod = bypassGenMod = on;
    }
    else
    {
        // A group outside 0..2 with all unset changes no switch, but the schedule is still
        // rebuilt.
        switch (group)
        {
            case 0: bypassVelMod = on; break;
            case 1: bypassTimMod = on; break;
            case 2: bypassGenMod = on; break;
            default: break;
        }
    }

    updateSchedule (true);
    notifyInfoListeners (TrackInfoFlag::modifiers);
    return false;
}

bool Track::getBypassGroup (int group) const noexcept
{
    switch (group)
    {
        case 0: return bypassVelMod;
        case 1: return bypassTimMod;
        case 2: return bypassGenMod;
        default: return false;
    }
}

namespace
{
template <typename Change>
bool changeSelectedListedNotes (NoteGrid& grid, Change&& change)
{
    bool changed = false;

    for (auto& [s, step] : grid.getSteps())
        for (int note : step.getListed())
            if (auto& cell = step.cells.at (note); cell.selected)
                changed = change (cell) || changed;

    return changed;
}
}

bool Track::muteSelectedNotes()
{
    const bool changed = changeSelectedListedNotes (noteGrid, [] (NoteEvent& cell)
    {
        if (cell.muted)
            return false;

        cell.muted = true;
        return true;
    });

    // With nothing changed there is no rebuild and the document stays unmodified.
    if (changed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }

    return changed;
}

bool Track::unmuteSelectedNotes()
{
    const bool changed = changeSelectedListedNotes (noteGrid, [] (NoteEvent& cell)
    {
        if (! cell.muted)
            return false;

        cell.muted = false;
        return true;
    });

    // Same as muting: only a real change rebuilds and marks the document.
    if (changed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }

    return changed;
}

void Track::fillNoteRandomly (int note, float chance)
{
    if (! juce::isPositiveAndBelow (note, numNotes))
        return;

    juce::Random draws;
    NoteData data;
    data.velocity = document != nullptr ? document->defaultVelocity : 90.0f / 127.0f;
    data.durationTick = 120;
    data.selected = true;

    bool placed = false;

    for (int s = 0; s < getNumSteps(); ++s)
    {
        // r stays below 1, so a chance of 1 fills every step and a chance of 0 fills none.
        const float r = juce::jmin (draws.nextFloat(), largestFloatBelowOne);

        if (chance > r)
        {
            writeCell (s, note, data);
            placed = true;
        }
    }

    // One rebuild for the whole fill leaves the same schedule as one per note.
    if (placed)
    {
        updateSchedule (true);
        markDocumentChanged();
    }
}
