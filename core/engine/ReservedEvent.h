#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class Track;
class MidiOutputPort;

// A timed note message waiting for the block in which it is due.
struct ReservedEvent
{
    ReservedEvent() noexcept : noteId (0) {}
    ReservedEvent (bool on, int channelNumber, int noteNumber, float noteVelocity, double beats,
                   Track* ownerTrack = nullptr, MidiOutputPort* port = nullptr) noexcept
        : isNoteOn (on), noteId (0), channel (channelNumber), note (noteNumber), velocity (noteVelocity),
          time (beats), owner (ownerTrack), output (port)
    {
    }

    static constexpr uint32_t noteIdBits = 24;

    bool isNoteOn = false;
    // Which note an on and its off belong to, the same in both: what tells an earlier note of a
    // key from a later one once they overlap. 0 for an event of no known note. In the bytes the
    // flag leaves, so that an event takes no more room in the queue.
    uint32_t noteId : noteIdBits;
    int channel = 1;           // 1..16
    int note = 0;
    float velocity = 0.0f;     // 0..1; 0 for a note-off
    double time = 0.0;         // beats from the start of the current block
    Track* owner = nullptr;
    MidiOutputPort* output = nullptr;
    // A note-off's distance from its own note-on, in beats; for a note-on struck late (isLateStrike),
    // its distance to its own note-off; negative when it is not known.
    double sinceNoteOn = -1.0;
    // Beats a note-off lies past its place in the song: a note struck late that keeps its length.
    // A note of the same note, channel and output struck from that place on ends it first. For a
    // note-on, beats it is struck past its place: a strike of a stretch the last block left
    // behind, sent at once, or a strike in place moved on by such ones; it never shares its
    // sample with another strike of its note.
    double lateBy = 0.0;

    bool isLateStrike() const noexcept { return isNoteOn && lateBy > 0.0; }
};

static_assert (sizeof (ReservedEvent) == 4 * sizeof (int32_t) + 3 * sizeof (double) + 2 * sizeof (void*),
               "a note's identity shares its word with the flag");

// Sample offset of a time in beats within the block: rounded, halves to even. Values that do
// not fit an int are clamped, so a bad tempo never makes an undefined conversion.
int sampleOffsetOf (double timeInBeats, double bpm, double sampleRate) noexcept;

// A note-on's velocity 0..1 as a MIDI data byte: velocity x 127 in single precision, halves
// to even, clamped to 1..127. Never 0, which every receiver takes as a note-off: a note of
// velocity 0 (or NaN) sounds at the softest velocity, and its note-off still follows.
juce::uint8 velocityToByte (float velocity) noexcept;

// The three bytes of an event: note-on 0x90|c, note&0x7F, velocity byte; note-off 0x80|c,
// note&0x7F, 0; c = channel - 1 clamped to 0..15.
juce::MidiMessage makeMidiMessage (const ReservedEvent& event) noexcept;

// The engine's queue of reserved events: a doubly linked list kept in a storage of fixed
// capacity, so inserting, removing and sorting never allocate and never move other events.
// Sparse upper levels of links over the same nodes (a skip list) let an insertion find its place
// in the order in logarithmic time, so a block's cost per event does not grow with its events.
class ReservedEventQueue
{
    struct Node
    {
        ReservedEvent event;
        int32_t prev = -1;
        int32_t next = -1;
    };

public:
    static constexpr int defaultCapacity = 16384;
    // Levels of links, the list itself included; a node reaches level k with chance 4^-k.
    static constexpr int maxLevels = 8;

    explicit ReservedEventQueue (int capacity = defaultCapacity);

    class iterator
    {
    public:
        iterator() = default;
        ReservedEvent& operator*() const noexcept { return queue->nodes[(size_t) index].event; }
        ReservedEvent* operator->() const noexcept { return &queue->nodes[(size_t) index].event; }
        iterator& operator++() noexcept { index = queue->nodes[(size_t) index].next; return *this; }
        iterator& operator--() noexcept
        {
            index = index < 0 ? queue->tail : queue->nodes[(size_t) index].prev;
            return *this;
        }
        bool operator== (const iterator& other) const noexcept { return index == other.index; }
        bool operator!= (const iterator& other) const noexcept { return index != other.index; }

    private:
        friend class ReservedEventQueue;
        iterator (ReservedEventQueue* q, int32_t i) noexcept : queue (q), index (i) {}
        ReservedEventQueue* queue = nullptr;
        int32_t index = -1;
    };

    iterator begin() noexcept { return { this, head }; }
    iterator end() noexcept { return { this, -1 }; }

    // Inserts before pos; returns end() without inserting when the storage is full.
    iterator insert (iterator pos, const ReservedEvent& event) noexcept;
    void pushBack (const ReservedEvent& event) noexcept { insert (end(), event); }

    // Removes the event at pos and returns the one after it.
    iterator erase (iterator pos) noexcept;

    void clear() noexcept;

    // The first event that compares after the given one (lessThan (event, it)), or end(); the
    // queue must be in lessThan's order.
    template <typename LessThan>
    iterator upperBound (const ReservedEvent& event, LessThan&& lessThan) noexcept
    {
        // Most events come in time order: one that goes last costs one comparison.
        if (tail >= 0 && ! lessThan (event, nodes[(size_t) tail].event))
            return end();

        int32_t before = -1;   // the last node known not to come after the event; -1 the start

        for (int level = maxLevels - 1; level >= 0; --level)
        {
            for (auto i = before >= 0 ? nextAt (level, before) : level == 0 ? head : heads[level];
                 i >= 0 && ! lessThan (event, nodes[(size_t) i].event);
                 i = nextAt (level, i))
                before = i;
        }

        return { this, before < 0 ? head : nodes[(size_t) before].next };
    }

    // Searches of one kind (numbered below numHints) mostly come in the order of the events they
    // look for, each a few events past the last: one that starts where the last of its kind ended
    // costs a few comparisons. Further on, it searches the whole queue as upperBound does.
    static constexpr int numHints = 3;

    template <typename LessThan>
    iterator upperBound (const ReservedEvent& event, LessThan&& lessThan, int hint) noexcept
    {
        if (tail >= 0 && ! lessThan (event, nodes[(size_t) tail].event))
            return end();

        auto& from = hints[hint];

        if (from >= 0 && ! lessThan (event, nodes[(size_t) from].event))
        {
            int32_t before = from;

            for (int step = 0; step < 4; ++step)
            {
                const auto after = nodes[(size_t) before].next;

                if (after < 0 || lessThan (event, nodes[(size_t) after].event))
                {
                    from = before;
                    return { this, after };
                }

                before = after;
            }
        }

        const auto found = upperBound (event, lessThan);
        from = found.index < 0 ? tail : nodes[(size_t) found.index].prev;
        return found;
    }

    // The next search of the hint's kind starts at this event.
    void setHint (int hint, iterator at) noexcept { hints[hint] = at.index; }

    // Removes every event for which pred is true; returns how many.
    template <typename Predicate>
    int removeIf (Predicate&& pred)
    {
        int removed = 0;
        for (auto it = begin(); it != end();)
        {
            if (pred (*it)) { it = erase (it); ++removed; }
            else ++it;
        }
        return removed;
    }

    // Stable merge sort of the links; lessThan (a, b) is true when a must come before b.
    template <typename LessThan>
    void stableSort (LessThan&& lessThan)
    {
        head = mergeSort (head, count, lessThan).first;
        int32_t prev = -1;
        for (int32_t i = head; i >= 0; i = nodes[(size_t) i].next)
        {
            nodes[(size_t) i].prev = prev;
            prev = i;
        }
        tail = prev;
        relinkUpperLevels();
    }

    // What frees room when an insertion finds too little: the queue's owner may drop events of
    // its choosing. Called on the engine thread, so it must not allocate or wait.
    using RoomMaker = void (*) (void* owner) noexcept;
    void setRoomMaker (RoomMaker maker, void* owner) noexcept { roomMaker = maker; roomMakerOwner = owner; }

    // True when needed events fit, after asking the room maker for room if they did not.
    bool makeRoom (int needed) noexcept
    {
        if (spaceLeft() < needed && roomMaker != nullptr)
            roomMaker (roomMakerOwner);

        return spaceLeft() >= needed;
    }

    // Events inserted since the queue was made.
    uint64_t insertions() const noexcept { return inserted; }

    // An identity for a new note (ReservedEvent::noteId), never 0. They come round again only
    // after 2^24 notes, far longer than a note waits or sounds.
    uint32_t newNoteId() noexcept
    {
        lastNoteId = (lastNoteId + 1) & ((1u << ReservedEvent::noteIdBits) - 1);
        if (lastNoteId == 0)
            lastNoteId = 1;
        return lastNoteId;
    }

    // Whether a note-on struck late (ReservedEvent::isLateStrike) of the event's channel and note
    // waits in the queue: only then does a strike of that key look for one. Kept by insert and
    // erase, so a note-on's lateBy must not change while it waits.
    bool holdsLateStrikeOf (const ReservedEvent& e) const noexcept { return lateStrikesOf[keyOf (e)] > 0; }

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    int capacity() const noexcept { return (int) nodes.size(); }
    int spaceLeft() const noexcept { return capacity() - count; }

private:
    // The sorted run's first and last node.
    struct Run
    {
        int32_t first = -1, last = -1;
    };

    // Two halves already in order (most of a queue that moved as one) join with one comparison.
    template <typename LessThan>
    Run mergeSort (int32_t first, int length, LessThan& lessThan)
    {
        if (length <= 1)
        {
            if (first >= 0)
                nodes[(size_t) first].next = -1;
            return { first, first };
        }

        const int leftLength = length / 2;
        int32_t middle = first;
        for (int i = 0; i < leftLength; ++i)
            middle = nodes[(size_t) middle].next;

        const auto left = mergeSort (first, leftLength, lessThan);
        const auto right = mergeSort (middle, length - leftLength, lessThan);

        if (! lessThan (nodes[(size_t) right.first].event, nodes[(size_t) left.last].event))
        {
            nodes[(size_t) left.last].next = right.first;
            return { left.first, right.last };
        }

        int32_t mergedHead = -1, mergedTail = -1;
        auto append = [&] (int32_t i)
        {
            if (mergedTail < 0) mergedHead = i;
            else nodes[(size_t) mergedTail].next = i;
            mergedTail = i;
        };

        int32_t l = left.first, r = right.first;

        while (l >= 0 && r >= 0)
        {
            // Taking from the right only when it is strictly smaller keeps equal events in order.
            if (lessThan (nodes[(size_t) r].event, nodes[(size_t) l].event))
            {
                auto next = nodes[(size_t) r].next;
                append (r);
                r = next;
            }
            else
            {
                auto next = nodes[(size_t) l].next;
                append (l);
                l = next;
            }
        }

        // The rest of one side follows whole, already linked and ending its run.
        if (l >= 0)
        {
            nodes[(size_t) mergedTail].next = l;
            return { mergedHead, left.last };
        }

        nodes[(size_t) mergedTail].next = r;
        return { mergedHead, right.last };
    }

    // Links of node i at level 1 and up live in upperNext/upperPrev from upperBase[i]; level 0
    // is the node's own pair. Each node's height is fixed by its slot.
    int32_t nextAt (int level, int32_t i) const noexcept
    {
        return level == 0 ? nodes[(size_t) i].next : upperNext[(size_t) (upperBase[(size_t) i] + level - 1)];
    }
    int32_t& nextRef (int level, int32_t i) noexcept
    {
        return level == 0 ? nodes[(size_t) i].next : upperNext[(size_t) (upperBase[(size_t) i] + level - 1)];
    }
    int32_t& prevRef (int level, int32_t i) noexcept
    {
        return level == 0 ? nodes[(size_t) i].prev : upperPrev[(size_t) (upperBase[(size_t) i] + level - 1)];
    }
    void relinkUpperLevels() noexcept;

    std::vector<Node> nodes;
    std::vector<uint8_t> heights;
    std::vector<int32_t> upperBase, upperNext, upperPrev;
    int32_t heads[maxLevels] {};   // level 0 uses head
    int32_t hints[numHints] { -1, -1, -1 };   // events in the queue, or -1
    int32_t head = -1, tail = -1, freeList = -1;
    int count = 0;
    RoomMaker roomMaker = nullptr;
    void* roomMakerOwner = nullptr;
    uint64_t inserted = 0;
    uint32_t lastNoteId = 0;
    std::array<uint16_t, 16 * 128> lateStrikesOf {};

    static size_t keyOf (const ReservedEvent& e) noexcept
    {
        return (size_t) (juce::jlimit (1, 16, e.channel) - 1) * 128 + (size_t) (e.note & 127);
    }
};

// The queue order: sample offset, then output (by address), then note-off before note-on,
// then channel, then note. A note-off whose own note-on falls on the same sample (a very short
// note, or a tempo that changed since they were queued) comes after the note-ons instead: a
// note's off never precedes its own on.
bool compareReservedEvents (double bpm, double sampleRate,
                            const ReservedEvent& a, const ReservedEvent& b) noexcept;

// Inserts at the upper bound of the queue order. A note-on struck one sample before the
// note-off of the same note, channel and output, or on its sample before it, takes that
// note-off's time and goes after it, so the restruck note is not cut by the end of the previous
// one, nor parted from it by a later drift.
// Returns false when the queue is full and nothing was inserted. Costs a few logarithmic
// searches, however many events share the sample.
bool insertReservedEvent (ReservedEventQueue& queue, const ReservedEvent& event,
                          double bpm, double sampleRate) noexcept;

// Inserts a note's on and off, both or neither (false when the queue has no room for both, even
// after asking its room maker): a note-on whose note-off found the queue full would hang. The
// off goes at least one sample after where its on went, restruck or not, and counts its
// distance from there: a note always ends after it starts, never before. A note whose on has no
// identity gets a new one, in both; one taken out and put back keeps its own. A note struck late
// always goes in: with the other late strikes of its key, and those in place they crowd, it is
// spread over the room before the key's next strike, keeping its length. A lateness within a
// sample is none.
bool insertReservedNote (ReservedEventQueue& queue, const ReservedEvent& noteOn, const ReservedEvent& noteOff,
                         double bpm, double sampleRate) noexcept;

// Note-ons taken from the queue before they went out, each owing the removal of its note-off:
// the first one after it of the same track, channel, note, output and note identity. Counted
// here while one pass goes through the queue, so that a flush of many such note-ons costs one
// pass, not a search of the queue for each.
class UnsentNoteOns
{
public:
    // Room for as many different notes as the queue holds events.
    explicit UnsentNoteOns (int queueCapacity = ReservedEventQueue::defaultCapacity);

    void add (const ReservedEvent& noteOn) noexcept;
    // True when this note-off ends a counted note-on; it is then no longer owed.
    bool takesNoteOff (const ReservedEvent& noteOff) noexcept;
    bool empty() const noexcept { return used.empty(); }
    void clear() noexcept;

private:
    // Channel and key as bytes, the identity in 24 bits: a slot stays 32 bytes, which its
    // many copies in each instance make worth keeping.
    struct Slot
    {
        const Track* owner = nullptr;
        const MidiOutputPort* output = nullptr;
        int32_t count = 0;
        uint32_t noteId : ReservedEvent::noteIdBits;
        uint32_t taken : 1;
        uint8_t channel = 0;
        uint8_t note = 0;

        Slot() noexcept : noteId (0), taken (0) {}
    };
    static_assert (sizeof (Slot) <= 32, "a slot stays 32 bytes");

    Slot* find (const ReservedEvent& event, bool forAdding) noexcept;

    std::vector<Slot> slots;
    std::vector<uint32_t> used;
};

// Takes from the queue the events for which goes() is true, passing each note-off to sendOff();
// a note-on that never went out leaves with its note-off instead, so no flush ends a note that
// never sounded. stays() sees every event that is kept. One pass, whatever waits.
template <typename Goes, typename SendOff, typename Stays>
void removeEvents (ReservedEventQueue& queue, UnsentNoteOns& unsent, Goes&& goes, SendOff&& sendOff, Stays&& stays)
{
    for (auto it = queue.begin(); it != queue.end();)
    {
        if (! it->isNoteOn && unsent.takesNoteOff (*it))
        {
            it = queue.erase (it);
            continue;
        }

        if (! goes (*it))
        {
            stays (*it);
            ++it;
            continue;
        }

        if (it->isNoteOn)
            unsent.add (*it);
        else
            sendOff (*it);

        it = queue.erase (it);
    }

    unsent.clear();
}
