/*
 * Resolves the track that chord writes go into, as a Target holding the track, its step count, its
 * steps per beat, its pattern's uuid and, outside pattern mode, the start of the pattern's
 * instance. It converts between steps and beat positions for seeks and step lookups. writeChord
 * wraps each track change in one undo action. A Target taken at a press can be checked again later
 * with isInModel.
 */
#include "chords/input/ChordStepWriter.h"

#include "chords/input/ChordAudition.h"
#include "core/engine/EnginePosition.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"

#include <algorithm>

ChordStepWriter::ChordStepWriter (TrevantDocument& d) : document (d) {}

std::optional<ChordStepWriter::Target> ChordStepWriter::findTarget() const
{
    Target target;
    target.track = ChordAudition::findSelectedTrack (document);

    if (target.track == nullptr)
        return std::nullopt;

    target.numSteps = target.track->getNumSteps();
    target.stepsPerBeat = target.track->getSubdiv();

    // Both counts divide in seekToStep and stepAt, so a track with zero of either yields no
    // target.
    if (target.numSteps <= 0 || target.stepsPerBeat <= 0)
        return std::nullopt;

    const auto* pattern = target.track->getPattern();

    if (pattern == nullptr)
        return std::nullopt;

    target.patternUuid = pattern->getUuid();

    // Outside pattern mode the pattern plays as an instance in the song, and step positions are
    // offset by its start; a pattern with no instance yields no target.
    if (! document.patternMode.load())
    {
        const auto* instance = document.findInstanceOfPattern (target.patternUuid);

        if (instance == nullptr)
            return std::nullopt;

        target.instanceStart = instance->start;
    }

    return target;
}

double ChordStepWriter::getPlayPosition() const
{
    // While a reset is pending and playback is not following the host, the start beat is reported
    // instead of the audible position.
    if (document.resetRequested.load() && document.playing.load() != followingHost)
        return document.startBeat.load();

    return document.audiblePosition.load();
}

bool ChordStepWriter::isPlaying() const
{
    return document.playing.load() != stopped;
}

bool ChordStepWriter::isInModel (const Target& target) const
{
    const auto pattern = document.findPatternSharedByUuid (target.patternUuid);
    // Compares pointers, so a track replaced by another with the same uuid counts as gone.
    return pattern != nullptr && pattern->findTrackByUuid (target.track->getUuid()) == target.track;
}

int ChordStepWriter::stepAt (const Target& target, double position)
{
    return EnginePosition::stepUnder (position - target.instanceStart, target.stepsPerBeat, target.numSteps);
}

void ChordStepWriter::seekToStep (const Target& target, int step)
{
    // With 16 steps, -1 wraps to 15 and 16 to 0; at 4 steps per beat, step 15 seeks to
    // instanceStart + 3.75 beats.
    const int wrapped = ((step % target.numSteps) + target.numSteps) % target.numSteps;
    document.requestSeek ((double) wrapped / target.stepsPerBeat + target.instanceStart);
}

void ChordStepWriter::writeChord (const Target& target, int step, const std::vector<int>& notes, int durationTicks)
{
    auto& track = *target.track;
    auto action = std::make_unique<NonRecoverableTrackContnetChangeAction> (&document, target.patternUuid);
    action->captureBefore (track);

    track.putChord (step, notes, durationTicks);

    action->captureAfter (track);

    // Performed only when the track changed, so an edit that changes nothing adds no undo step.
    if (action->isChanged())
        document.getActionManager().perform (std::move (action));

    // The chord may lie far from the rows in view: the roll brings it into sight.
    if (notes.empty())
        track.setNotesToShow ({});
    else
        track.setNotesToShow ({ *std::min_element (notes.begin(), notes.end()), *std::max_element (notes.begin(), notes.end()),
                                step, step });

    // Sent after every write, changed or not.
    track.notifyInfoListeners (TrackInfoFlag::layout);
}
