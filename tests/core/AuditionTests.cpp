/*
 * Tests auditioning, where a track sounds a set of notes by hand. In standalone mode the messages
 * go straight to a FakeMidiOutput; in hosted mode they arrive in the MIDI buffer of the next
 * processHostBlock. Each auditionNotes call releases the set that is sounding and then strikes the
 * new one. The sounding set is passed between threads in a slot copied whole under an atomic lock.
 * Notes still sounding are released on the output and channel they were struck on, even when the
 * track leaves the model or its output or channel changes first.
 */
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using Messages = std::vector<std::tuple<bool, int, int>>;   // note-on?, note, velocity byte

// Flattens a buffer into (note-on, note, velocity byte) triples in order, and checks that every
// event sits at sample 0.
Messages messagesOf (const juce::MidiBuffer& buffer)
{
    Messages result;
    for (const auto metadata : buffer)
    {
        const auto m = metadata.getMessage();
        EXPECT_EQ (metadata.samplePosition, 0);
        result.emplace_back (m.isNoteOn(), m.getNoteNumber(), m.getVelocity());
    }
    return result;
}

// What one stopped host block of 512 samples sends.
juce::MidiBuffer hostMidi (TrevantDocument& document)
{
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    document.processHostBlock (audio, midi);
    return midi;
}
}

TEST (Audition, StandaloneSendsStraightToTheTrackOutput)
{
    TrevantDocument document;
    FakeMidiOutput output;
    auto track = document.getCurrentPattern()->getTracks().front();
    track->setMidiOutput ("out", &output);
    track->midiOutChannel.store (3);

    const auto before = juce::Time::getMillisecondCounter();
    // The velocity byte 89 matches the default velocity 0.7 × 127, rounded.
    track->auditionNotes ({ 60, 64, 67 });
    ASSERT_EQ (output.blocks.size(), 1u);
    EXPECT_EQ (messagesOf (output.blocks[0].buffer), (Messages { { true, 60, 89 }, { true, 64, 89 }, { true, 67, 89 } }));
    // The block is stamped between 10 ms after the call began and 10 ms after it returned. At 1000
    // samples a second, each sample position counts one millisecond.
    EXPECT_GE (output.blocks[0].startMs, before + 10.0);
    EXPECT_LE (output.blocks[0].startMs, juce::Time::getMillisecondCounter() + 10.0);
    EXPECT_DOUBLE_EQ (output.blocks[0].samplesPerSecond, 1000.0);
    for (const auto metadata : output.blocks[0].buffer)
        EXPECT_EQ (metadata.getMessage().getChannel(), 3);

    track->auditionNotes ({ 60, 64, 67 });   // the same set again: nothing
    track->auditionNotes ({});               // nothing either
    EXPECT_EQ (output.blocks.size(), 1u);

    // The same notes in another order count as a new set: all three are released in the old order,
    // then struck in the new one.
    track->auditionNotes ({ 67, 64, 60 });
    ASSERT_EQ (output.blocks.size(), 2u);
    EXPECT_EQ (messagesOf (output.blocks[1].buffer),
               (Messages { { false, 60, 0 }, { false, 64, 0 }, { false, 67, 0 },
                           { true, 67, 89 }, { true, 64, 89 }, { true, 60, 89 } }));

    // stopAudition releases the notes in the order they were struck and empties the sounding set.
    // A second stop sends nothing.
    track->stopAudition();
    ASSERT_EQ (output.blocks.size(), 3u);
    EXPECT_EQ (messagesOf (output.blocks[2].buffer), (Messages { { false, 67, 0 }, { false, 64, 0 }, { false, 60, 0 } }));
    EXPECT_EQ (track->getSoundingAudition().count, 0);

    track->stopAudition();
    EXPECT_EQ (output.blocks.size(), 3u);
}

TEST (Audition, StandaloneWithoutOutputSendsNothingButTracksTheSet)
{
    TrevantDocument document;
    auto track = document.getCurrentPattern()->getTracks().front();
    // Without an output nothing is sent, but the set and its velocity are still recorded.
    track->auditionNotes ({ 60 });
    EXPECT_EQ (track->getSoundingAudition().count, 1);
    EXPECT_FLOAT_EQ (track->getSoundingAudition().velocity, 0.7f);
}

TEST (Audition, HostedChangesReachTheAudioThreadInTheOrderAsked)
{
    // A hosted document, prepared before any host block is asked for.
    TrevantDocument document (true);
    document.prepareToPlay (48000.0, 512);
    auto track = document.getCurrentPattern()->getTracks().front();

    track->auditionNotes ({ 60, 64 });
    EXPECT_EQ (messagesOf (hostMidi (document)), (Messages { { true, 60, 89 }, { true, 64, 89 } }));

    // A note shared by the old and the new set keeps sounding.
    track->auditionNotes ({ 64, 67 });
    EXPECT_EQ (messagesOf (hostMidi (document)), (Messages { { false, 60, 0 }, { false, 64, 0 }, { true, 64, 89 }, { true, 67, 89 } }));

    // Sounded and released before the next block: on, then off in the block after, never on the
    // sample it was struck (a host that puts a sample's note-offs first would end it before it
    // sounds, and it would never end).
    track->stopAudition();
    track->auditionNotes ({ 50 });
    track->stopAudition();
    EXPECT_EQ (messagesOf (hostMidi (document)), (Messages { { false, 64, 0 }, { false, 67, 0 }, { true, 50, 89 } }));
    EXPECT_EQ (messagesOf (hostMidi (document)), (Messages { { false, 50, 0 } }));

    // Once everything is released, a block carries nothing.
    EXPECT_TRUE (hostMidi (document).isEmpty());
}

// The writer thread fills every note of an entry with the same number. A reader that finds two
// different notes in one copy has caught a slot half-written.
TEST (Audition, SlotsAreCopiedWholeUnderTheirLock)
{
    std::atomic<int> lock { 0 };
    Track::MonitorEntry slot;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };

    std::thread writer ([&]
    {
        for (int i = 0; !stop; ++i)
        {
            Track::MonitorEntry value;
            value.count = 128;
            for (auto& n : value.notes)
                n = i;
            Track::writeAuditionSlot (lock, slot, value);
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        const auto copy = Track::readAuditionSlot (lock, slot);
        for (int n = 1; n < copy.count; ++n)
            if (copy.notes[n] != copy.notes[0])
                ++torn;
    }

    stop = true;
    writer.join();
    EXPECT_EQ (torn.load(), 0);
}

//==============================================================================
namespace
{
// Every note of a host block as (note-on?, note, channel), in order.
using Notes = std::vector<std::tuple<bool, int, int>>;

// Unlike messagesOf, keeps only note-ons and note-offs, and records the channel instead of the
// velocity.
Notes notesOf (const juce::MidiBuffer& buffer)
{
    Notes result;
    for (const auto metadata : buffer)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOnOrOff())
            result.emplace_back (m.isNoteOn(), m.getNoteNumber(), m.getChannel());
    }
    return result;
}

Notes hostBlock (TrevantDocument& document)
{
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    document.processHostBlock (audio, midi);
    return notesOf (midi);
}

// Serialises a document's plugin state into a memory block, so one document can be restored from
// another's.
juce::MemoryBlock stateOf (TrevantDocument& document)
{
    juce::MemoryOutputStream out;
    document.writePluginState (out);
    return out.getMemoryBlock();
}
}

// A track that leaves the model while its notes sound by hand releases them on the channel
// they sound on, with the next host block, however it leaves.
TEST (Audition, HostedNotesOfATrackLeavingTheModelAreReleased)
{
    struct Case
    {
        const char* name;
        std::function<void (TrevantDocument&, Pattern&, Track&)> leave;
    };

    // Each case takes the track out by a different path: removal, undoing its addition,
    // replacement from its own XML, restoring its pattern, loading another document's state, or a
    // new song.
    const std::vector<Case> cases {
        { "removed", [] (TrevantDocument&, Pattern& p, Track& t) { p.removeTrack (t.getUuid()); } },
        { "undone away", [] (TrevantDocument& d, Pattern&, Track&) { d.getActionManager().undo(); } },
        { "replaced by its own snapshot", [] (TrevantDocument&, Pattern& p, Track& t)
          {
              const auto xml = t.createXml (false);
              p.replaceTrackFromXml (t.getUuid(), *xml);
          } },
        { "its pattern restored", [] (TrevantDocument&, Pattern& p, Track&)
          {
              const auto xml = p.createXml();
              p.restoreFromXml (*xml, true);
          } },
        { "a state restored", [] (TrevantDocument& d, Pattern&, Track&)
          {
              TrevantDocument other (true);
              const auto chunk = stateOf (other);
              juce::MemoryInputStream in (chunk, false);
              ASSERT_TRUE (d.readPluginState (in));
          } },
        { "a new song", [] (TrevantDocument& d, Pattern&, Track&) { d.resetToNewSong(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrevantDocument document (true);
        document.prepareToPlay (48000.0, 512);
        auto pattern = document.getCurrentPattern();

        // The addition is recorded as an action so that the undo case has something to undo.
        const auto [uuid, following] = pattern->addNewTrack ("Played");
        auto track = pattern->findTrackByUuid (uuid);
        document.getActionManager().perform (std::make_unique<TrackAdditionAction> (&document, pattern->getUuid(), *track, following));
        // A channel the releases must match, proving they use the channel the notes sound on.
        track->setMidiOutChannel (5);

        track->auditionNotes ({ 60, 64 });
        EXPECT_EQ (hostBlock (document), (Notes { { true, 60, 5 }, { true, 64, 5 } }));

        c.leave (document, *pattern, *track);
        EXPECT_EQ (hostBlock (document), (Notes { { false, 60, 5 }, { false, 64, 5 } }));

        // Released once; the view that still holds the track releases nothing more.
        track->stopAudition();
        EXPECT_TRUE (hostBlock (document).empty());
    }
}

TEST (Audition, StandaloneNotesOfARemovedTrackAreReleasedOnItsOutput)
{
    TrevantDocument document;
    FakeMidiOutput output;
    auto pattern = document.getCurrentPattern();
    auto track = pattern->getTracks().front();
    track->setMidiOutput ("out", &output);

    // The strike goes out as block 0. Removing the track sends block 1 with the release at once,
    // on the output the note sounded on.
    track->auditionNotes ({ 60 });
    pattern->removeTrack (track->getUuid());
    ASSERT_EQ (output.blocks.size(), 2u);
    EXPECT_EQ (messagesOf (output.blocks[1].buffer), (Messages { { false, 60, 0 } }));

    track->stopAudition();
    EXPECT_EQ (output.blocks.size(), 2u);
    // After removal the track has no output.
    EXPECT_EQ (track->getMidiOutput(), nullptr);
}

// Notes sounding by hand end where they sound when the track's output or channel changes
// before they are released.
TEST (Audition, OutputOrChannelChangingBetweenPressAndReleaseReleasesWhereTheNotesSound)
{
    {
        TrevantDocument document;
        FakeMidiOutput first ("first"), second ("second");
        auto track = document.getCurrentPattern()->getTracks().front();
        track->setMidiOutput ("first", &first);
        track->setMidiOutChannel (3);

        track->auditionNotes ({ 60 });
        // Moving to a second output releases 60 on the first, on channel 3, where it was struck.
        track->setMidiOutput ("second", &second);
        ASSERT_EQ (first.blocks.size(), 2u);
        EXPECT_EQ (messagesOf (first.blocks[1].buffer), (Messages { { false, 60, 0 } }));
        EXPECT_EQ (first.blocks[1].buffer.begin().operator*().getMessage().getChannel(), 3);

        track->auditionNotes ({ 62 });
        // 62 sounds on the second output at channel 3. Changing to channel 4 does not move it, so
        // the stop releases it on 3, and nothing more reaches the first output.
        track->setMidiOutChannel (4);
        track->stopAudition();
        ASSERT_EQ (second.blocks.size(), 2u);
        EXPECT_EQ (messagesOf (second.blocks[1].buffer), (Messages { { false, 62, 0 } }));
        EXPECT_EQ ((*second.blocks[1].buffer.begin()).getMessage().getChannel(), 3);
        EXPECT_EQ (first.blocks.size(), 2u);
    }
    {
        TrevantDocument document (true);
        document.prepareToPlay (48000.0, 512);
        auto track = document.getCurrentPattern()->getTracks().front();
        track->setMidiOutChannel (3);

        track->auditionNotes ({ 60 });
        EXPECT_EQ (hostBlock (document), (Notes { { true, 60, 3 } }));
        // In hosted mode the release also stays on channel 3, though channel 4 was set before the
        // stop.
        track->setMidiOutChannel (4);
        track->stopAudition();
        EXPECT_EQ (hostBlock (document), (Notes { { false, 60, 3 } }));

        // Struck and moved before any block: sounded and released on the old channel, the end
        // in the block after the one it was struck in.
        track->auditionNotes ({ 61 });
        track->setMidiOutChannel (6);
        EXPECT_EQ (hostBlock (document), (Notes { { true, 61, 4 } }));
        EXPECT_EQ (hostBlock (document), (Notes { { false, 61, 4 } }));
    }
}
