#include "core/engine/BlockContinuation.h"

namespace BlockContinuation
{
bool sampleTimeTells (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept
{
    if (! now.sampleTimeKnown || ! last.valid || now.sampleTime != last.sampleTime)
        return now.sampleTimeKnown;

    // It stands. A host going round a loop one block long starts each pass on one sample too, but
    // its position goes back where the tempo would have taken it on.
    const double reckonedEnd = last.start + last.seconds * (last.bpm / 60.0);
    return ! (std::abs (now.position - reckonedEnd) <= EnginePosition::hostDriftTolerance);
}

bool continuesAtOneTempo (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept
{
    const double slack = EnginePosition::hostDriftTolerance;
    return last.valid && now.tempoKnown && last.tempoKnown && now.bpm == last.reportedBpm && now.sampleTimeKnown
           && last.sampleTimeKnown && now.sampleTime == last.nextSampleTime && now.position >= last.start - slack
           && now.position <= last.start + last.seconds * (PlayHead::maxFollowedHostBpm / 60.0) + slack;
}

double blockTempo (const PlayHead::HostStands& stands, const HostReport& now, int numSamples, double sampleRate) noexcept
{
    if (! now.tempoKnown || ! (sampleRate > 0.0))
        return now.bpm;

    // From the newest stand a block back on to older ones: a span the host's ticks could hide a
    // tempo in tells nothing yet, and a longer one is asked. A span whose move the ticks cannot
    // explain tells the tempo the host moved at; one long enough to show a tempo, moved at the
    // reported one within its ticks, tells that the host moves at that.
    for (int back = 0; back < stands.size(); ++back)
    {
        double beats = 0.0;
        int64_t span = 0;
        stands.movedSince (back, now.sampleTime, now.position, beats, span);

        if (span < numSamples && back + 1 < stands.size())
            continue;

        if (span <= 0)
            return now.bpm;

        const double seconds = (double) span / sampleRate;
        const double atReported = seconds * (now.bpm / 60.0);

        if (std::abs (beats - atReported) <= EnginePosition::coarsestHostTick + EnginePosition::hostDriftTolerance)
        {
            if (atReported >= EnginePosition::tellingHostMove)
                return now.bpm;

            continue;
        }

        // Never more than twice the reported tempo: where the host goes back to that (it reports
        // one tempo for a ramp's section and for the steady tempo after it), the notes played
        // ahead of it still come within a block of their place.
        const double movedAt = beats / seconds * 60.0;
        return movedAt > 0.0 ? juce::jmin (movedAt, 2.0 * now.bpm, PlayHead::maxFollowedHostBpm) : now.bpm;
    }

    return now.bpm;
}

double playsUpTo (const HostReport& now, bool startsAfresh) noexcept
{
    if (startsAfresh && now.position >= now.loopEnd - EnginePosition::hostDriftTolerance)
        return HUGE_VAL;

    return now.loopEnd;
}

double coarseHostTick (double a, double b) noexcept
{
    for (double ticks : { 96.0, 240.0 })
    {
        const auto onGrid = [ticks] (double p)
        {
            const double t = p * ticks;
            return std::abs (t - std::round (t)) < 1.0e-6;
        };

        if (onGrid (a) && onGrid (b))
            return 1.0 / ticks;
    }

    return 0.0;
}

void learnHostRounding (PlayHead::HostRounding& learnt, const PlayHead::FollowedBlock& last, const HostReport& now,
                        double reportedBpm) noexcept
{
    learnt.ahead = 0.0;

    if (! last.valid)
    {
        learnt = {};
        return;
    }

    const double reckonedEnd = last.start + beatsPlayed (last.start, last.seconds * (last.bpm / 60.0), last.playsUpTo);
    const double stray = now.position - reckonedEnd;
    const bool atReported = now.bpm == reportedBpm && last.bpm == last.reportedBpm && now.bpm == last.bpm;

    if (! continuesAtOneTempo (last, now) || ! atReported || ! (std::abs (stray) <= EnginePosition::hostDriftTolerance))
    {
        learnt.strayed = learnt.least = learnt.most = 0.0;
        return;
    }

    learnt.strayed += stray;

    if (! (std::abs (learnt.strayed) <= EnginePosition::hostDriftTolerance))
    {
        learnt.strayed = learnt.least = learnt.most = 0.0;
        return;
    }

    learnt.least = juce::jmin (learnt.least, learnt.strayed);
    learnt.most = juce::jmax (learnt.most, learnt.strayed);
    const double span = learnt.most - learnt.least;

    if (span > 1.0e-6)
        learnt.ahead = juce::jmin (learnt.strayed - learnt.least, 0.5 * EnginePosition::hostDriftTolerance);
}

EnginePosition::HostMove judgeHostMove (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept
{
    if (! last.valid)
        return {};

    EnginePosition::HostMove rounding;
    rounding.tick = coarseHostTick (last.start, now.position);
    const double slack = EnginePosition::hostDriftTolerance + rounding.tick;
    const double beats = last.seconds * (last.bpm / 60.0);
    const double reckonedEnd = last.start + beatsPlayed (last.start, beats, last.playsUpTo);

    // Round a loop from its end, the one the last block stopped at, to its start: the song's own
    // positions tell whether that continues it (a loop of whole patterns) or not. Its sample time
    // tells nothing: a loop one block long starts each pass on the same sample.
    const bool loopsBack = std::isfinite (now.loopEnd) && std::abs (now.loopEnd - last.playsUpTo) <= slack
                           && std::abs (now.position - now.loopStart) <= slack
                           && reckonedEnd >= last.playsUpTo - slack;

    if (loopsBack)
        return { {}, false, true };

    // Of a host that tells no sample time, the position alone tells.
    if (now.sampleTimeKnown && last.sampleTimeKnown && now.sampleTime != last.nextSampleTime)
        return { {}, true };

    if (! now.tempoKnown || ! last.tempoKnown || ! (last.bpm > 0.0))
        return rounding;

    // A tempo is never below 0 nor, while followed, above the fastest followed: a position
    // outside what those reach from the last block's start is a move, as a jump of the sample
    // time is.
    const double farthest = last.start + last.seconds * (PlayHead::maxFollowedHostBpm / 60.0);

    if (! (now.position >= last.start - slack && now.position <= farthest + slack))
        return rounding;

    const double shift = now.position - reckonedEnd;

    // At the same tempo, a move within the host's rounding is none: drift as any other host's.
    // Of a host counting coarse ticks, a move within one is its rounding whatever the tempo.
    if (std::abs (shift) <= slack && (now.bpm == last.bpm || rounding.tick > 0.0))
        return rounding;

    return { { shift, last.bpm, beats }, false, false, rounding.tick };
}

bool keepLengthOfNoteStruckLast (ReservedEvent& e, double shift, const EnginePosition::TempoStep& step,
                                 double blockBpm) noexcept
{
    const double moved = e.time - shift;
    // Where its note-on went, in beats of the last block's tempo from where that block ended.
    const double onTime = e.time - e.sinceNoteOn;

    if (! (e.sinceNoteOn >= 0.0) || ! (onTime < 0.0 && onTime >= -step.fromBeats * (1.0 + 1.0e-9)))
    {
        e.time = moved;
        return false;
    }

    // The same samples in this block's beats: the note keeps a length between the ones the two
    // tempi give it.
    const double ratio = blockBpm / step.fromBpm;
    const double on = onTime * ratio;
    const double length = juce::jlimit (e.sinceNoteOn * juce::jmin (1.0, ratio), e.sinceNoteOn * juce::jmax (1.0, ratio),
                                        moved - on);
    const double place = moved - e.lateBy;

    e.time = on + length;
    e.lateBy = juce::jmax (0.0, e.time - place);
    return e.lateBy > 0.0;
}
}
