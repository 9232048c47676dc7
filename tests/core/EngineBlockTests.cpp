/*
 * Tests the engine's work per block in TrevantDocument::processBlock: which queued events go out
 * in a block and at what sample offset, and when the queue is flushed. It also covers how the
 * start of a block is classed against the last rendered position, and how holds, purges, song
 * wrapping and bad tempos are handled. The EngineBlock fixture fixes the tempo and block size,
 * clears the first track's steps and routes that track to a fake output. Within it, queue places
 * an event at a sample offset, runBlock renders one block into pairs, and emitted flattens the
 * result into (note-on, note, offset) tuples. Thru adds armed tracks to check how incoming MIDI is
 * echoed, and the last tests cover EnginePosition and positions within the current pattern.
 */
#include "TrackTestSupport.h"

#include "core/engine/EnginePosition.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace
{
using TrackTest::rate;
// At the fixture's 120 bpm, 4800 samples is 0.2 beats, the length of each block in beats.
constexpr int block = 4800;

// A document at 120 bpm with a 4800-sample block; one beat is 24000 samples.
class EngineBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.prepareToPlay (rate, block);
        document.bpm.store (120.0);
        // Runs on the engine's own clock instead of following a host.
        document.playing.store (runningOnOwnClock);
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        track->clearSteps (0, -1);    // only the events queued by each test play
        track->setMidiOutput ("out", &output);
        // The pattern has already been rendered up to here: no jump at the next block.
        pattern->lastRenderedPosition = 0.0;
    }

    // Converts a sample offset to beats at 120 bpm: sample / rate gives seconds, and 120 bpm is
    // two beats a second, so sample 4800 is 0.2 beats and sample 24000 is one beat.
    double at (int sample) const { return sample / rate * 2.0; }

    void queue (bool isNoteOn, int sample, int note, Track* owner = nullptr, MidiOutputPort* out = nullptr)
    {
        // Note-ons carry velocity 0.5 and note-offs 0, both on channel 1; the owner and output
        // default to the fixture's track and fake output.
        ReservedEvent e { isNoteOn, 1, note, isNoteOn ? 0.5f : 0.0f, at (sample),
                          owner != nullptr ? owner : track.get(), out != nullptr ? out : &output };
        // The assertion fails the test if the queue refuses the insertion at this beat time.
        ASSERT_TRUE (insertReservedEvent (document.reservedEvents, e, 120.0, rate));
    }

    void runBlock()
    {
        // Cleared so that emitted shows only this block's messages.
        pairs.clear();
        document.processBlock (audio, input, pairs);
    }

    // (note-on?, note, offset) of every emitted message, in order.
    std::vector<std::tuple<bool, int, int>> emitted() const
    {
        std::vector<std::tuple<bool, int, int>> result;
        // Each output's buffer is walked in turn, so messages of different outputs are not
        // interleaved by offset.
        for (auto& [out, buffer] : pairs)
            for (const auto metadata : buffer)
                result.emplace_back (metadata.getMessage().isNoteOn(), metadata.getMessage().getNoteNumber(),
                                     metadata.samplePosition);
        return result;
    }

    TrevantDocument document;
    FakeMidiOutput output;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer input;
    MidiOutputPairs pairs;
};

using Emitted = std::vector<std::tuple<bool, int, int>>;

TEST_F (EngineBlock, EmitsDueEventsAndKeepsLaterOnesForTheNextBlock)
{
    // Offsets 100 and 4799 fall inside the first block (samples 0 to 4799); 4800 and 9700 belong
    // to the next two blocks.
    queue (true, 100, 60);
    queue (false, 4799, 60);
    queue (true, 4800, 62);
    queue (false, 9700, 62);

    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { true, 60, 100 }, { false, 60, 4799 } }));
    ASSERT_EQ (document.reservedEvents.size(), 2);
    // The event left at sample 4800 now reads as offset 0: times in the queue are moved back by
    // each finished block.
    EXPECT_EQ (sampleOffsetOf (document.reservedEvents.begin()->time, 120.0, rate), 0);

    // Putting the bookkeeping back to 0 makes the next block read as an exact continuation instead
    // of a jump that would flush the queue.
    pattern->lastRenderedPosition = 0.0;
    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { true, 62, 0 } }));

    pattern->lastRenderedPosition = 0.0;
    runBlock();
    // 9700 - 2 × 4800 = 100.
    EXPECT_EQ (emitted(), (Emitted { { false, 62, 100 } }));
    EXPECT_TRUE (document.reservedEvents.empty());
}

TEST_F (EngineBlock, LateEventsGoOutAtTheStartOfTheBlock)
{
    // An event three samples before the block is already due and goes out at offset 0 instead of
    // being dropped.
    queue (true, -3, 60);
    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { true, 60, 0 } }));
}

TEST_F (EngineBlock, StopOffAndHoldSendOnlyNoteOffsAndEmptyTheQueue)
{
    // Each of these silences the track for one block: stopping, switching the engine off, holding
    // it, or muting the track.
    const std::function<void (TrevantDocument&)> silencers[] = {
        [] (TrevantDocument& d) { d.playing.store (stopped); },
        [] (TrevantDocument& d) { d.on.store (false); },
        [] (TrevantDocument& d) { d.holdWord.store (1); },
        [this] (TrevantDocument&) { track->mute.store (1); },
    };

    for (auto& silence : silencers)
    {
        document.playing.store (runningOnOwnClock);
        document.on.store (true);
        document.holdWord.store (0);
        track->mute.store (0);
        pattern->lastRenderedPosition = 0.0;
        // A note-on and its note-off both fall inside the block; the lone note-off of 61 stands
        // for a note that sounded earlier.
        queue (true, 100, 60);
        queue (false, 2000, 60);
        queue (false, 9000, 61);

        // Note 60 never went out: neither its note-on nor its note-off does. Note 61 sounds.
        silence (document);
        runBlock();
        // Only the orphan note-off goes out, at offset 0, and the queue is empty afterwards.
        EXPECT_EQ (emitted(), (Emitted { { false, 61, 0 } }));
        EXPECT_TRUE (document.reservedEvents.empty());
    }
}

TEST_F (EngineBlock, EventsOfAnotherPatternAreFlushedInPatternMode)
{
    // A pattern that is not the current one; in pattern mode its events are flushed.
    auto other = std::make_shared<Pattern> (&document, "Other");
    auto otherTrack = other->findTrackByUuid (other->addNewTrack ("T").first);
    queue (true, 100, 60, otherTrack.get());
    queue (false, 200, 60, otherTrack.get());
    queue (false, 300, 62, otherTrack.get());
    queue (true, 100, 70);

    runBlock();
    // Note 60 of the other pattern is dropped as a pair, its lone note-off goes out at offset 0,
    // and the current track's note plays at 100.
    EXPECT_EQ (emitted(), (Emitted { { false, 62, 0 }, { true, 70, 100 } }));
}

TEST_F (EngineBlock, FirstBlockOfAPatternIsAJumpThatFlushesItsEvents)
{
    // A lastRenderedPosition of -10000 makes the first block read as a jump.
    pattern->lastRenderedPosition = -10000.0;
    queue (true, 100, 60);
    queue (false, 200, 60);
    queue (false, 300, 61);

    runBlock();
    // The jump flushes the queue as the silences above do, so only note 61's note-off is sent.
    EXPECT_EQ (emitted(), (Emitted { { false, 61, 0 } }));
    // The pattern's bookkeeping now holds the end of this block: 0.2 beats at 120 bpm.
    EXPECT_DOUBLE_EQ (pattern->lastRenderedPosition, 0.2);
}

// The first block of a pattern, in the middle of it, plays its own window only: the notes
// before it are not made up for late (as a drift would), the old events are flushed (not
// moved on, as an exact continuation would keep them).
TEST_F (EngineBlock, FirstBlockInTheMiddleOfAPatternPlaysItsWindowOnly)
{
    NoteData data;
    data.velocity = 0.5f;
    data.durationTick = 480;
    track->setNote (1, 50, data, false);    // beat 0.25, before the window
    track->setNote (2, 52, data, false);    // beat 0.5, its start
    track->setNote (3, 54, data, false);    // beat 0.75, after it

    pattern->lastRenderedPosition = -10000.0;
    // The block covers beats 0.5 to 0.7; only the note on step 2 falls inside it, and it plays at
    // offset 0 after the flushed note-off.
    document.setPosition (0.5);
    queue (true, 100, 60);
    queue (false, 200, 60);
    queue (false, 300, 61);

    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { false, 61, 0 }, { true, 52, 0 } }));
    // 0.5 + 0.2 = 0.7.
    EXPECT_DOUBLE_EQ (pattern->lastRenderedPosition, 0.7);
}

TEST_F (EngineBlock, SmallDriftMovesWaitingEventsLargeDriftFlushesThem)
{
    // The block starts 0.00005 beats after where the last one ended: 1.2 samples of drift.
    pattern->lastRenderedPosition = 0.0;
    // 0.00005 beats × 24000 samples per beat = 1.2 samples, so the event at 1000 moves to 998.8
    // and comes out at offset 999.
    document.setPosition (0.00005);
    queue (true, 1000, 60);
    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { true, 60, 999 } }));

    // Starting at 0.5 after a last position of 0 is a jump of half a beat, far beyond drift, so
    // the queue is flushed and only note 62's note-off sounds.
    document.setPosition (0.5);
    pattern->lastRenderedPosition = 0.0;
    queue (true, 1000, 61);
    queue (false, 2000, 61);
    queue (false, 3000, 62);
    runBlock();
    EXPECT_EQ (emitted(), (Emitted { { false, 62, 0 } }));
}

TEST (EnginePosition, CodesAndShifts)
{
    // o is the last rendered position and u the current one, in an 8-beat loop.
    struct Case { double o, u; int code; double shift; };
    // The shift is u - o, taken across the loop point when that way is nearer: 2 to 7 is 5 forward
    // or 3 back, giving -3, and 7.99995 to 0.00004 gives 0.00009. From -10000 to 0 gives 10000 - 8
    // = 9992, a jump.
    const Case cases[] = {
        { 2.0, 2.0, EnginePosition::exact, 0.0 },
        { 2.0, 2.00005, EnginePosition::driftForward, 0.00005 },
        { 2.0, 1.99995, EnginePosition::driftBackward, -0.00005 },
        { 2.0, 3.0, EnginePosition::jump, 1.0 },
        { 2.0, 7.0, EnginePosition::jump, -3.0 },         // backwards across the loop point
        { 7.99995, 0.00004, EnginePosition::driftForward, 0.00009 },
        { 0.00004, 7.99995, EnginePosition::driftBackward, -0.00009 },
        { -10000.0, 0.0, EnginePosition::jump, 9992.0 },
    };

    for (auto& c : cases)
    {
        // The arguments are the current position, the last one, and the loop length.
        const auto change = EnginePosition::test (c.u, c.o, 8.0);
        EXPECT_EQ (change.code, c.code) << c.o << " -> " << c.u;
        EXPECT_NEAR (change.shift, c.shift, 1e-9) << c.o << " -> " << c.u;
    }

    // wrap folds a position into the 8-beat loop: 9.5 gives 1.5 and -0.5 gives 7.5.
    EXPECT_DOUBLE_EQ (EnginePosition::wrap (9.5, 8.0), 1.5);
    EXPECT_DOUBLE_EQ (EnginePosition::wrap (-0.5, 8.0), 7.5);

    // A host's position rounded to its ticks wanders by up to a tick (1/960 beat at most):
    // drift while following a host, a jump for the exact clocks.
    using EnginePosition::hostDriftTolerance;
    // A move of 0.001 beats is a jump with no tolerance and a forward drift with
    // hostDriftTolerance; 7.999 after 0 is a backward drift across the loop point; 0.01 beats is a
    // jump even with the tolerance.
    EXPECT_EQ (EnginePosition::test (2.001, 2.0, 8.0).code, EnginePosition::jump);
    EXPECT_EQ (EnginePosition::test (2.001, 2.0, 8.0, hostDriftTolerance).code, EnginePosition::driftForward);
    EXPECT_EQ (EnginePosition::test (7.999, 0.0, 8.0, hostDriftTolerance).code, EnginePosition::driftBackward);
    EXPECT_EQ (EnginePosition::test (2.01, 2.0, 8.0, hostDriftTolerance).code, EnginePosition::jump);
}

// Far from the start a position cannot hold a block's length in its last digits; a position
// that is not a number cannot be placed at all.
TEST (EnginePosition, FarAndUnreadablePositions)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // A rounding below the loop's start is its start: the loop's length is no position.
    EXPECT_EQ (EnginePosition::wrap (-3.0e-17, 4.0), 0.0);
    // In doubles, -3e-17 + 4 and -1e-300 + 1 both round to exactly the loop length, so these small
    // negative values must give 0 and not 4.0 or 1.0.
    EXPECT_EQ (EnginePosition::wrap (-1.0e-300, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (EnginePosition::wrap (-0.25, 4.0), 3.75);

    // The block still ends a block's length after it starts, in the loop.
    EXPECT_DOUBLE_EQ (EnginePosition::blockEnd (1.0e15, 0.02, 4.0), 0.02);
    // At 1e15 doubles are 0.125 apart, so 1e15 + 0.02 cannot be held; the end comes from the
    // wrapped start instead, and 1e15 and 1e17 + 48 both wrap to 0, giving 0.02 and 0.5.
    EXPECT_DOUBLE_EQ (EnginePosition::blockEnd (1.0e17 + 3.0 * 16.0, 0.5, 8.0), 0.5);
    EXPECT_DOUBLE_EQ (EnginePosition::blockEnd (-1.0e300, 0.25, 4.0), EnginePosition::wrap (-1.0e300, 4.0) + 0.25);
    // A block of 0.2 beats starting at 7.9 ends past the loop point, at wrap(8.1) = 0.1.
    EXPECT_DOUBLE_EQ (EnginePosition::blockEnd (7.9, 0.2, 8.0), EnginePosition::wrap (8.1, 8.0));

    // A NaN on either side, or an infinite position after wrapping, can only be classed as a jump.
    for (auto [u, o] : { std::pair { nan, 2.0 }, { 2.0, nan }, { nan, nan }, { EnginePosition::wrap (inf, 8.0), 2.0 } })
        EXPECT_EQ (EnginePosition::test (u, o, 8.0, EnginePosition::hostDriftTolerance).code, EnginePosition::jump) << u << " " << o;
}

TEST_F (EngineBlock, HoldWordIsAcknowledgedAtTheEndOfTheBlock)
{
    // A hold request of 1 is acknowledged at the end of the block, which leaves 0x101, and the
    // engine reports itself held.
    document.holdWord.store (1);
    runBlock();
    EXPECT_EQ (document.holdWord.load(), 0x101);
    EXPECT_TRUE (document.isEngineHeld());

    // After the request is released, the next block leaves 0x100.
    document.holdWord.store (0);
    runBlock();
    EXPECT_EQ (document.holdWord.load(), 0x100);
}

TEST_F (EngineBlock, HoldChangedDuringABlockIsLeftForTheNextBlock)
{
    // The block read 0; the message thread asks for a hold before the block acknowledges.
    document.holdWord.store (1);
    // acknowledgeHold takes the value the block read; because the word no longer equals that
    // value, the word is left alone and the next block acknowledges the new one.
    document.acknowledgeHold (0);
    EXPECT_EQ (document.holdWord.load(), 1);
    runBlock();
    EXPECT_EQ (document.holdWord.load(), 0x101);

    // The block read 0x101; the message thread releases the hold before the acknowledgement.
    document.holdWord.store (0);
    document.acknowledgeHold (0x101);
    EXPECT_EQ (document.holdWord.load(), 0);
    runBlock();
    EXPECT_EQ (document.holdWord.load(), 0x100);
}

TEST_F (EngineBlock, EnginePassesEngineStartedAndCountsBlocks)
{
    EXPECT_FALSE (document.engineStarted.load());
    // Before any block the engine has not started and counts as held.
    EXPECT_TRUE (document.isEngineHeld());
    runBlock();
    runBlock();
    EXPECT_TRUE (document.engineStarted.load());
    EXPECT_EQ (document.blockCounter, 2u);
    EXPECT_DOUBLE_EQ (document.endOfBlockBeat, 0.2);
}

TEST_F (EngineBlock, PurgedTrackEventsLeaveTheirNoteOffsForTheNextBlock)
{
    auto second = pattern->findTrackByUuid (pattern->addNewTrack ("Second").first);
    queue (true, 100, 60, second.get());
    queue (false, 9000, 60, second.get());
    queue (false, 9000, 61, second.get());
    queue (true, 100, 70);

    // The purge takes all three of the second track's events out of the queue, leaving only note
    // 70.
    document.purgeEventsOf (second.get());
    EXPECT_EQ (document.reservedEvents.size(), 1);

    // Note 60 never went out; note 61 sounds and is ended.
    runBlock();
    // Note 60 is dropped along with its note-off, but note 61's note-off still goes out at offset
    // 0 of the next block.
    EXPECT_EQ (emitted(), (Emitted { { false, 61, 0 }, { true, 70, 100 } }));
}

TEST_F (EngineBlock, PurgedOutputEventsAreDroppedEntirely)
{
    FakeMidiOutput gone ("gone");
    queue (true, 100, 60, nullptr, &gone);
    queue (false, 200, 60, nullptr, &gone);
    // Emptying the queue between the two insertions leaves the note-off of 61 as the only event
    // for the gone output.
    document.purgeAllEvents();
    queue (false, 300, 61, nullptr, &gone);

    // Unlike a track purge, an output purge keeps no note-off, so nothing is sent.
    document.purgeEventsOfOutput (&gone);
    EXPECT_TRUE (document.reservedEvents.empty());

    runBlock();
    EXPECT_TRUE (emitted().empty());
}

TEST_F (EngineBlock, SongModeWrapsANonLoopingSongAt240000Beats)
{
    document.patternMode.store (false);
    document.getSong().insertInstance (document.getSong().getNumInstances(), pattern);
    document.getSong().loop = false;
    // 240000.5 is read as 0.5, so the block continues from the song's last rendered 0.5 and ends
    // at 0.7.
    document.setPosition (240000.5);
    document.getSong().lastRenderedPosition = 0.5;

    runBlock();
    EXPECT_NEAR (document.getSong().lastRenderedPosition, 0.7, 1e-9);
}

TEST_F (EngineBlock, EmptyLoopingSongRendersNothingButStillFlushes)
{
    document.patternMode.store (false);
    // An empty song has no length, even though it loops.
    document.getSong().clear();
    document.getSong().loop = true;
    queue (true, 100, 60);
    // Stopped as well, so the queue is flushed while the song renders nothing.
    document.playing.store (stopped);

    runBlock();
    EXPECT_TRUE (emitted().empty());
    EXPECT_TRUE (document.reservedEvents.empty());
    // Rendering nothing leaves the song's bookkeeping at its starting -10000.
    EXPECT_EQ (document.getSong().lastRenderedPosition, -10000.0);
}

// A song of no length renders no track while it plays: the grid's notes stay silent and the
// song's bookkeeping is never touched.
TEST_F (EngineBlock, EmptyLoopingSongPlaysNothingOfTheGrid)
{
    NoteData data;
    data.velocity = 0.5f;
    data.durationTick = 120;
    // A note on every step, so any window that was rendered would emit something.
    for (int step = 0; step < track->getNumSteps(); ++step)
        track->setNote (step, 60, data, false);

    document.patternMode.store (false);
    document.getSong().clear();
    ASSERT_TRUE (document.getSong().loop);

    for (int i = 0; i < 3; ++i)
    {
        runBlock();
        EXPECT_TRUE (emitted().empty());
    }

    EXPECT_TRUE (document.reservedEvents.empty());
    EXPECT_EQ (document.getSong().lastRenderedPosition, -10000.0);
}

TEST_F (EngineBlock, NonFiniteTempoPlaysAtTheDefaultTempo)
{
    // Zero, negative, NaN and infinite tempos all fall back to the same tempo.
    for (const double bpm : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bpm);
        document.reservedEvents.clear();
        pattern->lastRenderedPosition = 0.0;
        document.setPosition (0.0);
        document.bpm.store (bpm);
        queue (true, 100, 60);    // 100 samples at 120 bpm: 200 samples at 60 bpm
        runBlock();
        // Queued at 100 samples of 120 bpm, the event sits 1/240 beat in; at 60 bpm that is 200
        // samples, so the fallback tempo is 60 bpm.
        EXPECT_EQ (emitted(), (Emitted { { true, 60, 200 } }));
    }
}
}

//==============================================================================
namespace
{
class Thru : public EngineBlock
{
protected:
    // Adds a track routed to out on the given channel with recording armed, which makes it echo
    // incoming MIDI.
    std::shared_ptr<Track> armedTrack (MidiOutputPort* out, int channel)
    {
        auto t = pattern->findTrackByUuid (pattern->addNewTrack ("T").first);
        t->setMidiOutput (out->getIdentifier(), out);
        t->midiOutChannel.store (channel);
        t->rec.store (1);
        return t;
    }
};

TEST_F (Thru, SendsOncePerOutputAndChannel)
{
    // The fixture's own track is disarmed, so only the tracks added here echo.
    track->rec.store (0);
    FakeMidiOutput a ("a"), b ("b");
    armedTrack (&a, 1);
    armedTrack (&a, 1);
    armedTrack (&a, 1);
    armedTrack (&a, 2);
    armedTrack (&b, 1);
    auto unarmed = armedTrack (&b, 3);
    unarmed->rec.store (0);

    // A note-on on channel 4, status byte 0x93.
    document.handleIncomingMidi (juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100));

    // Three armed tracks share output a on channel 1, yet a receives one note-on there plus one on
    // channel 2 (0x91); b gets one on channel 1, and the unarmed channel-3 track adds nothing.
    ASSERT_EQ (a.sentNow.size(), 2u);
    EXPECT_EQ (a.sentNow[0].getRawData()[0], 0x90);
    EXPECT_EQ (a.sentNow[1].getRawData()[0], 0x91);
    ASSERT_EQ (b.sentNow.size(), 1u);
    EXPECT_EQ (b.sentNow[0].getRawData()[0], 0x90);
}

TEST_F (Thru, RechannelsChannelMessagesOnlyAndClampsTheChannel)
{
    track->rec.store (0);
    FakeMidiOutput low ("low"), high ("high");
    // Channel 0 is raised to 1 and channel 20 is lowered to 16.
    armedTrack (&low, 0);
    armedTrack (&high, 20);

    document.handleIncomingMidi (juce::MidiMessage (0x93, 0x3c, 0x64));
    // A MIDI clock byte carries no channel and passes through unchanged.
    document.handleIncomingMidi (juce::MidiMessage (0xf8));

    // The note moves to channel 1 (0x90) with its note and velocity unchanged; high sends on
    // channel 16 (0x9f).
    ASSERT_EQ (low.sentNow.size(), 2u);
    EXPECT_EQ (low.sentNow[0].getRawData()[0], 0x90);
    EXPECT_EQ (low.sentNow[0].getRawData()[1], 0x3c);
    EXPECT_EQ (low.sentNow[0].getRawData()[2], 0x64);
    EXPECT_EQ (low.sentNow[1].getRawData()[0], 0xf8);
    EXPECT_EQ (high.sentNow[0].getRawData()[0], 0x9f);
}

//==============================================================================
TEST_F (EngineBlock, PositionInCurrentPattern)
{
    bool inCurrent = false;

    // In pattern mode the 8-beat pattern wraps 9.5 to 1.5.
    document.audiblePosition.store (9.5);
    EXPECT_DOUBLE_EQ (document.getPositionInCurrentPattern (inCurrent), 1.5);
    EXPECT_TRUE (inCurrent);

    document.patternMode.store (false);
    document.getSong().clear();
    // An empty song gives position 0 and false.
    EXPECT_DOUBLE_EQ (document.getPositionInCurrentPattern (inCurrent), 0.0);
    EXPECT_FALSE (inCurrent);

    // A 4-beat pattern placed after the 8-beat current one makes a 12-beat song.
    auto other = std::make_shared<Pattern> (&document, "Other", 4);
    document.getSong().insertInstance (document.getSong().getNumInstances(), pattern);   // 0..8
    document.getSong().insertInstance (document.getSong().getNumInstances(), other);     // 8..12
    document.getSong().loop = true;

    // 9.5 is 1.5 beats into the other pattern; 13 wraps to 1; -1 wraps to 11, which is 3 beats
    // into the other pattern.
    const std::tuple<double, double, bool> cases[] = {
        { 9.5, 1.5, false }, { 3.0, 3.0, true }, { 13.0, 1.0, true }, { -1.0, 3.0, false },
    };
    for (auto [audible, expected, current] : cases)
    {
        document.audiblePosition.store (audible);
        EXPECT_DOUBLE_EQ (document.getPositionInCurrentPattern (inCurrent), expected) << audible;
        EXPECT_EQ (inCurrent, current) << audible;
    }

    document.getSong().loop = false;
    // Without looping, 12 is past the song's end, giving 0 and false.
    document.audiblePosition.store (12.0);
    EXPECT_DOUBLE_EQ (document.getPositionInCurrentPattern (inCurrent), 0.0);
    EXPECT_FALSE (inCurrent);
}

TEST (Song, PositionLookupOnAnEmptySongRaises)
{
    Song song;
    // An empty song has no instance to return, so getInstanceAt throws.
    EXPECT_THROW (song.getInstanceAt (0.0), std::runtime_error);
}
}
