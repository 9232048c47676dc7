// A track's share of one engine block: recording the input into the grid (through the message
// thread) and turning the schedule entries due in the block into note events.

#include "core/model/Track.h"

#include "core/engine/EnginePosition.h"
#include "core/engine/SpinLock.h"
#include "core/model/TrackLogText.h"
#include "core/TrevantDocument.h"

#include <cmath>

namespace
{
constexpr float largestDrawBelowOne = 0.99999994f;
}

void Track::processBlock (const TrackBlockContext& context, ReservedEventQueue& queue)
{
    const double loopLength = context.loopLength;

    if (! (loopLength > 0.0) || ! (context.bpm > 0.0) || ! (context.sampleRate > 0.0)
        || context.blockSize <= 0 || ! std::isfinite (context.startPosition))
        return;

    if (! context.on || ! context.playing)
        return;

    if (context.records && context.record && rec.load() == 1)
        recordInput (context);

    if (isAudibleInBlock (context.blockCounter) && ! context.hold && context.plays)
        playSchedule (context, queue);
}

//==============================================================================
void Track::recordInput (const TrackBlockContext& context)
{
    if (context.input == nullptr)
        return;

    const double beatsPerSecond = context.bpm / 60.0;
    const bool isHosted = document != nullptr && document->hosted;
    const double latency = isHosted ? 0.0
                                    : (context.blockSize / context.sampleRate * 1000.0 + 200.0) * beatsPerSecond / 1000.0;
    const int perBeat = getSubdiv();
    const int steps = getNumSteps();
    bool wrote = false;

    for (const auto metadata : *context.input)
    {
        if (metadata.numBytes < 3)
            continue;

        const int type = metadata.data[0] & 0xf0;

        if (type != 0x90 && type != 0x80)
            continue;

        const int note = metadata.data[1] & 0x7f;
        const int velocity = metadata.data[2] & 0x7f;
        const double t = context.startPosition + metadata.samplePosition / context.sampleRate * beatsPerSecond - latency;
        auto& slot = recordSlots[(size_t) note];

        if (type == 0x90 && velocity > 0)
        {
            slot = { t, (float) velocity / 127.0f };
            continue;
        }

        if (! (slot.velocity > 0.0f))
            continue;

        const double ticks = std::nearbyint ((t - slot.startBeat) * ticksPerBeat);
        const double inLoop = EnginePosition::wrap (slot.startBeat, context.loopLength) - context.startOffset;
        const double step = std::round (perBeat * inLoop);

        if (step >= 0.0 && step < steps)
        {
            const auto scope = recordFifo.write (1);

            if (scope.blockSize1 + scope.blockSize2 > 0)
            {
                auto& recordedNote = recordQueue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
                recordedNote.step = (int) step;
                recordedNote.note = note;
                recordedNote.velocity = slot.velocity;
                recordedNote.durationTick = (int) juce::jlimit (-2.0e9, 2.0e9, ticks);
                wrote = true;
            }
        }

        slot.velocity = 0.0f;
    }

    if (wrote)
    {
        recorded.exchange (true);
        if (document != nullptr)
            document->noteRecordedNotes();
    }
}

void Track::handleAsyncUpdate()
{
    if (recorded.exchange (false))
        applyRecordedNotes();
}

void Track::applyRecordedNotes()
{
    int applied = 0;

    while (recordFifo.getNumReady() > 0)
    {
        RecordedNote recordedNote;

        {
            const auto scope = recordFifo.read (1);
            recordedNote = recordQueue[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        // The grid may have changed size since the engine took the note.
        if (! juce::isPositiveAndBelow (recordedNote.step, getNumSteps()))
            continue;

        NoteData data;
        data.velocity = recordedNote.velocity;
        data.durationTick = recordedNote.durationTick;
        writeCell (recordedNote.step, recordedNote.note, data);
        ++applied;
    }

    if (applied == 0)
        return;

    updateSchedule (true);
    markDocumentChanged();
    notifyInfoListeners (TrackInfoFlag::notes);
}

//==============================================================================
void Track::playSchedule (const TrackBlockContext& context, ReservedEventQueue& queue)
{
    const double L = context.loopLength;
    const double blockBeats = context.blockSize / context.sampleRate * context.bpm / 60.0;
    const bool isJump = context.positionCode == EnginePosition::jump;

    // A block that does not continue the last one also plays the entries up to half a sample
    // before its start: they round to its first sample, and no block before played them.
    const double lead = isJump ? 0.5 / context.sampleRate * context.bpm / 60.0 : 0.0;
    const double span = blockBeats + lead;
    const double start = isJump ? EnginePosition::wrap (EnginePosition::wrap (context.startPosition, L) - lead, L)
                                : EnginePosition::wrap (context.startPosition, L);
    const double end = EnginePosition::blockEnd (context.startPosition, blockBeats, L);
    const int channel = midiOutChannel.load();
    auto* output = midiOutput.load();

    const ScopedSpinLock lock (scheduleLock);

    if (schedule.empty())
        return;

    struckLate.reset();

    // A block longer than the loop plays every pass of it: it is played in stretches of at most
    // half the loop, each continuing the one before. No more stretches than the queue can take
    // notes.
    const auto partsOf = [&] (double length)
    {
        return length < L ? 1 : (int) juce::jmin (std::ceil (length / (0.5 * L)), (double) queue.capacity());
    };
    // The part-th of parts equal stretches of length beats from h0, the last ending exactly at l1.
    const auto stretch = [L] (PlayWindow& window, double h0, double l1, double length, int part, int parts)
    {
        window.h = part == 0 ? h0 : EnginePosition::wrap (h0 + part * length / parts, L);
        window.l = part == parts - 1 ? l1 : EnginePosition::wrap (h0 + (part + 1) * length / parts, L);
    };

    // A forward drift whose gap and first stretch together reach round the loop (a host's tempo
    // step of a good part of it, or a block nearly as long as it) would find where playing had
    // reached inside that stretch. The gap is then played first, late, in stretches of at most
    // half the loop, and one pass of it at most: a note the host passed more than once in a
    // block it rendered at another tempo sounds once.
    const double behind = context.positionCode == EnginePosition::driftForward ? context.driftShift : 0.0;
    const bool lateFirst = behind > 0.0 && behind + span / partsOf (span) >= L;

    // A backward drift of half the loop or more (a host's steep fall of tempo, which let the
    // last blocks play that far ahead): the stretch already played is skipped, however many
    // passes of the loop it held, and the block plays on from where playing had reached.
    const double ahead = context.positionCode == EnginePosition::driftBackward ? -context.driftShift : 0.0;
    const bool skipsAhead = ahead >= 0.5 * L;

    if (skipsAhead && ahead >= span)
        return;

    if (lateFirst)
    {
        const double lateSpan = juce::jmin (behind, L);
        const int lateParts = (int) std::ceil (lateSpan / (0.5 * L));
        const double lateStart = EnginePosition::wrap (start - lateSpan, L);

        for (int part = 0; part < lateParts && queue.makeRoom (2); ++part)
        {
            PlayWindow window;
            stretch (window, lateStart, start, lateSpan, part, lateParts);
            window.m = window.h;
            window.late = true;
            window.behind = lateSpan - part * lateSpan / lateParts;
            window.gap = behind;
            playWindow (window, context, queue, channel, output);
        }
    }

    // The block: from its start, or past what was played ahead of it.
    const double h0 = skipsAhead ? context.lastRenderedPosition : start;
    const double length = skipsAhead ? span - ahead : span;
    const double base0 = skipsAhead ? ahead : -lead;
    const bool continues = ! lateFirst && ! skipsAhead;
    const int parts = partsOf (length);

    for (int part = 0; part < parts && queue.makeRoom (2); ++part)
    {
        PlayWindow window;
        stretch (window, h0, end, length, part, parts);
        window.m = part == 0 && continues ? context.lastRenderedPosition : window.h;
        window.code = part == 0 && continues ? context.positionCode : EnginePosition::exact;
        window.base = base0 + part * length / parts;

        // A rest past the skip shorter than rounding: an empty window, not a whole pass.
        if (! (skipsAhead && window.h == window.l))
            playWindow (window, context, queue, channel, output);
    }
}

void Track::playWindow (const PlayWindow& window, const TrackBlockContext& context, ReservedEventQueue& queue,
                        int channel, MidiOutputPort* output)
{
    const double L = context.loopLength;
    const double off = context.startOffset;
    const double h = window.h, l = window.l, m = window.m;
    const double earliest = schedule.begin()->time;
    const double latest = schedule.rbegin()->time;

    for (int frame = 0; frame < 3; ++frame)
    {
        const double t = (frame - 1) * L - off;

        // Which entries a block plays is decided by these ranges alone, in the schedule's own
        // beats: where one block ends is computed as the next one computes its start, so an
        // entry on that bound is played by exactly one of them, whatever the rounding.
        const double fromH = h + t;               // the block's start in this frame
        const double fromSeam = t - (L - h);      // the same, for entries past the loop's seam

        // Entries with a + t <= time < b + t, in time order; f receives each. A range outside
        // the schedule's span costs no search (most frames, and most song instances).
        const auto forRange = [&] (double a, double b, auto&& f)
        {
            const double from = a + t, to = b + t;

            if (to <= earliest || from > latest)
                return;

            for (auto it = schedule.lower_bound (from); it != schedule.end() && it->time < to; ++it)
                f (*it);
        };

        const auto testAfter = [&] (double origin)
        {
            return [&, origin] (const ScheduledNote& e) { scheduleEntry (e, window, origin, context, queue, channel, output); };
        };
        const auto testFrom = [&] (double from, double origin)
        {
            return [&, from, origin] (const ScheduledNote& e)
            {
                if (e.time >= from + t)
                    scheduleEntry (e, window, origin, context, queue, channel, output);
            };
        };
        // An entry the gap left behind goes out at once, its place origin - e.time beats back.
        // After a host's tempo step the gap is a stretch of the last block, where the entry
        // would have been struck: it keeps its whole length. After a drift, whose gap is only a
        // host's rounding, it ends the gap earlier.
        const auto playLate = [&] (const ScheduledNote& e, double origin, double gap)
        {
            if (juce::isPositiveAndBelow (e.note, numNotes))
            {
                if (struckLate.test ((size_t) e.note))
                    return;

                struckLate.set ((size_t) e.note);
            }

            if (context.afterTempoStep)
                emitScheduledNote (e, window.base, window.base + e.length, context, queue, channel, output,
                                   origin - e.time);
            else
                emitScheduledNote (e, window.base, window.base + e.length - gap, context, queue, channel, output);
        };
        const auto lateBefore = [&] (double gap)
        {
            return [&, gap] (const ScheduledNote& e)
            {
                if (e.time < fromH)
                    playLate (e, fromH, gap);
                else
                    scheduleEntry (e, window, fromH, context, queue, channel, output);
            };
        };
        // Entries before the loop's seam, the block's start lying after it.
        const auto allLate = [&] (double gap)
        {
            return [&, gap] (const ScheduledNote& e) { playLate (e, fromH + L, gap); };
        };

        if (window.late)
        {
            // The block's start lies window.behind beats after this window's start.
            const auto lateFrom = [&] (double origin)
            {
                return [&, origin] (const ScheduledNote& e) { playLate (e, origin, window.gap); };
            };

            if (h < l)
            {
                forRange (h, l, lateFrom (fromH + window.behind));
            }
            else
            {
                forRange (h, L, lateFrom (fromH + window.behind));
                forRange (0.0, l, lateFrom (fromSeam + window.behind));
            }

            continue;
        }

        switch (window.code)
        {
            case EnginePosition::driftBackward:
                // The entries before m were played by the previous block.
                if (h < m && m < l)
                {
                    forRange (h, l, testFrom (m, fromH));
                }
                else if (l < h && h < m)
                {
                    forRange (h, L, testFrom (m, fromH));
                    forRange (0.0, l, testAfter (fromSeam));
                }
                else if (m < l && l < h)
                {
                    forRange (0.0, l, testFrom (m, fromSeam));
                }
                break;

            case EnginePosition::driftForward:
                // The entries between m and h were never covered: they go out at once, late.
                if (h < l && m < h)
                {
                    forRange (m, l, lateBefore (h - m));
                }
                else if (h < l && m > l)
                {
                    const double gap = L - m + h;
                    forRange (m, L, allLate (gap));
                    forRange (0.0, l, lateBefore (gap));
                }
                else if (l <= h && l < m && m < h)
                {
                    forRange (m, L, lateBefore (h - m));
                    forRange (0.0, l, testAfter (fromSeam));
                }
                break;

            default:
                if (h < l)
                {
                    forRange (h, l, testAfter (fromH));
                }
                else
                {
                    forRange (h, L, testAfter (fromH));
                    forRange (0.0, l, testAfter (fromSeam));
                }
                break;
        }
    }
}

void Track::scheduleEntry (const ScheduledNote& entry, const PlayWindow& window, double origin,
                           const TrackBlockContext& context, ReservedEventQueue& queue, int channel,
                           MidiOutputPort* output)
{
    // Beats from the window's start to the entry.
    const double e = entry.time - origin;
    const double s = std::nearbyint (e / (context.bpm / 60.0) * context.sampleRate);

    if (s < 0.0 || std::isnan (s))
    {
        char line[200];
        formatNegativeOffsetLine (line, sizeof (line), (long long) juce::jlimit (-9.0e18, 9.0e18, std::isnan (s) ? 0.0 : s),
                                  e, window.h, window.l, entry.note);

        if (document != nullptr)
            document->getEngineLog().post (line);

        return;
    }

    // An entry of the lead before a block's start goes out at its first sample.
    const double start = e + window.base;
    emitScheduledNote (entry, juce::jmax (0.0, start), start + entry.length, context, queue, channel, output);
}

void Track::emitScheduledNote (const ScheduledNote& entry, double start, double end, const TrackBlockContext& context,
                               ReservedEventQueue& queue, int channel, MidiOutputPort* output, double lateBy)
{
    const auto serial = (size_t) (entry.noteSerial & (ScheduledNote::numSerials - 1));
    bool pass;

    if (entry.isFirstSubstep)
    {
        const float r = juce::jmin (random.nextFloat(), largestDrawBelowOne);
        pass = entry.probability > r;
        probabilityDraws[serial] = pass ? 1 : 0;
    }
    else
    {
        pass = probabilityDraws[serial] != 0;
    }

    if (! pass)
        return;

    // A note whose length is zero or negative still ends one sample after it starts: the queue
    // places the off after where the on went.
    ReservedEvent noteOn { true, channel, entry.note, entry.velocity, start, this, output };
    ReservedEvent noteOff { false, channel, entry.note, 0.0f, end, this, output };
    noteOff.lateBy = lateBy;
    insertReservedNote (queue, noteOn, noteOff, context.bpm, context.sampleRate);
}
