#pragma once

#include "core/MidiPort.h"
#include "core/ReservedEvent.h"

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

// Receives the events the engine flushes or emits, with their sample offset in the block.
class EventSink
{
public:
    virtual ~EventSink() = default;
    virtual void accept (const ReservedEvent& event, int sampleOffset) = 0;
};

// Standalone, events removed without being played: the note-offs with an output go out at
// sample 0, so nothing hangs; everything else is dropped.
class StandaloneFlushSink final : public EventSink
{
public:
    explicit StandaloneFlushSink (MidiOutputPairs& pairsToFill) : pairs (pairsToFill) {}
    void accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
};

// Standalone, due events: every event with an output goes out at its offset.
class StandaloneEmitSink final : public EventSink
{
public:
    explicit StandaloneEmitSink (MidiOutputPairs& pairsToFill) : pairs (pairsToFill) {}
    void accept (const ReservedEvent& event, int sampleOffset) override;

private:
    MidiOutputPairs& pairs;
};

// Plug-in, events removed without being played: note-offs at sample 0 of the host's buffer.
class HostedFlushSink final : public EventSink
{
public:
    explicit HostedFlushSink (juce::MidiBuffer& bufferToFill) : buffer (bufferToFill) {}
    void accept (const ReservedEvent& event, int sampleOffset) override;

private:
    juce::MidiBuffer& buffer;
};

// Plug-in, due events: every event at its offset in the host's buffer.
class HostedEmitSink final : public EventSink
{
public:
    explicit HostedEmitSink (juce::MidiBuffer& bufferToFill) : buffer (bufferToFill) {}
    void accept (const ReservedEvent& event, int sampleOffset) override;

private:
    juce::MidiBuffer& buffer;
};
