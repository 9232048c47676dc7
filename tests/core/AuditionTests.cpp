#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"

#include <gtest/gtest.h>

namespace
{
using Messages = std::vector<std::tuple<bool, int, int>>;   // note-on?, note, velocity byte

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
}

TEST (Audition, StandaloneSendsStraightToTheTrackOutput)
{
    TrevantDocument document;
    FakeMidiOutput output;
    auto track = document.getCurrentPattern()->getTracks().front();
    track->setMidiOutput ("out", &output);
    track->midiOutChannel.store (3);

    const auto before = juce::Time::getMillisecondCounter();
    track->auditionNotes ({ 60, 64, 67 });
    ASSERT_EQ (output.blocks.size(), 1u);
    EXPECT_EQ (messagesOf (output.blocks[0].buffer), (Messages { { true, 60, 89 }, { true, 64, 89 }, { true, 67, 89 } }));
    EXPECT_GE (output.blocks[0].startMs, before + 10.0);
    EXPECT_LE (output.blocks[0].startMs, juce::Time::getMillisecondCounter() + 10.0);
    EXPECT_DOUBLE_EQ (output.blocks[0].samplesPerSecond, 1000.0);
    for (const auto metadata : output.blocks[0].buffer)
        EXPECT_EQ (metadata.getMessage().getChannel(), 3);

    track->auditionNotes ({ 60, 64, 67 });   // the same set again: nothing
    track->auditionNotes ({});               // nothing either
    EXPECT_EQ (output.blocks.size(), 1u);

    track->auditionNotes ({ 67, 64, 60 });
    ASSERT_EQ (output.blocks.size(), 2u);
    EXPECT_EQ (messagesOf (output.blocks[1].buffer),
               (Messages { { false, 60, 0 }, { false, 64, 0 }, { false, 67, 0 },
                           { true, 67, 89 }, { true, 64, 89 }, { true, 60, 89 } }));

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
    track->auditionNotes ({ 60 });
    EXPECT_EQ (track->getSoundingAudition().count, 1);
    EXPECT_FLOAT_EQ (track->getSoundingAudition().velocity, 0.7f);
}

TEST (Audition, HostedChangesReachTheAudioThreadInTheOrderAsked)
{
    TrevantDocument document (true);
    auto track = document.getCurrentPattern()->getTracks().front();
    juce::MidiBuffer block;

    track->auditionNotes ({ 60, 64 });
    track->renderAuditionMidi (block);
    EXPECT_EQ (messagesOf (block), (Messages { { true, 60, 89 }, { true, 64, 89 } }));

    // A note shared by the old and the new set keeps sounding.
    block.clear();
    track->auditionNotes ({ 64, 67 });
    track->renderAuditionMidi (block);
    EXPECT_EQ (messagesOf (block), (Messages { { false, 60, 0 }, { false, 64, 0 }, { true, 64, 89 }, { true, 67, 89 } }));

    // Sounded and released before the next block: on, then off.
    block.clear();
    track->stopAudition();
    track->auditionNotes ({ 50 });
    track->stopAudition();
    track->renderAuditionMidi (block);
    EXPECT_EQ (messagesOf (block), (Messages { { false, 64, 0 }, { false, 67, 0 }, { true, 50, 89 }, { false, 50, 0 } }));

    block.clear();
    track->renderAuditionMidi (block);
    EXPECT_TRUE (block.isEmpty());
}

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
