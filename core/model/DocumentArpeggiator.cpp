// The document's arpeggiator edits: the generator's rows and the generated sequence written into
// the selected track.

#include "core/TrevantDocument.h"

#include "core/engine/EnginePosition.h"
#include "core/model/TrackActions.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int highestMidiNote = 127;
    constexpr int rowsAboveCentre = 7;
    constexpr int rowsBelowCentre = 8;
}

int TrevantDocument::getArpeggiatorCentreNote()
{
    const int requested = arpeggiatorGenerator->centreNote;
    const auto pattern = currentPattern;
    const auto* track = pattern != nullptr ? pattern->getSelectedTrack() : nullptr;

    if (track == nullptr)
        return -1;

    int up = requested;

    while (up <= highestMidiNote && ! track->isInLockedScale (up))
        ++up;

    int down = requested;

    while (down >= 0 && ! track->isInLockedScale (down))
        --down;

    if (up > highestMidiNote)
        return down >= 0 ? down : -1;

    if (down < 0)
        return up;

    return up - requested <= requested - down ? up : down;
}

std::vector<int> TrevantDocument::getArpeggiatorRowNotes()
{
    const auto pattern = currentPattern;
    const auto* track = pattern != nullptr ? pattern->getSelectedTrack() : nullptr;

    if (track == nullptr)
        return {};

    const int centre = arpeggiatorGenerator->fetchCentreNote();

    if (centre < 0 || centre > highestMidiNote)
        return {};

    std::vector<int> rows { centre };

    // Rows past the MIDI range are kept as numbers; the generator drops the notes they give.
    for (int note = centre + 1, added = 0; added < rowsAboveCentre; ++note)
    {
        if (note > highestMidiNote || track->isInLockedScale (note))
        {
            rows.push_back (note);
            ++added;
        }
    }

    for (int note = centre - 1, added = 0; added < rowsBelowCentre; --note)
    {
        if (note < 0 || track->isInLockedScale (note))
        {
            rows.push_back (note);
            ++added;
        }
    }

    std::sort (rows.begin(), rows.end());
    return rows;
}

void TrevantDocument::putArpeggiatorSequence()
{
    putGeneratedSequence (*arpeggiatorGenerator, audiblePosition.load());
}

void TrevantDocument::putGeneratedSequence (DefaultTimingGenerator& generator, double playPosition)
{
    const auto pattern = currentPattern;
    auto* track = pattern != nullptr ? pattern->getSelectedTrack() : nullptr;

    if (track == nullptr)
        return;

    const auto rows = generator.fetchRowNotes();

    // No row notes (no centre in the MIDI range): nothing to map the grid onto.
    if (rows.empty())
        return;

    const int numSteps = track->getNumSteps();
    const int stepsPerBeat = track->getSubdiv();

    if (numSteps <= 0 || stepsPerBeat <= 0)
        return;

    double instanceStart = 0.0;

    if (! patternMode.load())
    {
        const auto* instance = findInstanceOfPattern (pattern->getUuid());

        if (instance == nullptr)
            return;

        instanceStart = instance->start;
    }

    const int start = generator.insertPosition == 1
                          ? 0
                          : EnginePosition::stepUnder (playPosition - instanceStart, stepsPerBeat, numSteps);

    auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (this, pattern->getUuid());
    action->captureBefore (*track);

    // A run longer than the track covers it once.
    const bool limited = generator.durationBeats > 0;
    const int runLength = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSteps,
                                              (juce::int64) generator.durationBeats * stepsPerBeat);

    if (generator.clearBeforeInsertion)
        track->clearSteps (start, generator.durationBeats < 0 ? -1 : runLength);

    NoteData data;
    data.velocity = defaultVelocity;
    data.probability = 1.0f;

    int step = start;
    Track::WrittenNotes written { Track::numNotes, -1, start, start };

    for (int count = 1;; ++count)
    {
        // The absolute step keeps the durations and the grid's columns aligned with the
        // pattern's start wherever the run begins.
        const auto generated = generator.generate (step, rows);

        if (generated.subdivision > 0)
        {
            data.durationTick = (int) (generated.durationSteps / stepsPerBeat * Track::ticksPerBeat);
            data.substepDiv = generated.subdivision;
            data.ssDivMethod = generated.divisionMethod != 0;

            // Octave copies are in the list already.
            for (int note : generated.notes)
            {
                track->setNoteWithoutUpdate (step, note, data);

                if (written.isEmpty())
                    written.firstStep = step;

                written.lowest = juce::jmin (written.lowest, note);
                written.highest = juce::jmax (written.highest, note);
                written.lastStep = step;
            }
        }

        step = (step + 1) % numSteps;

        if ((limited && count == runLength) || step == start)
            break;
    }

    if (generator.forwardPlayheadAfterInsertion)
        requestSeek ((double) step / stepsPerBeat + instanceStart);

    track->updateSchedule (true);

    action->captureAfter (*track);

    if (action->isChanged())
        actionManager.perform (std::move (action));

    // The run may lie far from the rows in view: the roll brings it into sight.
    track->setNotesToShow (written);
    track->notifyInfoListeners (TrackInfoFlag::layout);
}
