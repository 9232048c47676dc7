// Notes the user hears by hand while editing.

#include "core/SpinLock.h"
#include "core/Track.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

namespace
{
constexpr float auditionVelocity = 0.7f;

// Channels 1..16 map to nibbles 0..15. Channel 0 clamps to nibble 0 and channel 20 clamps to 15.
juce::uint8 channelNibble (int channel) noexcept
{
    return (juce::uint8) juce::jlimit (0, 15, channel - 1);
}

void addNoteOffs (juce::MidiBuffer& buffer, const Track::MonitorEntry& entry, int channel)
{
    // Each note is masked to 0..127 and sent with release velocity 0 at sample 0.
    for (int i = 0; i < entry.count; ++i)
        buffer.addEvent (juce::MidiMessage ((juce::uint8) (0x80 | channelNibble (channel)), (juce::uint8) (entry.notes[i] & 0x7f), (juce::uint8) 0), 0);
}

void addNoteOns (juce::MidiBuffer& buffer, const Track::MonitorEntry& entry, int channel)
{
    const auto velocity = velocityToByte (entry.velocity);
    for (int i = 0; i < entry.count; ++i)
        buffer.addEvent (juce::MidiMessage ((juce::uint8) (0x90 | channelNibble (channel)), (juce::uint8) (entry.notes[i] & 0x7f), velocity), 0);
}

// Only the first 128 notes are compared, the same cut auditionNotes makes, so a longer list still
// matches the set stored from it.
bool sameNotes (const Track::MonitorEntry& entry, const std::vector<int>& notes)
{
    if (entry.count != (int) juce::jmin ((size_t) 128, notes.size()))
        return false;

    for (int i = 0; i < entry.count; ++i)
        if (entry.notes[i] != notes[(size_t) i])
            return false;

    return true;
}
}

Track::MonitorEntry Track::readAuditionSlot (std::atomic<int>& lock, const MonitorEntry& entry) noexcept
{
    const ScopedSpinLock hold (lock);
    return entry;
}

void Track::writeAuditionSlot (std::atomic<int>& lock, MonitorEntry& entry, const MonitorEntry& value) noexcept
{
    const ScopedSpinLock hold (lock);
    entry = value;
}

void Track::auditionNotes (const std::vector<int>& notes)
{
    const auto sounding = readAuditionSlot (soundingAuditionLock, soundingAudition);

    // An empty list leaves the sounding set untouched; stopAudition releases it.
    if (notes.empty() || sameNotes (sounding, notes))
        return;

    MonitorEntry next;
    next.count = (int) juce::jmin ((size_t) 128, notes.size());
    next.velocity = auditionVelocity;
    for (int i = 0; i < next.count; ++i)
        next.notes[i] = notes[(size_t) i];

    const int channel = midiOutChannel.load();

    // In a plug-in, the off is queued before the on, so renderAuditionMidi releases the old set
    // before it sounds the new one. Standalone sends both in one buffer, offs first.
    if (document != nullptr && document->hosted)
    {
        if (sounding.count > 0)
            auditionChanges.enqueue ({ false, sounding });
        auditionChanges.enqueue ({ true, next });
    }
    else if (auto* output = getMidiOutput())
    {
        juce::MidiBuffer buffer;
        addNoteOffs (buffer, sounding, channel);
        addNoteOns (buffer, next, channel);
        // Timed 10 ms after now, with 1000 samples per second. Every event sits at sample 0, so
        // they all go out together.
        output->sendBlockOfMessages (buffer, Platform::getMillisecondCounter() + 10.0, 1000.0);
    }

    // Stored whether or not anything was sent, so later calls release this set.
    writeAuditionSlot (soundingAuditionLock, soundingAudition, next);
}

void Track::stopAudition()
{
    const auto sounding = readAuditionSlot (soundingAuditionLock, soundingAudition);

    // Nothing is sounding, so there is nothing to release or clear.
    if (sounding.count < 1)
        return;

    if (document != nullptr && document->hosted)
    {
        auditionChanges.enqueue ({ false, sounding });
    }
    else if (auto* output = getMidiOutput())
    {
        juce::MidiBuffer buffer;
        addNoteOffs (buffer, sounding, midiOutChannel.load());
        output->sendBlockOfMessages (buffer, Platform::getMillisecondCounter() + 10.0, 1000.0);
    }

    writeAuditionSlot (soundingAuditionLock, soundingAudition, MonitorEntry {});
}

void Track::renderAuditionMidi (juce::MidiBuffer& out)
{
    // Read once per block, so queued changes go out on the channel current at render time, not the
    // channel set when they were asked for.
    const int channel = midiOutChannel.load();
    AuditionChange change;

    // Drains every change queued since the last block, in queue order.
    while (auditionChanges.try_dequeue (change))
    {
        if (change.sound)
            addNoteOns (out, change.entry, channel);
        else
            addNoteOffs (out, change.entry, channel);
    }
}
