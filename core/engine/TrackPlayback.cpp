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
    const double blockBeats = context.beats >= 0.0 ? context.beats
                                                    : context.blockSize / context.sampleRate * context.bpm / 60.0;

    BlockContinuation::Stretch stretch;
    stretch.length = L;
    stretch.jump = context.positionCode == EnginePosition::jump;
    // A block that does not continue the last one also plays the entries up to half a sample
    // before its start: they round to its first sample, and no block before played them.
    stretch.lead = stretch.jump ? 0.5 / context.sampleRate * context.bpm / 60.0 : 0.0;
    stretch.span = blockBeats + stretch.lead;
    stretch.start = EnginePosition::wrap (EnginePosition::wrap (context.startPosition, L) - stretch.lead, L);
    stretch.end = EnginePosition::blockEnd (context.startPosition, blockBeats, L);
    stretch.drift = context.driftShift;
    stretch.reached = context.lastRenderedPosition;

    const int channel = midiOutChannel.load();
    auto* output = midiOutput.load();

    const ScopedSpinLock lock (scheduleLock);

    if (schedule.empty())
        return;

    // No more windows than the queue can take notes.
    BlockContinuation::forEachWindow (stretch, queue.capacity(), context.part, [&] (const BlockContinuation::Window& window)
    {
        if (! queue.makeRoom (2))
            return false;

        playWindow (window, context, queue, channel, output);
        return true;
    });
}

void Track::playWindow (const BlockContinuation::Window& window, const TrackBlockContext& context,
                        ReservedEventQueue& queue, int channel, MidiOutputPort* output)
{
    const double L = context.loopLength;
    const double off = context.startOffset;
    const double h = window.h, l = window.l;
    const double earliest = schedule.begin()->time;
    const double latest = schedule.rbegin()->time;

    for (int frame = 0; frame < 3; ++frame)
    {
        const double t = (frame - 1) * L - off;

        // Which entries a block plays is decided by these ranges alone, in the schedule's own
        // beats: where one block ends is computed as the next one computes its start, so an
        // entry on that bound is played by exactly one of them, whatever the rounding.
        const double fromH = h + t;               // the window's start in this frame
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

        // Entries a window left behind go out at once, struck at the block's start (origin, in
        // this frame) origin - e.time beats after their place. After a tempo step they keep
        // their whole length; after a rounding's drift they end at their place.
        const auto late = [&] (double origin)
        {
            return [&, origin] (const ScheduledNote& e)
            {
                const double lateness = origin - e.time;

                if (context.afterTempoStep)
                    emitScheduledNote (e, window.base, window.base + e.length, context, queue, channel, output,
                                       lateness, lateness);
                else
                    emitScheduledNote (e, window.base, window.base + e.length - lateness, context, queue, channel,
                                       output, lateness);
            };
        };
        const auto inPlace = [&] (double origin)
        {
            return [&, origin] (const ScheduledNote& e) { scheduleEntry (e, window, origin, context, queue, channel, output); };
        };

        if (window.late)
        {
            if (h < l)
            {
                forRange (h, l, late (fromH + window.behind));
            }
            else
            {
                forRange (h, L, late (fromH + window.behind));
                forRange (0.0, l, late (fromSeam + window.behind));
            }
        }
        else if (h < l)
        {
            forRange (h, l, inPlace (fromH));
        }
        else
        {
            forRange (h, L, inPlace (fromH));
            forRange (0.0, l, inPlace (fromSeam));
        }
    }
}

void Track::scheduleEntry (const ScheduledNote& entry, const BlockContinuation::Window& window, double origin,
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
                               ReservedEventQueue& queue, int channel, MidiOutputPort* output, double struckLateBy,
                               double endsLateBy)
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
    noteOn.lateBy = struckLateBy;
    noteOff.lateBy = endsLateBy;
    insertReservedNote (queue, noteOn, noteOff, context.bpm, context.sampleRate);
}
