#pragma once

#include "core/engine/EnginePosition.h"
#include "core/engine/PlayHead.h"
#include "core/engine/ReservedEvent.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <vector>

// How an engine block continues the one before it, in one place.
//
// Each block plays the stretch of the song from where its position lies to where its length, at
// its tempo, takes it, and queues what it strikes in beats from its start. The next block starts
// where the host or the engine's own clock puts it. Against where the last block was reckoned to
// end, that start is:
//
// - a jump (a locate, a loop, a seek, or a stretch no tempo explains): what sounds ends at once
//   and the block plays its stretch afresh;
// - drift: the events waiting in the queue move with the position, so that each keeps its beat;
//   past that point (the block starts further on) the stretch the last block did not reach is
//   played at once, late; short of it, what was played already is not played again.
//
// Drift comes from rounding (a host that counts its position in ticks) and, for a host that
// does not split its block where its tempo map changes the tempo, from the tempo: such a host
// reports the tempo at a block's start (or, on a ramp, that of the ramp's section) and moves on
// inside the block by its map. The block plays at the tempo the host moved at over its last
// blocks while it reported another (blockTempo), so that drift stays small. Whenever its sample
// time moves on by exactly the last block, the new position is drift however far the tempo took
// it, within what a tempo of 0 up to the fastest followed could reach (judgeHostMove). The notes
// the last block struck at its own tempo then keep a length between the ones its tempo and the
// new one give them (followDrift), and the notes it left behind sound at once with their whole
// length (forEachWindow); of several strikes of one key left behind only the last is struck, and
// one that a strike of its key would cut to a blip is passed over (the queue's insertion).
//
// The position tests per pattern and song are EnginePosition::test; a block's stretch is cut at
// the loop's end of a host that reports it loops, so nothing is struck where the host never goes.
namespace BlockContinuation
{
    //==============================================================================
    // What a host reported of a block, in the document's positions: its sample time (known or
    // not), where it stands, its tempo (known or not), and its loop's start and end (infinite
    // end: no loop).
    struct HostReport
    {
        juce::int64 sampleTime = 0;
        bool sampleTimeKnown = false;   // and telling (sampleTimeTells)
        double position = 0.0;
        double bpm = PlayHead::defaultBpm;
        bool tempoKnown = false;
        double loopStart = 0.0, loopEnd = HUGE_VAL;
    };

    // Whether the host's sample time for a block tells where it stands: not when the host tells
    // none, nor when it stands on the last block's while the position moved on as that block's
    // tempo takes it. A host that counts no time before its song's start (a pre-roll, a count-in)
    // reports one sample there for every block, and the first block past it then starts where no
    // block ended. Such a block is judged by its position.
    bool sampleTimeTells (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept;

    // Whether the host continues the last block it was followed through at the tempo it reported
    // for that block: its sample time moves on by exactly that block and its position by what a
    // tempo from 0 up to the fastest followed reaches. Then where it stood at the starts of its
    // blocks tells what tempo it moved at (PlayHead::HostStands); otherwise that begins anew.
    bool continuesAtOneTempo (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept;

    // The tempo a block of numSamples that follows the host plays at. The one the host reports,
    // unless, over its last blocks at that report (stands), as many samples as this block has
    // where it can, it moved by more than its ticks explain from what that tempo takes it: a host
    // on a ramp that reports the tempo its section starts with. The tempo it moved at then
    // predicts where this block ends far better, and its notes come where the host's map puts
    // them, within a block. A span too short for its ticks to tell a tempo asks an older stand;
    // the tempo is at most twice the reported one, which the host may go back to at any time.
    double blockTempo (const PlayHead::HostStands& stands, const HostReport& now, int numSamples,
                       double sampleRate) noexcept;

    // Where a block's stretch ends at the host's loop: its loop's end, unless the block starts
    // afresh (a start, a locate) at that end or a rounding short of it: a host that starts there
    // plays on from there, and one that goes back starts at the loop's start instead.
    double playsUpTo (const HostReport& now, bool startsAfresh) noexcept;

    // Learns how far a host's positions stray from where its blocks were reckoned to end while it
    // continues at the tempo it reports and the block plays at (reportedBpm): its rounding, which
    // leaves the last beats a block is reckoned to reach in doubt. Summed along a run, the strays
    // give each start against the first; the least of the sums is the start that lay furthest
    // back, and how far this one lies past it is how far it may lie past where the host is (a
    // host rounding up strays by less from block to block than that). A run starts anew with a
    // start, a move, or strays further than drift; float noise is none; at most half the drift
    // tolerance.
    void learnHostRounding (PlayHead::HostRounding& learnt, const PlayHead::FollowedBlock& last, const HostReport& now,
                            double reportedBpm) noexcept;

    // What the host's report of a block says of the last block the document followed (its
    // tempo being the one the block plays at, blockTempo):
    // - while its sample time moves on by exactly that block and the position lies within what
    //   tempi from 0 up to the fastest followed reach, the tempo step: the beats this block starts
    //   past where the last was reckoned to end (< 0: short of it); none within the host's
    //   rounding at an unchanged tempo, nor when the host tells no usable tempo;
    // - when its sample time moved elsewhere, a relocation of its own account, unless it is a
    //   looping host going back from its loop's end, which the last block reached, to its start.
    EnginePosition::HostMove judgeHostMove (const PlayHead::FollowedBlock& last, const HostReport& now) noexcept;

    // The coarse ticks (1/96 or 1/240 beat) two positions of a host both lie on; 0 when they
    // do not (a host counting finer ticks, samples or exact beats).
    double coarseHostTick (double a, double b) noexcept;

    // The beats of the song a block of blockBeats from position plays: no further than where a
    // looping host goes back (playsUpTo), where the next block is reckoned to start. A block the
    // host reports at its loop's end (a rounding past it) plays nothing: it goes back after it.
    inline double beatsPlayed (double position, double blockBeats, double playsUpTo) noexcept
    {
        const double toLoopEnd = playsUpTo - position;

        if (toLoopEnd <= 0.0)
            return toLoopEnd > -EnginePosition::hostDriftTolerance ? 0.0 : blockBeats;

        return juce::jmin (toLoopEnd, blockBeats);
    }

    //==============================================================================
    // Notes a drift made overdue, taken from the queue to be struck again as notes left behind.
    // Room for a fixed number, made before any block runs.
    class OverdueNotes
    {
    public:
        explicit OverdueNotes (int capacity = 1024) { notes.reserve ((size_t) juce::jmax (1, capacity)); }

    private:
        template <typename Matches>
        friend void followDrift (ReservedEventQueue&, UnsentNoteOns&, OverdueNotes&, double,
                                 const EnginePosition::TempoStep&, double, double, Matches&&);

        struct Note
        {
            ReservedEvent on, off;
            bool hasOff = false;
        };

        std::vector<Note> notes;
    };

    // The waiting events that match follow a drift of shift beats: each keeps its beat, and what
    // the drift puts before the block's start goes at once. A note-on that still waited (rounded
    // into this block) and is overdue so is struck again at once as a note left behind, keeping
    // its length. After a host's tempo step, a note-off of a note the last block struck keeps the
    // note a length between the ones the last block's tempo and this block's give it, and ends no
    // later than the next strike of its note. queuedOns and overdue are scratch, empty before and
    // after.
    template <typename Matches>
    void followDrift (ReservedEventQueue& queue, UnsentNoteOns& queuedOns, OverdueNotes& overdue, double shift,
                      const EnginePosition::TempoStep& step, double blockBpm, double sampleRate, Matches&& matches);

    // A note-off of a note struck in the last block, after a host's tempo step: true when it now
    // lies past its place.
    bool keepLengthOfNoteStruckLast (ReservedEvent& noteOff, double shift, const EnginePosition::TempoStep& step,
                                     double blockBpm) noexcept;

    //==============================================================================
    // Where a track's block lies in its loop, in the loop's beats.
    struct Stretch
    {
        double length = 0.0;    // the loop's length
        double start = 0.0;     // the block's start, less the lead of a jump, wrapped into the loop
        double end = 0.0;       // where the block ends: where the next block's start is reckoned
        double span = 0.0;      // beats from start to end, the lead included; may pass the loop
        double lead = 0.0;      // before a jump's start: entries that round to its first sample
        bool jump = true;
        double drift = 0.0;     // beats the block starts past where playing had reached (< 0: short)
        double reached = 0.0;   // where playing had reached, wrapped
    };

    // A stretch of the loop one pass of entries is taken from.
    struct Window
    {
        double h = 0.0, l = 0.0;   // from h up to l, round the loop's seam when l <= h
        double base = 0.0;         // beats from the block's start to h
        bool late = false;         // left behind by the last block: its entries go out at once
        double behind = 0.0;       // (late) beats from h to the block's start
    };

    // Which of a block's windows to play: a song that plays one pattern's tracks in several
    // places plays what every place left behind before what the block plays in place, so that
    // the queue takes the strikes of one note in the order they happen.
    enum class Part
    {
        all,
        leftBehind,
        inPlace
    };

    // Calls play (window) in order for the windows a block plays, until play returns false: first
    // what a forward drift left behind, one pass of the loop at most, late; then the block from its
    // start, or from where playing had reached when the last blocks played past its start. A
    // stretch longer than the loop is played in parts of at most half of it (at most maxParts),
    // each continuing the one before.
    template <typename Play>
    void forEachWindow (const Stretch& stretch, int maxParts, Part part, Play&& play);
}

//==============================================================================
template <typename Matches>
void BlockContinuation::followDrift (ReservedEventQueue& queue, UnsentNoteOns& queuedOns, OverdueNotes& overdue,
                                     double shift, const EnginePosition::TempoStep& step, double blockBpm,
                                     double sampleRate, Matches&& matches)
{
    const bool stepped = step.happened();
    const double sample = 1.0 / sampleRate * blockBpm / 60.0;
    // Events the last block rounded to its end are due from this block's first sample; those
    // further back waited for room in the host's block, and keep their distance from the first
    // that waited. What the drift puts before the block's start is overdue: it goes at once.
    const double due = -0.5 / sampleRate * (stepped ? step.fromBpm : blockBpm) / 60.0;
    bool clamped = false;

    const auto follow = [&] (double time)
    {
        const double moved = time - shift;

        if (time >= due && moved < 0.0)
        {
            clamped = true;
            return 0.0;
        }

        return moved;
    };

    // The overdue note-on, taken out, whose note-off this is: its first after it of its note.
    const auto owingOff = [&] (const ReservedEvent& off) -> OverdueNotes::Note*
    {
        for (auto& n : overdue.notes)
            if (! n.hasOff && n.on.owner == off.owner && n.on.channel == off.channel && n.on.note == off.note
                && n.on.output == off.output && n.on.noteId == off.noteId)
                return &n;
        return nullptr;
    };

    for (auto it = queue.begin(); it != queue.end();)
    {
        auto& e = *it;

        if (! matches (e))
        {
            ++it;
            continue;
        }

        if (e.isNoteOn)
        {
            if (e.time >= due && e.time - shift < 0.0 && overdue.notes.size() < overdue.notes.capacity())
            {
                auto on = e;
                on.time -= shift;
                overdue.notes.push_back ({ on, {}, false });
                it = queue.erase (it);
                continue;
            }

            if (stepped)
                queuedOns.add (e);

            e.time = follow (e.time);
        }
        else if (auto* owed = owingOff (e))
        {
            owed->off = e;
            owed->off.time -= shift;
            owed->hasOff = true;
            it = queue.erase (it);
            continue;
        }
        else if (! stepped || queuedOns.takesNoteOff (e))
        {
            // An off whose on is still waiting moves with it, and ends at least a sample after it.
            const bool onWaits = e.sinceNoteOn >= 0.0 && e.time - e.sinceNoteOn >= due;
            const double on = onWaits ? follow (e.time - e.sinceNoteOn) : 0.0;
            e.time = follow (e.time);

            if (onWaits)
            {
                e.time = juce::jmax (e.time, on + sample);
                e.sinceNoteOn = e.time - on;
            }
        }
        else
        {
            const bool wasDue = e.time >= due;

            keepLengthOfNoteStruckLast (e, shift, step, blockBpm);

            if (wasDue && e.time < 0.0)
            {
                e.time = 0.0;
                clamped = true;
            }
        }

        ++it;
    }

    queuedOns.clear();

    // Moved alike, events keep their order in time but not in the queue's order, which takes the
    // ones on one sample by kind and note: a move brings some onto a sample together, or parts
    // them. The lengths kept after a tempo step move each note-off by its own, and what is overdue
    // meets at the block's start.
    if (shift != 0.0 || stepped || clamped)
        queue.stableSort ([blockBpm, sampleRate] (const ReservedEvent& a, const ReservedEvent& b)
                          { return compareReservedEvents (blockBpm, sampleRate, a, b); });

    // Struck again at once, in the order they were queued, past their place by as much as they
    // are overdue; each keeps its length.
    for (auto& n : overdue.notes)
    {
        if (! n.hasOff)
            continue;

        const double late = -n.on.time;
        n.on.time = 0.0;
        n.on.lateBy += late;
        n.off.time += late;
        n.off.lateBy += late;
        insertReservedNote (queue, n.on, n.off, blockBpm, sampleRate);
    }

    overdue.notes.clear();
}

template <typename Play>
void BlockContinuation::forEachWindow (const Stretch& s, int maxParts, Part which, Play&& play)
{
    const double L = s.length;

    const auto partsOf = [&] (double beats)
    {
        return beats < L ? 1 : (int) juce::jlimit (1.0, (double) juce::jmax (1, maxParts), std::ceil (beats / (0.5 * L)));
    };

    // A window is as long as the stretch it stands for. Its ends come from wrapping positions
    // apart, so the ends of a stretch of next to nothing may round the wrong way round: taken as
    // they are they would reach round the loop, a whole pass. Such a window, and one from h round
    // to the same place that is not a whole pass, plays nothing.
    const auto emptyOrPlayed = [&] (const Window& w, double beats)
    {
        const double reaches = w.h < w.l ? w.l - w.h : L - w.h + w.l;
        return std::abs (reaches - beats) > 0.5 * L || play (w);
    };

    // The part-th of parts equal stretches of beats from h0, the last ending exactly at l1.
    const auto cut = [L] (Window& w, double h0, double l1, double beats, int part, int parts)
    {
        w.h = part == 0 ? h0 : EnginePosition::wrap (h0 + part * beats / parts, L);
        w.l = part == parts - 1 ? l1 : EnginePosition::wrap (h0 + (part + 1) * beats / parts, L);
    };

    if (! s.jump && s.drift > 0.0 && which != Part::inPlace)
    {
        // What the last block left behind, from where playing had reached; of more than a pass,
        // the pass before the block's start.
        const double beats = juce::jmin (s.drift, L);
        const double from = s.drift < L ? s.reached : s.start;
        const int parts = juce::jmin (juce::jmax (1, maxParts), (int) std::ceil (beats / (0.5 * L)));

        for (int part = 0; part < parts; ++part)
        {
            Window w;
            cut (w, from, s.start, beats, part, parts);
            w.late = true;
            w.behind = beats - part * beats / parts;

            if (! emptyOrPlayed (w, beats / parts))
                return;
        }
    }

    const double ahead = ! s.jump && s.drift < 0.0 ? -s.drift : 0.0;

    if (which == Part::leftBehind || ahead >= s.span)
        return;

    const double h0 = ahead > 0.0 ? s.reached : s.start;
    const double beats = s.span - ahead;
    const int parts = partsOf (beats);

    for (int part = 0; part < parts; ++part)
    {
        Window w;
        cut (w, h0, s.end, beats, part, parts);
        w.base = (ahead > 0.0 ? ahead : -s.lead) + part * beats / parts;

        if (! emptyOrPlayed (w, beats / parts))
            return;
    }
}
