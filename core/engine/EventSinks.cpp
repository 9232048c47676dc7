#include "core/engine/EventSinks.h"

#include <cstring>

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
    if (! event.isNoteOn && event.output != nullptr)
        pairs.add (event.output, makeMidiMessage (event), 0);
    return true;
}

bool StandaloneEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    if (event.output != nullptr)
        pairs.add (event.output, makeMidiMessage (event), sampleOffset);
    return true;
}

bool HostedFlushSink::accept (const ReservedEvent& event, int)
{
    return event.isNoteOn || output.add (makeMidiMessage (event), 0);
}

bool HostedEmitSink::accept (const ReservedEvent& event, int sampleOffset)
{
    return output.add (makeMidiMessage (event), sampleOffset);
}
