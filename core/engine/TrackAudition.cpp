// Notes the user hears by hand while editing.
//
// A set sounds on the output and channel the track had when it was struck, and is released
// there: a track whose output or channel changes, or that leaves the model, first releases
// what it sounds to where it went.

#include "core/engine/EventSinks.h"
#include "core/engine/SpinLock.h"
#include "core/model/Track.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

namespace
{
constexpr float auditionVelocity = 0.7f;
constexpr double sendDelayMs = 10.0;

juce::uint8 channelNibble (int channel) noexcept
{
    return (juce::uint8) juce::jlimit (0, 15, channel - 1);
}

void addNoteOffs (juce::MidiBuffer& buffer, const Track::MonitorEntry& entry, int channel)
{
    for (int i = 0; i < entry.count; ++i)
        buffer.addEvent (juce::MidiMessage ((juce::uint8) (0x80 | channelNibble (channel)), (juce::uint8) (entry.notes[i] & 0x7f), (juce::uint8) 0), 0);
}

void addNoteOns (juce::MidiBuffer& buffer, const Track::MonitorEntry& entry, int channel)
{
    const auto velocity = velocityToByte (entry.velocity);
    for (int i = 0; i < entry.count; ++i)
        buffer.addEvent (juce::MidiMessage ((juce::uint8) (0x90 | channelNibble (channel)), (juce::uint8) (entry.notes[i] & 0x7f), velocity), 0);
}

void sendSoon (MidiOutputPort& output, const juce::MidiBuffer& buffer, const Track& hand)
{
    if (! buffer.isEmpty())
        output.sendHandBlock (buffer, Platform::getMillisecondCounter() + sendDelayMs, 1000.0, &hand);
}

// A note by hand as the host's stream has it: its identity, with its channel above it.
uint32_t handNoteOf (uint32_t noteId, int channel) noexcept
{
    return noteId | ((uint32_t) channelNibble (channel) << ReservedEvent::noteIdBits);
}

ReservedEvent handNoteEvent (bool on, uint32_t handNote, int note, float velocity, Track* owner) noexcept
{
    ReservedEvent event (on, (int) (handNote >> ReservedEvent::noteIdBits) + 1, note, velocity, 0.0, owner);
    event.noteId = handNote & ((1u << ReservedEvent::noteIdBits) - 1);
    return event;
}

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

bool Track::isHostedAudition() const noexcept
{
    return document != nullptr && document->hosted;
}

void Track::auditionNotes (const std::vector<int>& notes)
{
    const auto sounding = readAuditionSlot (soundingAuditionLock, soundingAudition);

    if (notes.empty() || sameNotes (sounding, notes))
        return;

    MonitorEntry next;
    next.count = (int) juce::jmin ((size_t) 128, notes.size());
    next.velocity = auditionVelocity;
    for (int i = 0; i < next.count; ++i)
        next.notes[i] = notes[(size_t) i];

    const int channel = midiOutChannel.load();
    auto* output = getMidiOutput();

    if (isHostedAudition())
    {
        if (sounding.count > 0)
            auditionChanges.enqueue ({ false, soundingChannel, sounding });
        auditionChanges.enqueue ({ true, channel, next });
    }
    else if (soundingOutput == output && output != nullptr)
    {
        // One block, so the old set ends and the new one starts in the order asked for.
        juce::MidiBuffer buffer;
        addNoteOffs (buffer, sounding, soundingChannel);
        addNoteOns (buffer, next, channel);
        sendSoon (*output, buffer, *this);
    }
    else
    {
        releaseSoundingAudition (sounding);

        if (output != nullptr)
        {
            juce::MidiBuffer buffer;
            addNoteOns (buffer, next, channel);
            sendSoon (*output, buffer, *this);
        }
    }

    soundingChannel = channel;
    soundingOutput = output;
    writeAuditionSlot (soundingAuditionLock, soundingAudition, next);
}

void Track::stopAudition()
{
    const auto sounding = readAuditionSlot (soundingAuditionLock, soundingAudition);

    if (sounding.count < 1)
        return;

    releaseSoundingAudition (sounding);
    soundingOutput = nullptr;
    writeAuditionSlot (soundingAuditionLock, soundingAudition, MonitorEntry {});
}

void Track::releaseSoundingAudition (const MonitorEntry& sounding)
{
    if (sounding.count < 1)
        return;

    if (isHostedAudition())
    {
        auditionChanges.enqueue ({ false, soundingChannel, sounding });
    }
    else if (soundingOutput != nullptr)
    {
        juce::MidiBuffer buffer;
        addNoteOffs (buffer, sounding, soundingChannel);
        sendSoon (*soundingOutput, buffer, *this);
    }
}

void Track::leaveModel()
{
    if (isHostedAudition())
    {
        // The host block walks only the tracks of the model: what this track's hand still sounds
        // is ended with the document's next block instead, each note by its identity, so that a
        // note a later strike already ended stays ended. What was asked for and never went out
        // is let go. The block no longer reaches the track, or modelLock keeps it out meanwhile.
        AuditionChange change;
        while (auditionChanges.try_dequeue (change)) {}
        auditionChangeWaits = false;

        for (int note = 0; note < numNotes; ++note)
        {
            if (const auto sounding = handNotesSounding[(size_t) note]; sounding != 0)
                document->releaseAtNextBlock (handNoteEvent (false, sounding, note, 0.0f, nullptr));
        }

        handNotesSounding.fill (0);
    }
    else
    {
        releaseSoundingAudition (readAuditionSlot (soundingAuditionLock, soundingAudition));
    }

    writeAuditionSlot (soundingAuditionLock, soundingAudition, MonitorEntry {});
    soundingOutput = nullptr;

    // Out of the model the device manager no longer reaches this track: it must not keep an
    // output that may be closed later.
    midiOutput.store (nullptr);
}

bool Track::hasAuditionChanges() const noexcept
{
    return auditionChangeWaits || auditionChanges.size_approx() > 0;
}

void Track::renderAuditionMidi (EventSink& sink, HandBlock& block)
{
    for (;;)
    {
        if (! auditionChangeWaits)
        {
            if (! auditionChanges.try_dequeue (waitingAuditionChange))
                return;

            auditionChangeWaits = true;
            auditionNotesDone = 0;
        }

        const auto& change = waitingAuditionChange;

        for (; auditionNotesDone < change.entry.count; ++auditionNotesDone)
        {
            const int note = change.entry.notes[(size_t) auditionNotesDone] & 0x7f;
            auto& sounding = handNotesSounding[(size_t) note];

            if (change.sound && block.strikes)
            {
                if (block.isStruck (change.channel, note))
                    return;

                const auto on = handNoteEvent (true, handNoteOf (block.ids.newNoteId(), change.channel), note,
                                               change.entry.velocity, this);
                if (! sink.accept (on, 0))
                    return;

                sounding = handNoteOf (on.noteId, change.channel);
                block.markStruck (on.channel, note);
            }
            else if (! change.sound && sounding != 0)
            {
                const auto off = handNoteEvent (false, sounding, note, 0.0f, this);

                if (block.isStruck (off.channel, note) || ! sink.accept (off, 0))
                    return;

                sounding = 0;
            }
        }

        auditionChangeWaits = false;
    }
}
