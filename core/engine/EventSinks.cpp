#include "core/engine/EventSinks.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// A note-off in three bytes of MIDI, a note-on of velocity 0 included.
bool isNoteOffBytes (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes == 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
}

// The note-off of the event's key.
juce::MidiMessage noteOffOf (const ReservedEvent& event) noexcept
{
    auto off = event;
    off.isNoteOn = false;
    return makeMidiMessage (off);
}

// An event's key as what sounds follows it (SoundingNotes), for the sinks to keep to the one rule:
// an end of a note that a later strike of its key already ended is not sent, and a strike of a
// key that still sounds sends that note's end first. An event that is not followed goes as it is.
class SoundingKey
{
public:
    SoundingKey (SoundingNotes* notes, const MidiOutputPort* output, const ReservedEvent& e) noexcept
        : note (notes != nullptr ? notes->find (output, e) : nullptr), event (e)
    {
    }

    bool endsNothing() const noexcept { return note != nullptr && ! event.isNoteOn && *note != event.noteId; }
    bool strikesOverANote() const noexcept { return note != nullptr && event.isNoteOn && *note != 0; }

    // The note sounding there was ended, ahead of the strike.
    void earlierEnded() noexcept
    {
        if (note != nullptr)
            *note = 0;
    }

    // The event went out.
    void sent() noexcept
    {
        if (note != nullptr)
            *note = event.isNoteOn ? event.noteId : 0;
    }

private:
    uint32_t* note;
    const ReservedEvent& event;
};
}

//==============================================================================
SoundingNotes::SoundingNotes (int maxOutputs)
    : outputs ((size_t) juce::jmax (1, maxOutputs)),
      sounding (outputs.size() * keysPerOutput, 0u)
{
}

uint32_t* SoundingNotes::keysOf (const MidiOutputPort* output, bool adding) noexcept
{
    auto index = outputs.size();
    auto free = outputs.size();

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        if (outputs[i].taken && outputs[i].port == output)
        {
            index = i;
            break;
        }

        if (! outputs[i].taken && free == outputs.size())
            free = i;
    }

    // An output's notes are followed from a strike on: an end of a note that was not goes as it
    // is, and so do all the notes of an output that finds no room. Once one found none, a room
    // that frees is given to no other: that output's notes may still sound, not followed.
    if (index == outputs.size())
    {
        if (! adding)
            return nullptr;

        if (free == outputs.size() || outputsRefused)
        {
            outputsRefused = true;
            return nullptr;
        }

        index = free;
        outputs[index] = { output, true };
    }

    lastOutput = output;
    lastKeys = sounding.data() + index * keysPerOutput;
    return lastKeys;
}

void SoundingNotes::forget (const MidiOutputPort* output) noexcept
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        if (outputs[i].taken && outputs[i].port == output)
        {
            outputs[i] = {};
            std::fill_n (sounding.begin() + (std::ptrdiff_t) (i * keysPerOutput), keysPerOutput, 0u);
        }
    }

    if (output == lastOutput)
        lastKeys = nullptr;
}

void MidiOutputPairs::reserve (int numPairs)
{
    while ((int) pairs.size() < numPairs)
    {
        pairs.emplace_back (nullptr, juce::MidiBuffer());
        pairs.back().second.ensureSize (16);
    }
}

void MidiOutputPairs::add (MidiOutputPort* output, const juce::MidiMessage& message, int sampleOffset)
{
    if (used == (int) pairs.size())
        reserve (juce::jmax (16, used * 2));

    auto& pair = pairs[(size_t) used++];
    pair.first = output;
    pair.second.clear();
    pair.second.addEvent (message, sampleOffset);
}

void MidiOutputPairs::clear() noexcept
{
    for (int i = 0; i < used; ++i)
    {
        pairs[(size_t) i].first = nullptr;
        pairs[(size_t) i].second.clear();
    }
    used = 0;
}

HostBlockWriter::HostBlockWriter (juce::MidiBuffer& bufferToFill) noexcept
    : buffer (bufferToFill)
{
    for (const auto metadata : buffer)
    {
        ++count;
        lastSample = metadata.samplePosition;
    }
}

bool HostBlockWriter::add (const juce::uint8* data, int numBytes, int sampleOffset) noexcept
{
    if (numBytes <= 0)
        return true;

    if (count >= maxEvents)
        return false;

    // The buffer's own layout: the sample (int32), the size (uint16), the bytes.
    if (sampleOffset >= lastSample && numBytes <= 0xffff)
    {
        auto& bytes = buffer.data;
        const int start = bytes.size();
        bytes.resize (start + (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + numBytes);
        auto* d = bytes.getRawDataPointer() + start;
        juce::writeUnaligned<juce::int32> (d, sampleOffset);
        juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
        std::memcpy (d + sizeof (juce::int32) + sizeof (juce::uint16), data, (size_t) numBytes);
        lastSample = sampleOffset;
    }
    else if (! buffer.addEvent (data, numBytes, sampleOffset))
    {
        return true;   // a message of 64 KB or more, which the buffer cannot hold
    }

    ++count;
    return true;
}

bool HostBlockWriter::add (const juce::MidiMessage& message, int sampleOffset) noexcept
{
    return add (message.getRawData(), message.getRawDataSize(), sampleOffset);
}

bool StandaloneFlushSink::accept (const ReservedEvent& event, int)
{
    if (event.isNoteOn || event.output == nullptr)
        return true;

    SoundingKey key (notes, event.output, event);

    if (key.endsNothing())
        return true;

    key.sent();
    pairs.add (event.output, makeMidiMessage (event), 0);
    return true;
}

bool StandaloneEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    if (event.output == nullptr)
        return true;

    const int offset = juce::jmax (0, sampleOffset);

    SoundingKey key (notes, event.output, event);

    if (key.endsNothing())
        return true;

    if (key.strikesOverANote())
        pairs.add (event.output, noteOffOf (event), offset);

    key.sent();
    pairs.add (event.output, makeMidiMessage (event), offset);
    return true;
}

bool HostedFlushSink::accept (const ReservedEvent& event, int)
{
    if (event.isNoteOn)
        return true;

    SoundingKey key (notes, nullptr, event);

    if (key.endsNothing())
        return true;

    if (! output.add (makeMidiMessage (event), 0))
        return false;

    key.sent();
    return true;
}

bool HostedEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    // The host's stream is one output, whatever the tracks name.
    SoundingKey key (notes, nullptr, event);

    if (key.endsNothing())
        return true;

    if (! takeThruUpTo (sampleOffset))
        return false;

    if (key.strikesOverANote())
    {
        // Both or neither: a strike without room for its key's end waits with the key sounding.
        if (output.room() < 2)
            return false;

        const auto off = noteOffOf (event);
        if (! place (off.getRawData(), off.getRawDataSize(), sampleOffset))
            return false;

        key.earlierEnded();
    }

    const auto message = makeMidiMessage (event);
    if (! place (message.getRawData(), message.getRawDataSize(), sampleOffset))
        return false;

    key.sent();
    return true;
}

//==============================================================================
void ThruCopies::reserve (int numBytes)
{
    bytes.resize ((size_t) juce::jmax (0, numBytes));
}

bool ThruCopies::add (const juce::uint8* data, int numBytes, int sampleOffset) noexcept
{
    if (numBytes <= 0 || numBytes > 0xffff)
        return true;

    const bool noteOff = isNoteOffBytes (data, numBytes);
    const int room = (int) bytes.size() - used;
    // The last quarter is kept for note-offs.
    const int keptForNoteOffs = noteOff ? 0 : (int) bytes.size() / 4;

    if (room - keptForNoteOffs < headerSize + numBytes)
        return false;

    auto* d = bytes.data() + used;
    juce::writeUnaligned<juce::int32> (d, sampleOffset);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
    std::memcpy (d + headerSize, data, (size_t) numBytes);
    used += headerSize + numBytes;
    return true;
}

int ThruCopies::nextOffset() const noexcept
{
    return juce::readUnaligned<juce::int32> (bytes.data() + readPosition);
}

const juce::uint8* ThruCopies::nextData() const noexcept
{
    return bytes.data() + readPosition + headerSize;
}

int ThruCopies::nextSize() const noexcept
{
    return juce::readUnaligned<juce::uint16> (bytes.data() + readPosition + sizeof (juce::int32));
}

void ThruCopies::pop() noexcept
{
    readPosition += headerSize + nextSize();
}

void ThruCopies::carryOver (int blockSize) noexcept
{
    std::memmove (bytes.data(), bytes.data() + readPosition, (size_t) (used - readPosition));
    used -= readPosition;
    readPosition = 0;

    for (int i = 0; i < used;)
    {
        auto* d = bytes.data() + i;
        const auto offset = (juce::int64) juce::readUnaligned<juce::int32> (d) - blockSize;
        juce::writeUnaligned<juce::int32> (d, (juce::int32) juce::jmax ((juce::int64) std::numeric_limits<juce::int32>::min(), offset));
        i += headerSize + juce::readUnaligned<juce::uint16> (d + sizeof (juce::int32));
    }
}

void ThruCopies::keepOnlyNoteOffs() noexcept
{
    int kept = 0;

    for (int i = readPosition; i < used;)
    {
        auto* d = bytes.data() + i;
        const int size = headerSize + juce::readUnaligned<juce::uint16> (d + sizeof (juce::int32));
        const auto* m = d + headerSize;
        if (isNoteOffBytes (m, size - headerSize))
        {
            std::memmove (bytes.data() + kept, d, (size_t) size);
            kept += size;
        }

        i += size;
    }

    used = kept;
    readPosition = 0;
}

//==============================================================================
HostedEmitSink::HostedEmitSink (HostBlockWriter& outputToFill, ThruCopies* thruCopies, int numSamples,
                                SoundingNotes* soundingNotes) noexcept
    : output (outputToFill), thru (thruCopies), notes (soundingNotes), blockSize (numSamples)
{
    std::fill (std::begin (movedNoteOns), std::end (movedNoteOns), -1);
}

bool HostedEmitSink::finish() noexcept
{
    return takeThruUpTo (std::numeric_limits<int>::max());
}

bool HostedEmitSink::takeThruUpTo (int sampleOffset) noexcept
{
    // A copy goes before an event of the same sample, as the host's event came first.
    while (thru != nullptr && ! thru->empty() && thru->nextOffset() <= sampleOffset)
    {
        if (! place (thru->nextData(), thru->nextSize(), thru->nextOffset()))
            return false;

        thru->pop();
    }

    return true;
}

bool HostedEmitSink::place (const juce::uint8* data, int numBytes, int sampleOffset) noexcept
{
    int sample = sampleOffset;

    if (sampleOffset < 0)
    {
        // Events come in time order: the first that waited is the earliest. The others keep
        // their distance from it, pressed into the block when they span more.
        if (! anyLate)
        {
            anyLate = true;
            firstLate = sampleOffset;
        }

        const auto span = -1 - (juce::int64) firstLate;
        const auto distance = (juce::int64) sampleOffset - firstLate;
        sample = (int) (span < blockSize ? distance : distance * (blockSize - 1) / span);
    }

    sample = juce::jmax (sample, lastSample);

    const int status = numBytes == 3 ? data[0] & 0xf0 : 0;
    const bool isNote = status == 0x80 || status == 0x90;
    const bool isOff = isNoteOffBytes (data, numBytes);
    const int key = isNote ? (data[0] & 0x0f) * 128 + (data[1] & 0x7f) : 0;

    if (isOff && movedNoteOns[key] >= sample)
        sample = movedNoteOns[key] + 1;

    if (sample >= blockSize || ! output.add (data, numBytes, sample))
        return false;

    lastSample = sample;

    if (isNote && ! isOff && sample > sampleOffset)
        movedNoteOns[key] = sample;

    return true;
}
