/*
 * Cleans tempo values, keeps the beat position with compensated summation, posts seek requests,
 * and keeps a ring of the followed host's recent stands for measuring its movement.
 */
#include "core/engine/PlayHead.h"

#include <cmath>

double PlayHead::sanitiseBpm (double value) noexcept
{
    // NaN fails isfinite, so it falls to the default too; for example 0.5 or 1500 becomes 60.
    return std::isfinite (value) && value >= minBpm && value <= maxBpm ? value : defaultBpm;
}

double PlayHead::sanitiseHostBpm (double value) noexcept
{
    return std::isfinite (value) && value > 0.0 ? value : defaultBpm;
}

void PlayHead::advancePosition (double beats) noexcept
{
    // Neumaier's variant: the lost low-order part goes into the compensation.
    const double t = beatPosition + beats;
    // The larger operand's low bits survive the sum, so the rounding lost comes from the smaller
    // one.
    if (std::abs (beatPosition) >= std::abs (beats))
        beatCompensation += (beatPosition - t) + beats;
    else
        beatCompensation += (beats - t) + beatPosition;
    beatPosition = t;
}

void PlayHead::setPosition (double beats) noexcept
{
    beatPosition = beats;
    beatCompensation = 0.0;
}

void PlayHead::requestSeek (double beat) noexcept
{
    // The target is stored before the flag, so whoever takes the flag reads this beat.
    startBeat.store (beat);
    resetRequested.exchange (true);
}

void PlayHead::HostStands::add (int64_t sampleTime, double position) noexcept
{
    // Starting from -1, the first stand goes in slot 0; a ninth overwrites the oldest.
    newest = (newest + 1) % (int) stands.size();
    stands[(size_t) newest] = { sampleTime, position };
    count = count < (int) stands.size() ? count + 1 : count;
}

void PlayHead::HostStands::movedSince (int back, int64_t sampleTime, double position, double& beats,
                                       int64_t& span) const noexcept
{
    // Adding twice the size keeps the index non-negative: newest 1, back 3 gives (1-3+16)%8 = 6.
    const auto& stand = stands[(size_t) ((newest - back + 2 * (int) stands.size()) % (int) stands.size())];
    beats = position - stand.position;
    span = sampleTime - stand.sampleTime;
}
