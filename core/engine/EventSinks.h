#pragma once

#include "core/engine/MidiPort.h"
#include "core/engine/ReservedEvent.h"

#include <limits>
#include <utility>
#include <vector>

// The output of one standalone engine block: one (output, buffer) pair per emitted message, in
// emission order. Buffers are kept between blocks and reused, so a steady block allocates
// nothing once enough pairs have been reserved.
class MidiOutputPairs
{
public:
    using Pair = std::pair<MidiOutputPort*, juce::MidiBuffer>;

    MidiOutputPairs() = default;

    // Keeps room for this many pairs, each buffer with room for one message.
    void reserve (int numPairs);

    void add (MidiOutputPort* output, const juce::MidiMessage& message, int sampleOffset);

    // Empties the list and keeps the storage.
    void clear() noexcept;

    int size() const noexcept { return used; }
    bool empty() const noexcept { return used == 0; }
    const Pair& operator[] (int index) const noexcept { return pairs[(size_t) index]; }
    const Pair* begin() const noexcept { return pairs.data(); }
    const Pair* end() const noexcept { return pairs.data() + used; }

private:
    std::vector<Pair> pairs;
    int used = 0;
};

// The plug-in's output of one host block. JUCE's VST3 wrapper hands a host at most 2,048
// events of a block and drops the rest, so no more go in: add() refuses what does not fit, and
// the caller keeps it for the next block. Events that come in time order (most do) are appended
// without the buffer's search from its start, which made a block's cost grow with its square.
class HostBlockWriter
{
public:
    static constexpr int maxEvents = 2048;

    // Continues after the events the buffer already holds.
    explicit HostBlockWriter (juce::MidiBuffer& bufferToFill) noexcept;

    // False, adding nothing, when the block is full.
    bool add (const juce::uint8* data, int numBytes, int sampleOffset) noexcept;
    bool add (const juce::MidiMessage& message, int sampleOffset) noexcept;

    int room() const noexcept { return maxEvents - count; }
    int size() const noexcept { return count; }

private:
    juce::MidiBuffer& buffer;
    int count = 0;
    int lastSample = std::numeric_limits<int>::min();
};

// The engine's own notes that sound, one a key: an output (null for the host's stream, where
// every track's output is one), a channel and a note. A strike of a key that still sounds ends
// the note sounding there just before it, so that the new note is heard whole and not cut short
// by the earlier one's end; that end, when it comes, ends nothing and is not sent. Notes are told
// apart by the identity their on and off share; an event without one goes as it is. Room for a
// fixed number of outputs is made up front; the notes of any past them go as they are.
class SoundingNotes
{
public:
    explicit SoundingNotes (int maxOutputs);

    // Where the identity of the note sounding on the event's key is kept (0: none sounds), for
    // the caller to change as it sends the event; null when the event goes as it is. Called for
    // every event sent: the output of the last call costs no search.
    uint32_t* find (const MidiOutputPort* output, const ReservedEvent& event) noexcept
    {
        if (event.noteId == 0)
            return nullptr;

        auto* keys = lastKeys != nullptr && output == lastOutput ? lastKeys : keysOf (output, event.isNoteOn);

        if (keys == nullptr)
            return nullptr;

        return keys + juce::jlimit (0, 15, event.channel - 1) * 128 + (event.note & 0x7f);
    }

    // An output that went away: none of its notes is followed any more.
    void forget (const MidiOutputPort* output) noexcept;

private:
    static constexpr size_t keysPerOutput = 16 * 128;

    // The keys of an output, given room from its first strike on (adding); null when it has none.
    uint32_t* keysOf (const MidiOutputPort* output, bool adding) noexcept;

    struct Output
    {
        const MidiOutputPort* port = nullptr;
        bool taken = false;
    };

    std::vector<Output> outputs;
    std::vector<uint32_t> sounding;
    const MidiOutputPort* lastOutput = nullptr;
    uint32_t* lastKeys = nullptr;
    bool outputsRefused = false;
};

// Receives the events the engine flushes or emits, with their sample offset in the block.
// False when the output has no room left in this block: the event is then kept for the next.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual bool accept (const ReservedEvent& event, int sampleOffset) = 0;
};

// The sinks below, given what sounds (SoundingNotes), keep to it: a note-on of a key that sounds
// goes after a note-off of that key on its sample, and a note-off of a note already ended so is
// not sent.

// Standalone, events removed without being played: the note-offs with an output go out at
// sample 0, so nothing hangs; everything else is dropped.
class StandaloneFlushSink final : public EventSink
{
public:
    explicit StandaloneFlushSink (MidiOutputPairs& pairsToFill, SoundingNotes* soundingNotes = nullptr)
        : pairs (pairsToFill), notes (soundingNotes) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
    SoundingNotes* notes;
};

// Standalone, due events: every event with an output goes out at its offset.
class StandaloneEmitSink final : public EventSink
{
public:
    explicit StandaloneEmitSink (MidiOutputPairs& pairsToFill, SoundingNotes* soundingNotes = nullptr)
        : pairs (pairsToFill), notes (soundingNotes) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
    SoundingNotes* notes;
};

// Plug-in, events removed without being played: note-offs at sample 0 of the host's block.
class HostedFlushSink final : public EventSink
{
public:
    explicit HostedFlushSink (HostBlockWriter& outputToFill, SoundingNotes* soundingNotes = nullptr)
        : output (outputToFill), notes (soundingNotes) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    HostBlockWriter& output;
    SoundingNotes* notes;
};

// The host's MIDI copied through to record-armed channels: the copies of the block being made,
// after those that waited from blocks before, each with its offset in the current block
// (negative for one that waited). Storage is made up front; past it, note-offs keep a share
// of their own, so a crowd of other messages never costs a note its end.
class ThruCopies
{
public:
    void reserve (int bytes);

    // False, adding nothing, when there is no room left.
    bool add (const juce::uint8* data, int numBytes, int sampleOffset) noexcept;

    bool empty() const noexcept { return readPosition >= used; }
    int nextOffset() const noexcept;
    const juce::uint8* nextData() const noexcept;
    int nextSize() const noexcept;
    void pop() noexcept;

    // After a block of the given length: what it did not take waits for the next, earlier by
    // that length.
    void carryOver (int blockSize) noexcept;
    // Keeps only the note-offs, as when the plug-in is bypassed: the rest never went out.
    void keepOnlyNoteOffs() noexcept;

private:
    static constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    std::vector<juce::uint8> bytes;
    int used = 0, readPosition = 0;
};

// Plug-in, due events: every event at its offset in the host's block, with the thru copies in
// time order among them. Events that waited for this block (negative offsets) keep their
// spacing from its first sample, pressed together only when they span more than the block;
// nothing goes before what went ahead of it, and a note-off goes a sample after its own key's
// note-on that was moved onto or past it. What does not fit is refused and waits.
class HostedEmitSink final : public EventSink
{
public:
    HostedEmitSink (HostBlockWriter& outputToFill, ThruCopies* thruCopies, int numSamples,
                    SoundingNotes* soundingNotes = nullptr) noexcept;
    bool accept (const ReservedEvent& event, int sampleOffset) override;
    // The thru copies left after the last event; false when some must wait.
    bool finish() noexcept;

private:
    bool takeThruUpTo (int sampleOffset) noexcept;
    bool place (const juce::uint8* data, int numBytes, int sampleOffset) noexcept;

    HostBlockWriter& output;
    ThruCopies* thru;
    SoundingNotes* notes;
    int blockSize;
    int firstLate = 0;
    bool anyLate = false;
    int lastSample = 0;
    // Per channel and note: where a note-on that went later than its own time went; -1 none.
    int movedNoteOns[16 * 128];
};
