#include "core/engine/ReservedEvent.h"

#include "core/engine/EnginePosition.h"

#include <cmath>
#include <functional>
#include <limits>

int sampleOffsetOf (double timeInBeats, double bpm, double sampleRate) noexcept
{
    double samples = timeInBeats / (bpm / 60.0) * sampleRate;

    // Rounded half to even, as nearbyint rounds in the default mode, without a call into the
    // library: every comparison of the queue's order rounds twice or three times. Adding and
    // taking away 1.5 x 2^52 leaves no bits below the unit for |x| < 2^51; further out it is
    // clamped below anyway.
    if (std::abs (samples) < 2251799813685248.0)
    {
        const double shifted = samples + 6755399441055744.0;
        samples = shifted - 6755399441055744.0;
    }

    if (std::isnan (samples))
        return 0;

    constexpr double lowest = (double) std::numeric_limits<int>::min();
    constexpr double highest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (lowest, highest, samples);
}

juce::uint8 velocityToByte (float velocity) noexcept
{
    const float scaled = std::nearbyint (velocity * 127.0f);

    if (! (scaled > 1.0f))     // also catches NaN
        return 1;

    return (juce::uint8) juce::jmin (127.0f, scaled);
}

juce::MidiMessage makeMidiMessage (const ReservedEvent& event) noexcept
{
    const int c = juce::jlimit (0, 15, event.channel - 1);
    const auto note = (juce::uint8) (event.note & 0x7f);

    if (event.isNoteOn)
        return juce::MidiMessage ((juce::uint8) (0x90 | c), note, velocityToByte (event.velocity));

    return juce::MidiMessage ((juce::uint8) (0x80 | c), note, (juce::uint8) 0);
}

ReservedEventQueue::ReservedEventQueue (int capacity)
    : nodes ((size_t) juce::jmax (1, capacity))
{
    // Each slot's height comes from a fixed hash of its index: no random state, and heights
    // independent of where the events fall in the order.
    heights.resize (nodes.size());
    upperBase.resize (nodes.size());
    int32_t upperLinks = 0;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto bits = (uint64_t) i + 0x9e3779b97f4a7c15ull;
        bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ull;
        bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebull;
        bits ^= bits >> 31;

        int height = 1;
        while (height < maxLevels && (bits & 3) == 0)
        {
            ++height;
            bits >>= 2;
        }

        heights[i] = (uint8_t) height;
        upperBase[i] = upperLinks;
        upperLinks += height - 1;
    }

    upperNext.assign ((size_t) upperLinks, -1);
    upperPrev.assign ((size_t) upperLinks, -1);
    clear();
}

void ReservedEventQueue::clear() noexcept
{
    head = tail = -1;
    count = 0;
    lateStrikesOf.fill (0);

    for (auto& first : heads)
        first = -1;

    for (auto& hint : hints)
        hint = -1;

    const auto n = (int32_t) nodes.size();
    for (int32_t i = 0; i < n; ++i)
        nodes[(size_t) i].next = i + 1 < n ? i + 1 : -1;

    freeList = 0;
}

ReservedEventQueue::iterator ReservedEventQueue::insert (iterator pos, const ReservedEvent& event) noexcept
{
    if (freeList < 0)
        return end();

    const auto index = freeList;
    auto& node = nodes[(size_t) index];
    freeList = node.next;

    node.event = event;
    node.next = pos.index;

    if (event.isLateStrike())
        ++lateStrikesOf[keyOf (event)];
    node.prev = pos.index < 0 ? tail : nodes[(size_t) pos.index].prev;

    if (node.prev < 0) head = index;
    else nodes[(size_t) node.prev].next = index;

    if (node.next < 0) tail = index;
    else nodes[(size_t) node.next].prev = index;

    // On each upper level the new node follows the nearest earlier node that reaches it: walk
    // back from the one found a level below.
    int32_t before = node.prev;

    for (int level = 1; level < heights[(size_t) index]; ++level)
    {
        while (before >= 0 && heights[(size_t) before] <= level)
            before = prevRef (level - 1, before);

        const auto after = before < 0 ? heads[level] : nextRef (level, before);
        nextRef (level, index) = after;
        prevRef (level, index) = before;

        if (before < 0) heads[level] = index;
        else nextRef (level, before) = index;

        if (after >= 0)
            prevRef (level, after) = index;
    }

    ++count;
    ++inserted;
    return { this, index };
}

ReservedEventQueue::iterator ReservedEventQueue::erase (iterator pos) noexcept
{
    jassert (pos.index >= 0);

    for (auto& hint : hints)
        if (hint == pos.index)
            hint = -1;

    for (int level = 1; level < heights[(size_t) pos.index]; ++level)
    {
        const auto before = prevRef (level, pos.index), after = nextRef (level, pos.index);

        if (before < 0) heads[level] = after;
        else nextRef (level, before) = after;

        if (after >= 0)
            prevRef (level, after) = before;
    }

    auto& node = nodes[(size_t) pos.index];
    const auto next = node.next;

    if (node.event.isLateStrike())
        --lateStrikesOf[keyOf (node.event)];

    if (node.prev < 0) head = node.next;
    else nodes[(size_t) node.prev].next = node.next;

    if (node.next < 0) tail = node.prev;
    else nodes[(size_t) node.next].prev = node.prev;

    node.event = {};
    node.prev = -1;
    node.next = freeList;
    freeList = pos.index;
    --count;
    return { this, next };
}

void ReservedEventQueue::relinkUpperLevels() noexcept
{
    int32_t last[maxLevels];

    for (int level = 1; level < maxLevels; ++level)
    {
        heads[level] = -1;
        last[level] = -1;
    }

    for (int32_t i = head; i >= 0; i = nodes[(size_t) i].next)
    {
        for (int level = 1; level < heights[(size_t) i]; ++level)
        {
            prevRef (level, i) = last[level];
            nextRef (level, i) = -1;

            if (last[level] < 0) heads[level] = i;
            else nextRef (level, last[level]) = i;

            last[level] = i;
        }
    }
}

namespace
{
// Within a sample: offs of earlier notes, then ons, then offs of notes struck on this very sample.
int phaseOf (const ReservedEvent& e, int offset, double bpm, double sampleRate) noexcept
{
    if (e.isNoteOn)
        return 1;

    const bool ownOnHere = e.sinceNoteOn >= 0.0 && sampleOffsetOf (e.time - e.sinceNoteOn, bpm, sampleRate) == offset;
    return ownOnHere ? 2 : 0;
}

// The queue order past the sample: output, phase, channel, note.
bool comesBefore (const ReservedEvent& a, int phaseA, const ReservedEvent& b, int phaseB) noexcept
{
    if (phaseA != phaseB)
        return phaseA < phaseB;

    if (a.channel != b.channel)
        return a.channel < b.channel;

    return a.note < b.note;
}
}

bool compareReservedEvents (double bpm, double sampleRate,
                            const ReservedEvent& a, const ReservedEvent& b) noexcept
{
    const int offsetA = sampleOffsetOf (a.time, bpm, sampleRate);
    const int offsetB = sampleOffsetOf (b.time, bpm, sampleRate);

    if (offsetA != offsetB)
        return offsetA < offsetB;

    if (a.output != b.output)
        return std::less<MidiOutputPort*>() (a.output, b.output);

    return comesBefore (a, phaseOf (a, offsetA, bpm, sampleRate), b, phaseOf (b, offsetB, bpm, sampleRate));
}

namespace
{
// The beats around a sample outside which a time certainly rounds to another sample: times below
// `below` lie on an earlier sample, times above `above` on a later one. Kept a billionth wide of
// the rounding's edges, far more than its error, so that only times near the sample need it.
struct SampleSpan
{
    double below = -std::numeric_limits<double>::infinity();
    double above = std::numeric_limits<double>::infinity();

    SampleSpan (int offset, double bpm, double sampleRate) noexcept
    {
        const double beatsPerSample = bpm / 60.0 / sampleRate;

        // A clamped sample holds times of any distance, and no tempo orders nothing.
        if (! (beatsPerSample > 1.0e-200 && beatsPerSample < 1.0e200) || offset == std::numeric_limits<int>::min()
            || offset == std::numeric_limits<int>::max())
            return;

        below = (offset - 0.5) * beatsPerSample;
        above = (offset + 0.5) * beatsPerSample;
        below -= std::abs (below) * 1.0e-9;
        above += std::abs (above) * 1.0e-9;
    }
};

// Where the event goes in the queue order. Its own sample and phase are worked out once, not at
// each of the search's comparisons, and the sample of an event far from it is not worked out.
// A search of a kind that comes in order passes its hint (see ReservedEventQueue::upperBound).
ReservedEventQueue::iterator upperBound (ReservedEventQueue& queue, const ReservedEvent& event,
                                         double bpm, double sampleRate, int hint = -1) noexcept
{
    const int offset = sampleOffsetOf (event.time, bpm, sampleRate);
    const int phase = phaseOf (event, offset, bpm, sampleRate);
    const SampleSpan span (offset, bpm, sampleRate);

    const auto lessThan = [&] (const ReservedEvent& a, const ReservedEvent& b)
    {
        if (b.time < span.below)
            return false;

        if (b.time > span.above)
            return true;

        const int offsetB = sampleOffsetOf (b.time, bpm, sampleRate);

        if (offset != offsetB)
            return offset < offsetB;

        if (a.output != b.output)
            return std::less<MidiOutputPort*>() (a.output, b.output);

        return comesBefore (a, phase, b, phaseOf (b, offsetB, bpm, sampleRate));
    };

    return hint < 0 ? queue.upperBound (event, lessThan) : queue.upperBound (event, lessThan, hint);
}

double timeOfSample (int sample, double bpm, double sampleRate) noexcept
{
    return sample / sampleRate * (bpm / 60.0);
}

// The note-off of an earlier note of the event's note, channel and output that a strike at the
// event's time meets: one on the next sample, or one on the strike's own sample that lies after
// it. Looked up where each would sort, so a sample crowded with other events costs no walk
// through them; null when there is none.
const ReservedEvent* findNoteOffMeeting (ReservedEventQueue& queue, const ReservedEvent& event, double bpm,
                                        double sampleRate) noexcept
{
    const int strike = sampleOffsetOf (event.time, bpm, sampleRate);

    // The next sample's offs of earlier notes, then the strike's own sample's. Not looked for: an
    // off on the strike's sample of a note struck on that sample too, which only a faster tempo
    // makes, pressing a note into less than a sample.
    for (int probeKind : { 0, 1 })
    {
        const int sample = strike + 1 - probeKind;
        ReservedEvent probe = event;
        probe.isNoteOn = false;
        probe.time = timeOfSample (sample, bpm, sampleRate);
        probe.sinceNoteOn = -1.0;

        auto it = upperBound (queue, probe, bpm, sampleRate, probeKind);

        if (it == queue.begin())
            continue;

        --it;

        if (! it->isNoteOn && it->channel == event.channel && it->note == event.note && it->output == event.output
            && sampleOffsetOf (it->time, bpm, sampleRate) == sample && (sample > strike || it->time > event.time))
            return &*it;
    }

    return nullptr;
}

// The note-on of the event's note, channel and output on the given sample, found where it would
// sort; end() when there is none.
ReservedEventQueue::iterator findNoteOnOn (ReservedEventQueue& queue, const ReservedEvent& event, int sample,
                                           double bpm, double sampleRate) noexcept
{
    ReservedEvent probe = event;
    probe.isNoteOn = true;
    probe.time = timeOfSample (sample, bpm, sampleRate);

    // The queue order puts the ons of one key on one sample together, right before where such an
    // on would go: only the event there can be one. A walk back through the sample cost each late
    // strike every event of the block's start.
    auto it = upperBound (queue, probe, bpm, sampleRate);

    if (it == queue.begin())
        return queue.end();

    --it;

    if (sampleOffsetOf (it->time, bpm, sampleRate) == sample && it->isNoteOn && it->channel == event.channel
        && it->note == event.note && it->output == event.output)
        return it;

    return queue.end();
}

// Takes a waiting note from the queue: its on, and its off, the first after it of its identity;
// copies of both are left in on and off. False, with nothing taken, when its off is not there.
bool takeWaitingNote (ReservedEventQueue& queue, ReservedEventQueue::iterator at, ReservedEvent& on, ReservedEvent& off,
                      double bpm, double sampleRate) noexcept
{
    on = *at;

    const auto ownOff = [&on] (const ReservedEvent& e)
    {
        return ! e.isNoteOn && e.noteId == on.noteId && e.channel == on.channel && e.note == on.note
               && e.output == on.output;
    };

    auto found = queue.end();

    // A late strike knows how far its off lies: looked up where that sorts, not walked to.
    if (on.isLateStrike() && on.sinceNoteOn >= 0.0)
    {
        ReservedEvent probe = on;
        probe.isNoteOn = false;
        probe.time = on.time + on.sinceNoteOn;
        const int sample = sampleOffsetOf (probe.time, bpm, sampleRate);

        for (auto it = upperBound (queue, probe, bpm, sampleRate); it != queue.begin();)
        {
            --it;
            if (sampleOffsetOf (it->time, bpm, sampleRate) != sample || it->output != on.output || it->isNoteOn
                || it->channel != on.channel || it->note != on.note)
                break;
            if (ownOff (*it))
            {
                found = it;
                break;
            }
        }
    }

    if (found == queue.end())
    {
        auto it = at;
        for (++it; it != queue.end() && ! ownOff (*it); ++it) {}
        found = it;
    }

    if (found == queue.end())
        return false;

    off = *found;
    queue.erase (found);
    queue.erase (at);
    return true;
}

// What became of a note-on given to the queue.
struct PlacedNoteOn
{
    ReservedEventQueue::iterator at;   // end(): the queue was full
    double time = 0.0;
    double lateBy = 0.0;
};

// Strikes of one key left behind together, with the strikes in place they crowd, go out in their
// order a few milliseconds apart, or closer where the next strike of the key leaves less room:
// each is heard, none is dropped, and none sounds a sample or two where the room allows more.
constexpr double crowdGapSeconds = 0.004;
constexpr int fewestSamplesApart = 3;
constexpr int largestCrowd = 32;

// A strike of a crowd: one waiting in the queue, or the one being placed (not in the queue yet).
struct CrowdMember
{
    ReservedEventQueue::iterator at;
    bool isNew = false;
    double place = 0.0;   // where it lies in the song: its time less its lateness
    int sample = 0;
};

// Places a strike of a key where a strike left behind is involved: the late strikes of the key
// waiting in the queue, in the order of their places, then the strikes in place that come too
// close behind them, are spread from the block's start over the room before the next strike of the
// key. Those waiting that must move are taken out and put back, each with its off, keeping their
// lengths; the new strike's time and lateness are set in placed.
void placeInCrowd (ReservedEventQueue& queue, ReservedEvent& placed, double bpm, double sampleRate) noexcept
{
    const auto sameKey = [&placed] (const ReservedEvent& e)
    {
        return e.isNoteOn && e.channel == placed.channel && e.note == placed.note && e.output == placed.output;
    };

    const int gap = juce::jmax (fewestSamplesApart, (int) (crowdGapSeconds * sampleRate));
    CrowdMember late[largestCrowd + 1], inPlace[largestCrowd + 1];
    int lateCount = 0, inPlaceCount = 0;

    // The crowd lies at the block's start, a gap apart at most: what lies further off is no part of it.
    for (auto it = queue.begin(); it != queue.end(); ++it)
    {
        const int sample = sampleOffsetOf (it->time, bpm, sampleRate);

        if (sample > (lateCount + inPlaceCount + 2) * gap + 2)
            break;

        if (! sameKey (*it) || it->noteId == 0)
            continue;

        if (it->isLateStrike() && lateCount < largestCrowd)
            late[lateCount++] = { it, false, it->time - it->lateBy, sample };
        else if (! it->isLateStrike() && inPlaceCount < largestCrowd)
            inPlace[inPlaceCount++] = { it, false, it->time, sample };
    }

    const CrowdMember incoming { queue.end(), true, placed.time - placed.lateBy, sampleOffsetOf (placed.time, bpm, sampleRate) };

    // The late ones in the order of their places; the new one after those of its place.
    const auto insertSorted = [] (CrowdMember* list, int& count, const CrowdMember& m, bool byPlace)
    {
        int i = count++;
        for (; i > 0 && (byPlace ? m.place < list[i - 1].place : m.sample < list[i - 1].sample); --i)
            list[i] = list[i - 1];
        list[i] = m;
    };

    if (placed.isLateStrike())
        insertSorted (late, lateCount, incoming, true);
    else
        insertSorted (inPlace, inPlaceCount, incoming, false);

    // The strikes in place too close behind the late ones go with them.
    CrowdMember crowd[2 * largestCrowd + 2];
    int count = 0;
    for (int i = 0; i < lateCount; ++i)
        crowd[count++] = late[i];

    int next = 0;
    while (next < inPlaceCount && inPlace[next].sample < count * fewestSamplesApart)
        crowd[count++] = inPlace[next++];

    int spacing = gap;
    if (next < inPlaceCount && count > 0)
        spacing = juce::jlimit (fewestSamplesApart, gap, inPlace[next].sample / count);

    for (int i = 0; i < count; ++i)
    {
        auto& m = crowd[i];
        const int target = juce::jmax (i * spacing, m.isNew || ! m.at->isLateStrike() ? m.sample : 0);

        if (m.isNew)
        {
            if (target != m.sample)
            {
                const double to = timeOfSample (target, bpm, sampleRate);
                placed.lateBy += to - placed.time;
                placed.time = to;
            }
            continue;
        }

        // One a sample on, restruck behind an earlier note's off, stays.
        if (m.sample == target || m.sample == target + 1)
            continue;

        ReservedEvent on, off;
        if (! takeWaitingNote (queue, m.at, on, off, bpm, sampleRate))
            continue;

        const double moved = timeOfSample (target, bpm, sampleRate) - on.time;
        on.time += moved;
        on.lateBy += moved;
        off.time += moved;
        off.lateBy += moved;
        if (on.isLateStrike())
            on.sinceNoteOn = off.time - on.time;
        off.sinceNoteOn = off.time - on.time;

        queue.insert (upperBound (queue, on, bpm, sampleRate), on);
        queue.insert (upperBound (queue, off, bpm, sampleRate), off);
    }
}

// Inserts a note-on where the queue order puts it, or restruck behind the note-off of the same
// note one sample later.
//
// A note the last block left behind is struck late at the block's start, and none is passed over:
// strikes of one key left behind together, and those in place they crowd, go out in their order,
// spread over the room before the next strike of the key (placeInCrowd). A lateness within a
// sample is none: such a strike goes in its place. Strikes without an identity keep apart instead,
// a sample later each.
PlacedNoteOn insertNoteOn (ReservedEventQueue& queue, const ReservedEvent& event, uint32_t noteId, double bpm,
                           double sampleRate) noexcept
{
    auto placed = event;
    placed.noteId = noteId;

    if (placed.lateBy > 0.0 && placed.lateBy < timeOfSample (1, bpm, sampleRate))
        placed.lateBy = 0.0;

    if (noteId != 0 && (placed.isLateStrike() || queue.holdsLateStrikeOf (placed)))
    {
        placeInCrowd (queue, placed, bpm, sampleRate);
    }
    else if (noteId == 0)
    {
        for (int sample = sampleOffsetOf (placed.time, bpm, sampleRate);
             placed.isLateStrike() || queue.holdsLateStrikeOf (placed); ++sample)
        {
            const auto other = findNoteOnOn (queue, placed, sample, bpm, sampleRate);

            if (other == queue.end() || ! (placed.isLateStrike() || other->isLateStrike()))
                break;

            placed.lateBy += timeOfSample (sample + 1, bpm, sampleRate) - placed.time;
            placed.time = timeOfSample (sample + 1, bpm, sampleRate);
        }
    }

    if (auto* off = findNoteOffMeeting (queue, placed, bpm, sampleRate))
    {
        if (placed.isLateStrike())
            placed.lateBy += off->time - placed.time;
        placed.time = off->time;
    }

    const auto at = queue.insert (upperBound (queue, placed, bpm, sampleRate, 2), placed);

    // The next strike most often goes right after this one.
    if (at != queue.end())
        queue.setHint (2, at);

    return { at, placed.time, placed.lateBy };
}
}

bool insertReservedEvent (ReservedEventQueue& queue, const ReservedEvent& event,
                          double bpm, double sampleRate) noexcept
{
    if (queue.spaceLeft() < 1)
        return false;

    if (event.isNoteOn)
        return insertNoteOn (queue, event, event.noteId, bpm, sampleRate).at != queue.end();

    return queue.insert (upperBound (queue, event, bpm, sampleRate), event) != queue.end();
}

bool insertReservedNote (ReservedEventQueue& queue, const ReservedEvent& noteOn, const ReservedEvent& noteOff,
                         double bpm, double sampleRate) noexcept
{
    if (! queue.makeRoom (2))
        return false;

    auto off = noteOff;
    uint32_t noteId = noteOn.noteId;

    if (noteId == 0)
        off.noteId = noteId = queue.newNoteId();

    const auto placed = insertNoteOn (queue, noteOn, noteId, bpm, sampleRate);

    if (placed.at == queue.end())
        return false;

    const double onTime = placed.time;
    const int onSample = sampleOffsetOf (onTime, bpm, sampleRate);

    // The off follows the on where it went, which a restrike moves a sample later; a late note,
    // spread from others of its key, keeps its length.
    if (placed.lateBy > 0.0)
    {
        const double moved = onTime - noteOn.time;
        off.time += moved;
        off.lateBy += moved;
    }
    if (sampleOffsetOf (off.time, bpm, sampleRate) <= onSample)
        off.time = timeOfSample (onSample + 1, bpm, sampleRate);

    off.sinceNoteOn = off.time - onTime;

    // A late strike keeps its distance to its off too, for its key's crowd to move them together.
    if (placed.at->isLateStrike())
        placed.at->sinceNoteOn = off.sinceNoteOn;

    return queue.insert (upperBound (queue, off, bpm, sampleRate), off) != queue.end();
}

//==============================================================================
UnsentNoteOns::UnsentNoteOns (int queueCapacity)
{
    // At most half full, so that a probe ends soon.
    size_t size = 1;
    while (size < (size_t) juce::jmax (1, queueCapacity) * 2)
        size <<= 1;

    slots.resize (size);
    used.reserve (size / 2);
}

UnsentNoteOns::Slot* UnsentNoteOns::find (const ReservedEvent& event, bool forAdding) noexcept
{
    auto bits = (uint64_t) reinterpret_cast<uintptr_t> (event.owner) * 0x9e3779b97f4a7c15ull;
    bits ^= (uint64_t) reinterpret_cast<uintptr_t> (event.output) * 0xbf58476d1ce4e5b9ull;
    bits ^= ((uint64_t) event.noteId << 32 | (uint64_t) (uint8_t) event.channel << 8 | (uint64_t) (uint8_t) event.note)
            * 0x94d049bb133111ebull;
    bits ^= bits >> 29;

    const size_t mask = slots.size() - 1;

    for (size_t i = (size_t) bits & mask;; i = (i + 1) & mask)
    {
        auto& slot = slots[i];

        if (! slot.taken)
        {
            if (! forAdding || used.size() >= used.capacity())
                return nullptr;

            slot.owner = event.owner;
            slot.output = event.output;
            slot.count = 0;
            slot.noteId = event.noteId;
            slot.taken = 1;
            slot.channel = (uint8_t) event.channel;
            slot.note = (uint8_t) event.note;
            used.push_back ((uint32_t) i);
            return &slot;
        }

        if (slot.owner == event.owner && slot.output == event.output && slot.channel == (uint8_t) event.channel
            && slot.note == (uint8_t) event.note && slot.noteId == event.noteId)
            return &slot;
    }
}

void UnsentNoteOns::add (const ReservedEvent& noteOn) noexcept
{
    // Past its room (never, with as many slots as the queue holds), a note-off is sent that
    // ends nothing: harmless.
    if (auto* slot = find (noteOn, true))
        ++slot->count;
}

bool UnsentNoteOns::takesNoteOff (const ReservedEvent& noteOff) noexcept
{
    if (used.empty())
        return false;

    auto* slot = find (noteOff, false);

    if (slot == nullptr || slot->count == 0)
        return false;

    --slot->count;
    return true;
}

void UnsentNoteOns::clear() noexcept
{
    for (auto i : used)
        slots[i] = Slot();

    used.clear();
}
