#pragma once

#include <cmath>

// Position arithmetic of the engine: wrapping into a loop and telling a jump from a drift.
namespace EnginePosition
{
    enum Code : int
    {
        exact = 0,
        driftForward = 1,
        driftBackward = 2,
        jump = 3
    };

    // A song that does not loop is still wrapped, at this length.
    inline constexpr double nonLoopingSongLength = 240000.0;

    // Where a pattern or the song stands before the engine has played it, or after a block that
    // played nothing: the next block that plays is a jump, so it plays its whole window.
    inline constexpr double notRendered = -10000.0;

    // Differences up to this many beats are drift, absorbed by moving the waiting events. The
    // engine's own clocks add exact block lengths, so anything more is a move.
    inline constexpr double driftTolerance = 0.0001;

    // A host may report its position rounded to a grid of ticks (Ardour counts 1920 to the
    // beat, others 960; most report samples or exact doubles). Each block's start is then off
    // by up to half a tick, so two blocks disagree by up to a tick: still drift. Twice the
    // coarser tick, 1/480 beat (about a millisecond at 120 bpm), keeps a margin; a loop, a
    // click in the timeline, a nudge or a tempo jump moves further.
    inline constexpr double hostDriftTolerance = 1.0 / 480.0;

    // The coarsest ticks a host counts its position in that the engine follows exactly (some
    // count 96 or 240 to the beat): two of its positions differ by up to a tick from how far it
    // moved between them, whatever the tempo.
    inline constexpr double coarsestHostTick = 1.0 / 96.0;

    // How far a host moves at its tempo before its ticks weigh little against the move: over
    // less, a tempo read from its positions may be its rounding.
    inline constexpr double tellingHostMove = 4.0 * coarsestHostTick;

    // A host that reports its tempo at the start of each block moves its position within the
    // block by its tempo map: when the tempo changes inside a block it does not split, the next
    // block starts past where the last one, rendered at the tempo reported for it, was reckoned
    // to end (short of it, when the tempo fell). The transport that follows the host tells the
    // engine so, and by how much, for the block after such a change.
    struct TempoStep
    {
        double shift = 0.0;      // beats past (< 0: short of) where the last block was reckoned to end
        double fromBpm = 0.0;    // the tempo the last block was rendered at
        double fromBeats = 0.0;  // its length in beats at that tempo

        bool happened() const noexcept { return shift != 0.0 && fromBpm > 0.0; }
    };

    // How the host moved since the block before, as it reported it: a tempo step, or a
    // relocation of its own account (its sample time did not move on by that block).
    struct HostMove
    {
        TempoStep step;
        bool relocated = false;
        bool loopedBack = false;   // from its loop's end, which the last block reached, to its start
        // The coarse ticks both positions lie on (1/96 or 1/240 beat), 0 when finer: a move
        // within one is the host's rounding, not a step nor a jump.
        double tick = 0.0;
    };

    // How far a block's start may lie from where the last block ended and still continue it:
    // rounding either way, and a tempo step of the host; none after a relocation the host made.
    // And where a looping host goes back: the block plays nothing from there on (infinite when it
    // does not loop there).
    struct Continuation
    {
        double tolerance = driftTolerance;
        TempoStep step;
        bool relocated = false;
        double playsUpTo = HUGE_VAL;
        // A looping host went back to its loop's start: what the blocks before played ahead of
        // the host lay before the loop's end, none of it in the pass that begins.
        bool loopedBack = false;
        // Beats before a block's reckoned end its host's rounding leaves in doubt: the host may
        // not reach them in this block. The tracks stop short of them; the next block plays them
        // at its start when the host continues there, none when it moves away.
        double heldBack = 0.0;
    };

    struct Change
    {
        int code = exact;
        double shift = 0.0;   // beats the waiting events move back by
    };

    // x modulo length, in 0..length, length itself excluded (length > 0): a rounding below 0
    // is 0, not a position that no window reaches.
    inline double wrap (double x, double length) noexcept
    {
        // Most positions a block meets lie in the loop already; fmod would give them back as
        // they are, at the cost of a library call.
        if (x >= 0.0 && x < length)
            return x;

        const double r = std::fmod (x, length);

        if (! (r < 0.0))
            return r;

        const double up = r + length;
        return up < length ? up : 0.0;
    }

    // The step under a position given in beats from a pattern's start: the nearest step,
    // halves away from zero, wrapped into the track's steps (numSteps > 0).
    inline int stepUnder (double beats, int stepsPerBeat, int numSteps) noexcept
    {
        const double nearest = std::round (beats * stepsPerBeat);

        if (! std::isfinite (nearest))
            return 0;

        // Exact for whole numbers, and never out of an integer's range.
        const int wrapped = (int) std::fmod (nearest, (double) numSteps);
        return wrapped < 0 ? wrapped + numSteps : wrapped;
    }

    // Where a block of blockBeats starting at position ends, wrapped into 0..length. It is
    // where a clock that adds the block's length starts the next block, so the two meet
    // exactly. Far from the start a position's last digits cannot hold the length (at 1e15
    // beats a double steps by 0.125) and the block would end where it began: there the length
    // is added after wrapping.
    inline double blockEnd (double position, double blockBeats, double length) noexcept
    {
        const double sum = position + blockBeats;

        if (std::abs ((sum - position) - blockBeats) <= 1.0e-9)
            return wrap (sum, length);

        return wrap (wrap (position, length) + blockBeats, length);
    }

    // now u (wrapped into 0..L) against where the last block ended, o; differences up to
    // tolerance are drift. A position that is not a number is a jump.
    inline Change test (double u, double o, double length, double tolerance = driftTolerance) noexcept
    {
        if (u == o)
            return {};

        const double d = u - o;
        double v;
        bool forward;

        if (u > o)
        {
            forward = d <= length * 0.5;
            v = forward ? d : d - length;
        }
        else
        {
            forward = ! (o - u <= length * 0.5);
            v = forward ? d + length : d;
        }

        if (! (std::abs (v) <= tolerance))
            return { jump, v };

        return { forward ? driftForward : driftBackward, v };
    }

    // The same for a block that may follow a tempo step of the host: its start is expected the
    // step's shift past o, and differences from there up to the tolerance are drift as well. A
    // pattern or the song that the last block did not play still jumps. The step is known from
    // the host's own positions, however far it reaches round the loop: the tracks play what it
    // left behind, or skip what was played ahead of it.
    inline Change test (double u, double o, double length, const Continuation& continuation) noexcept
    {
        if (continuation.relocated)
            return { jump, u - o };

        const auto& step = continuation.step;

        if (! step.happened() || ! (o >= 0.0 && o < length))
            return test (u, o, length, continuation.tolerance);

        const auto rest = test (u, wrap (o + step.shift, length), length, continuation.tolerance);
        const double v = step.shift + rest.shift;

        if (rest.code == jump || std::isnan (v))
            return { jump, v };

        return { v > 0.0 ? driftForward : v < 0.0 ? driftBackward : exact, v };
    }
}
