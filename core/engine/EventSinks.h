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

// Receives the events the engine flushes or emits, with their sample offset in the block.
// False when the output has no room left in this block: the event is then kept for the next.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual bool accept (const ReservedEvent& event, int sampleOffset) = 0;
};

// Standalone, events removed without being played: the note-offs with an output go out at
// sample 0, so nothing hangs; everything else is dropped.
class StandaloneFlushSink final : public EventSink
{
public:
    explicit StandaloneFlushSink (MidiOutputPairs& pairsToFill) : pairs (pairsToFill) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
};

// Standalone, due events: every event with an output goes out at its offset.
class StandaloneEmitSink final : public EventSink
{
public:
    explicit StandaloneEmitSink (MidiOutputPairs& pairsToFill) : pairs (pairsToFill) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
};

// Plug-in, events removed without being played: note-offs at sample 0 of the host's block.
class HostedFlushSink final : public EventSink
{
public:
    explicit HostedFlushSink (HostBlockWriter& outputToFill) : output (outputToFill) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    HostBlockWriter& output;
};

// Plug-in, due events: every event at its offset in the host's block.
class HostedEmitSink final : public EventSink
{
public:
    explicit HostedEmitSink (HostBlockWriter& outputToFill) : output (outputToFill) {}
    bool accept (const ReservedEvent& event, int sampleOffset) override;

private:
    HostBlockWriter& output;
};
