#include "TrackTestSupport.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "support/NoteBalance.h"
#include "support/ThruFlood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <vector>

namespace
{
using TrackTest::rate;

// (bytes, sample position) of every event of a buffer, in order.
using Events = std::vector<std::pair<std::vector<int>, int>>;

Events eventsOf (const juce::MidiBuffer& buffer)
{
    Events result;
    for (const auto metadata : buffer)
        result.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes), metadata.samplePosition });
    return result;
}

// A hosted document at 120 bpm (one beat is 24000 samples) whose current pattern has already
// been rendered up to the block about to run.
class HostBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.prepareToPlay (rate, 512);
        document.bpm.store (120.0);
        document.playing.store (followingHost);
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        track->clearSteps (0, -1);    // only the events queued by each test play
        pattern->lastRenderedPosition = 0.0;
    }

    void queue (bool isNoteOn, int sample, int note, Track* owner = nullptr, int channel = 1)
    {
        ReservedEvent e { isNoteOn, channel, note, isNoteOn ? 0.5f : 0.0f, sample / rate * 2.0,
                          owner != nullptr ? owner : track.get(), nullptr };
        ASSERT_TRUE (insertReservedEvent (document.reservedEvents, e, 120.0, rate));
    }

    // One host block of n samples at the document's position, which then moves on by n as a
    // host's would.
    Events runBlock (int n, juce::MidiBuffer input = {})
    {
        juce::AudioBuffer<float> audio (0, n);
        document.processHostBlock (audio, input);
        document.advancePosition (n / rate * 2.0);
        return eventsOf (input);
    }

    std::shared_ptr<Track> armedTrack (int channel, Pattern* in = nullptr)
    {
        auto* owner = in != nullptr ? in : pattern.get();
        auto t = owner->findTrackByUuid (owner->addNewTrack ("T").first);
        t->midiOutChannel.store (channel);
        t->rec.store (1);
        return t;
    }

    TrevantDocument document { true };
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
};

juce::MidiBuffer hostInput (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer buffer;
    for (auto& [message, position] : events)
        buffer.addEvent (message, position);
    return buffer;
}

//==============================================================================
TEST_F (HostBlock, ThruCopiesHostMidiOncePerArmedChannelOfTheCurrentPattern)
{
    const auto noteOn = juce::MidiMessage (0x90, 60, 100);
    const juce::uint8 sysexData[] = { 0xf0, 0x7e, 0x01, 0xf7 };
    const auto sysex = juce::MidiMessage (sysexData, 4);

    struct Case
    {
        const char* name;
        std::vector<int> armedChannels;     // record-armed tracks of the current pattern
        juce::MidiMessage message;
        std::vector<int> expectedStatuses;  // of the copies, in order
    };

    const Case cases[] = {
        { "channels 3 and 16", { 16, 3 }, noteOn, { 0x92, 0x9f } },
        { "two tracks on one channel", { 5, 5 }, noteOn, { 0x94 } },
        { "system exclusive", { 2, 9 }, sysex, { 0xf0, 0xf0 } },
        { "nothing armed", {}, noteOn, {} },
        { "channels out of range are clamped", { 0, 17 }, juce::MidiMessage (0x93, 60, 1), { 0x90, 0x9f } },
        { "program change", { 4 }, juce::MidiMessage (0xc0, 7), { 0xc3 } },
        { "pitch bend", { 4 }, juce::MidiMessage (0xe5, 0, 64), { 0xe3 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrevantDocument doc (true);
        auto current = doc.getCurrentPattern();
        current->getTracks().front()->rec.store (0);
        for (int channel : c.armedChannels)
        {
            auto t = current->findTrackByUuid (current->addNewTrack ("T").first);
            t->midiOutChannel.store (channel);
            t->rec.store (1);
        }

        auto midi = hostInput ({ { c.message, 7 } });
        juce::AudioBuffer<float> audio (0, 256);
        doc.processHostBlock (audio, midi);

        const auto out = eventsOf (midi);
        ASSERT_EQ (out.size(), c.expectedStatuses.size());
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ (out[i].first[0], c.expectedStatuses[i]);
            EXPECT_EQ (out[i].second, 7);
            const auto* raw = c.message.getRawData();
            // Everything but a channel message's low nibble is copied as it came.
            EXPECT_EQ (out[i].first.size(), (size_t) c.message.getRawDataSize());
            for (size_t b = 1; b < out[i].first.size(); ++b)
                EXPECT_EQ (out[i].first[b], raw[b]);
        }
    }
}

TEST_F (HostBlock, ArmedTracksOfAnotherPatternGetNoThru)
{
    track->rec.store (0);
    auto other = std::make_shared<Pattern> (&document, "Other");
    armedTrack (3, other.get());

    EXPECT_TRUE (runBlock (256, hostInput ({ { juce::MidiMessage (0x90, 60, 100), 0 } })).empty());
}

TEST_F (HostBlock, ThruKeepsTheOrderOfTheHostEvents)
{
    track->midiOutChannel.store (2);   // the new song's track is armed
    const auto out = runBlock (256, hostInput ({ { juce::MidiMessage (0x90, 60, 100), 3 },
                                                 { juce::MidiMessage (0x80, 60, 0), 3 },
                                                 { juce::MidiMessage (0xb0, 1, 5), 200 } }));
    const Events expected { { { 0x91, 60, 100 }, 3 }, { { 0x81, 60, 0 }, 3 }, { { 0xb1, 1, 5 }, 200 } };
    EXPECT_EQ (out, expected);
}

//==============================================================================
TEST_F (HostBlock, EventsDueAfterAShortHostBlockWaitForTheNextOne)
{
    track->rec.store (0);
    queue (true, 100, 60);
    queue (false, 300, 60);

    EXPECT_EQ (runBlock (256), (Events { { { 0x90, 60, 64 }, 100 } }));
    EXPECT_EQ (runBlock (256), (Events { { { 0x80, 60, 0 }, 44 } }));
    EXPECT_TRUE (document.reservedEvents.empty());
}

TEST_F (HostBlock, SplitHostBlocksGiveTheSameMidiAtTheSameTimes)
{
    track->rec.store (0);
    const std::vector<std::vector<int>> splits { { 512, 512 }, { 256, 256, 256, 256 }, { 1, 511, 511, 1 },
                                                 { 100, 300, 112, 7, 505 } };
    std::vector<std::pair<std::vector<int>, int>> reference;

    for (auto& split : splits)
    {
        TrevantDocument doc (true);
        doc.prepareToPlay (rate, 512);
        doc.bpm.store (120.0);
        doc.playing.store (followingHost);
        auto p = doc.getCurrentPattern();
        auto t = p->getTracks().front();
        t->clearSteps (0, -1);
        p->lastRenderedPosition = 0.0;

        for (int sample : { 0, 1, 255, 256, 511, 512, 700, 1023 })
        {
            for (bool on : { true, false })
            {
                ReservedEvent e { on, 1, 40 + sample % 80, 0.5f, (sample + (on ? 0 : 1)) / rate * 2.0, t.get(), nullptr };
                ASSERT_TRUE (insertReservedEvent (doc.reservedEvents, e, 120.0, rate));
            }
        }

        std::vector<std::pair<std::vector<int>, int>> absolute;
        int start = 0;
        for (int n : split)
        {
            juce::AudioBuffer<float> audio (0, n);
            juce::MidiBuffer midi;
            doc.processHostBlock (audio, midi);
            doc.advancePosition (n / rate * 2.0);

            for (auto& [bytes, position] : eventsOf (midi))
            {
                EXPECT_LT (position, n);
                absolute.push_back ({ bytes, start + position });
            }
            start += n;
        }

        EXPECT_EQ (absolute.size(), 15u);   // the last note-off lies past the blocks
        if (reference.empty())
            reference = absolute;
        EXPECT_EQ (absolute, reference);
    }
}

// A note of no length struck one sample before an earlier note of its key ends is restruck
// behind that end; its own off must follow it there, or the key's last word is a note-on.
TEST_F (HostBlock, ANoteOfNoLengthRestruckBehindAnEarlierEndStillEnds)
{
    track->rec.store (0);
    document.bypassAllMod.store (true);   // the note keeps its length of 0
    track->setNote (0, 60, TrackTest::noteData (0.5f, 0), false);
    track->updateSchedule (true);
    ASSERT_EQ (track->getScheduleEntry (0, 60, 0).length, 0.0);
    queue (true, 0, 60);
    queue (false, 1, 60);

    Events heard;
    for (int block = 0; block < 2; ++block)
        for (auto& e : runBlock (256))
            heard.push_back (e);

    const Events expected { { { 0x90, 60, 64 }, 0 }, { { 0x80, 60, 0 }, 1 }, { { 0x90, 60, 64 }, 1 },
                            { { 0x80, 60, 0 }, 2 } };
    EXPECT_EQ (heard, expected);
}

TEST_F (HostBlock, RenderingCoversTheHostBlockOnly)
{
    runBlock (128);
    // The pattern's bookkeeping ends where the 128-sample block ends: 128 / 24000 beats.
    EXPECT_NEAR (pattern->lastRenderedPosition, 128.0 / 24000.0, 1e-12);
    EXPECT_NEAR (document.endOfBlockBeat, 128.0 / 24000.0, 1e-12);
}

TEST_F (HostBlock, StopHoldAndOffReleaseWhatIsWaiting)
{
    const std::function<void()> silencers[] = {
        [this] { document.playing.store (stopped); },
        [this] { document.on.store (false); },
        [this] { document.holdWord.store (1); },
    };

    for (auto& silence : silencers)
    {
        document.playing.store (followingHost);
        document.on.store (true);
        document.holdWord.store (0);
        document.setPosition (0.0);
        pattern->lastRenderedPosition = 0.0;
        queue (true, 100, 60);
        queue (false, 2000, 60);
        queue (false, 3000, 61);

        // Note 60 never went out: neither its note-on nor its note-off does.
        silence();
        EXPECT_EQ (runBlock (256), (Events { { { 0x80, 61, 0 }, 0 } }));
        EXPECT_TRUE (document.reservedEvents.empty());
    }

    EXPECT_EQ (document.holdWord.load(), 0x101);
}

TEST_F (HostBlock, HostInputDoesNotReachTheOutputAndBlocksAreCounted)
{
    track->rec.store (0);
    EXPECT_FALSE (document.engineStarted.load());
    EXPECT_TRUE (runBlock (64, hostInput ({ { juce::MidiMessage (0x90, 60, 100), 0 } })).empty());
    EXPECT_TRUE (document.engineStarted.load());
    EXPECT_EQ (document.blockCounter, 1u);
    EXPECT_EQ (document.holdWord.load(), 0x100);
}

TEST_F (HostBlock, AuditionGoesOutInTheOrderAsked)
{
    track->midiOutChannel.store (2);

    track->auditionNotes ({ 60, 64, 67 });
    EXPECT_EQ (runBlock (64), (Events { { { 0x91, 60, 89 }, 0 }, { { 0x91, 64, 89 }, 0 }, { { 0x91, 67, 89 }, 0 } }));

    // Released before the block that strikes them: they end in the block after it.
    track->auditionNotes ({ 64, 67 });
    track->stopAudition();
    EXPECT_EQ (runBlock (64), (Events { { { 0x81, 60, 0 }, 0 }, { { 0x81, 64, 0 }, 0 }, { { 0x81, 67, 0 }, 0 },
                                        { { 0x91, 64, 89 }, 0 }, { { 0x91, 67, 89 }, 0 } }));
    EXPECT_EQ (runBlock (64), (Events { { { 0x81, 64, 0 }, 0 }, { { 0x81, 67, 0 }, 0 } }));
    EXPECT_TRUE (runBlock (64).empty());
}

// While the host bypasses the plug-in nothing is struck, but a note sounding by hand still ends
// when it is let go, and one struck meanwhile never sounds, nor ends.
TEST_F (HostBlock, ANoteSoundingByHandEndsWhileTheBlocksAreBypassed)
{
    track->auditionNotes ({ 60 });
    EXPECT_EQ (runBlock (64), (Events { { { 0x90, 60, 89 }, 0 } }));

    track->stopAudition();
    juce::MidiBuffer bypassed;
    document.releaseHostNotes (bypassed);
    EXPECT_EQ (eventsOf (bypassed), (Events { { { 0x80, 60, 0 }, 0 } }));

    track->auditionNotes ({ 62 });
    bypassed.clear();
    document.releaseHostNotes (bypassed);
    track->stopAudition();
    document.releaseHostNotes (bypassed);
    EXPECT_TRUE (bypassed.isEmpty());
    EXPECT_TRUE (runBlock (64).empty());
}

TEST_F (HostBlock, BypassedBlocksReleaseWaitingNotesAndPassHostMidi)
{
    queue (true, 100, 60);
    queue (false, 2000, 60);
    queue (false, 3000, 61);
    document.holdWord.store (1);

    auto midi = hostInput ({ { juce::MidiMessage (0x92, 70, 1), 5 } });
    document.releaseHostNotes (midi);

    EXPECT_EQ (eventsOf (midi), (Events { { { 0x80, 61, 0 }, 0 }, { { 0x92, 70, 1 }, 5 } }));
    EXPECT_TRUE (document.reservedEvents.empty());
    EXPECT_EQ (document.holdWord.load(), 0x101);
}

// More events than a VST3 host takes in a block: the block carries what fits (with the host's
// own events, when bypassed), the rest follows at the start of the next block, nothing is lost
// and the order stays that of the queue, so every note-off comes after its own note-on.
TEST_F (HostBlock, WhatDoesNotFitIntoAHostBlockFollowsInTheNextInOrder)
{
    enum class Ending { none, stop, bypass };

    for (const auto ending : { Ending::none, Ending::stop, Ending::bypass })
    {
        SCOPED_TRACE ((int) ending);
        document.reservedEvents.clear();
        document.playing.store (followingHost);
        document.setPosition (0.0);
        pattern->lastRenderedPosition = 0.0;

        // 2,500 notes on 16 channels, struck over the first 400 samples, each 50 samples long.
        for (int i = 0; i < 2500; ++i)
        {
            queue (true, i % 400, i % 128, nullptr, 1 + i / 128 % 16);
            queue (false, i % 400 + 50, i % 128, nullptr, 1 + i / 128 % 16);
        }

        Events expected;
        for (auto& e : document.reservedEvents)
            {
                const auto m = makeMidiMessage (e);
                expected.push_back ({ std::vector<int> (m.getRawData(), m.getRawData() + 3), 0 });
            }

        Events heard;
        std::vector<int> blockSizes;
        for (int block = 0; block < 3; ++block)
        {
            Events out;
            // A first full block plays; then the host stops or bypasses: the notes it struck
            // end, those that never went out never sound.
            if (ending == Ending::bypass && block > 0)
            {
                auto midi = hostInput ({ { juce::MidiMessage (0x92, 70, 1), 5 } });
                document.releaseHostNotes (midi);
                out = eventsOf (midi);
                out.erase (std::remove (out.begin(), out.end(), Events::value_type { { 0x92, 70, 1 }, 5 }), out.end());
                blockSizes.push_back ((int) out.size() + 1);
            }
            else
            {
                if (ending == Ending::stop && block == 1)
                    document.playing.store (stopped);
                out = runBlock (512);
                blockSizes.push_back ((int) out.size());
            }

            for (auto& e : out)
                heard.push_back ({ e.first, 0 });
        }

        EXPECT_EQ (blockSizes[0], 2048);
        EXPECT_LE (blockSizes[1], 2048);
        EXPECT_LE (blockSizes[2], 2048);
        EXPECT_TRUE (document.reservedEvents.empty());

        if (ending == Ending::none)
        {
            ASSERT_EQ (heard.size(), expected.size());
            EXPECT_TRUE (heard == expected);
            continue;
        }

        // Every note-off ends a note that sounded, and every note that sounded ends.
        std::map<std::pair<int, int>, int> sounding;
        int noteOns = 0;
        for (auto& e : heard)
        {
            auto& count = sounding[{ e.first[0] & 0x0f, e.first[1] }];
            if ((e.first[0] & 0xf0) == 0x90)
            {
                ++count;
                ++noteOns;
                continue;
            }
            EXPECT_GT (count, 0);
            --count;
        }
        EXPECT_GT (noteOns, 0);
        for (auto& [key, count] : sounding)
            EXPECT_EQ (count, 0) << key.first << " " << key.second;
    }
}

//==============================================================================
// Thru copies past what a host block carries wait for the next block like the engine's own
// events: 16 armed channels and 129 host events make 2,064 copies, and every note-on copied
// through gets its note-off.
TEST_F (HostBlock, ThruCopiesPastAFullBlockWaitForTheNext)
{
    for (int channel = 2; channel <= 16; ++channel)
        armedTrack (channel);

    const auto input = thruFloodInput();

    NoteBalance heard;
    std::vector<int> sizes;
    for (auto& blockInput : { input, juce::MidiBuffer() })
    {
        const auto out = runBlock (256, blockInput);
        sizes.push_back ((int) out.size());
        for (auto& [bytes, position] : out)
            heard.add (bytes);
    }

    EXPECT_EQ (sizes, (std::vector<int> { 2048, 16 }));
    EXPECT_EQ (heard.noteOns, 64 * 16);
    EXPECT_EQ (heard.noteOffs, 64 * 16);
    EXPECT_TRUE (heard.isSilent()) << heard.describe();
}

// Events that wait for the next block keep their order and their spacing there, and a note
// whose on waited still ends after it.
TEST_F (HostBlock, WhatWaitsKeepsItsSpacingAndEveryNoteALength)
{
    track->rec.store (0);

    // 2,048 note-offs fill the first block from sample 10 on.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            queue (false, 10, note, nullptr, channel);

    queue (true, 100, 60, nullptr, 2);
    queue (false, 140, 60, nullptr, 2);
    queue (true, 200, 61, nullptr, 3);
    queue (false, 201, 61, nullptr, 3);
    queue (true, 511, 62, nullptr, 4);
    queue (false, 513, 62, nullptr, 4);   // due in the next block, at its sample 1

    EXPECT_EQ (runBlock (512).size(), 2048u);
    const Events expected { { { 0x91, 60, 64 }, 0 }, { { 0x81, 60, 0 }, 40 }, { { 0x92, 61, 64 }, 100 },
                            { { 0x82, 61, 0 }, 101 }, { { 0x93, 62, 64 }, 411 }, { { 0x83, 62, 0 }, 412 } };
    EXPECT_EQ (runBlock (512), expected);
}

// More notes due than host blocks carry, for a long while: what waits goes out in time order,
// and every track's notes get their share, whatever the order the tracks are played in.
TEST_F (HostBlock, UnderSustainedOverloadNoTrackStarves)
{
    track->rec.store (0);
    for (int channel = 2; channel <= 16; ++channel)
        armedTrack (channel)->rec.store (0);

    // 16 tracks on 16 channels, a 64-note chord on each of the 16 steps of 4 beats.
    for (auto& t : pattern->getTracks())
    {
        t->clearSteps (0, -1);
        for (int step = 0; step < 16; ++step)
            for (int note = 0; note < 64; ++note)
                t->setNoteWithoutUpdate (step, 30 + note, TrackTest::noteData (0.5f, 60));
        t->updateSchedule (true);
    }

    // At 480 bpm a step comes every 1,500 samples: 2,048 events each, in blocks of 8,192
    // samples that carry 2,048.
    document.bpm.store (480.0);
    std::array<int, 16> noteOns {};
    NoteBalance heard;
    const auto play = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> audio (0, 8192);
            juce::MidiBuffer midi;
            document.processHostBlock (audio, midi);
            document.advancePosition (8192 / rate * 8.0);
            EXPECT_LE (midi.getNumEvents(), 2048);
            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                heard.add (m);
                if (m.isNoteOn())
                    ++noteOns[(size_t) m.getChannel() - 1];
            }
        }
    };

    play (12);   // 16 beats
    document.playing.store (stopped);
    play (2);

    juce::String counts;
    for (int n : noteOns)
        counts << n << " ";
    const auto [fewest, most] = std::minmax_element (noteOns.begin(), noteOns.end());
    EXPECT_GT (*fewest, 0);
    EXPECT_GE (*fewest * 4, *most * 3) << "note-ons per channel: " << counts;
    std::cout << "[ counts   ] note-ons per channel: " << counts << std::endl;
    EXPECT_TRUE (heard.isSilent()) << heard.describe();
}
}
