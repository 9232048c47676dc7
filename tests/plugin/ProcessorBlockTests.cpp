/*
 * Runs the plug-in's processor through ProcessorHarness, whose block (n) plays n samples and
 * returns the MIDI sent with times counted from the run's start, and checks that MIDI. queueNote
 * places engine notes and the host fields stand for the host's transport. The tests compare block
 * splits, shake the transport mid-note, push positions to the edge of a double, and check MIDI
 * thru, audition, bypass, empty blocks and allocation. Many end by asking that countHangingNotes
 * finds nothing and that the document's reservedEvents is empty.
 */
#include "support/AllocationCounter.h"
#include "ProcessorHarness.h"

#include <functional>
#include <map>
#include <limits>

// Host blocks through the plug-in's processor: the engine's notes, MIDI thru and audition as
// the host receives them, however the host cuts its blocks and whatever its transport does.

namespace
{
// Every pattern adds up to 512, or divides it, so block edges meet again every 512 samples; the 1-
// and 7-sample blocks put edges right beside events.
const std::vector<std::vector<int>> blockPatterns { { 512 }, { 256 }, { 1, 511 }, { 100, 300, 112 }, { 64, 7, 441 } };

// Blocks cut after the pattern (repeated) until the run has reached the time.
void runUntil (ProcessorHarness& run, juce::int64 time, const std::vector<int>& pattern,
               std::vector<TimedEvent>& out)
{
    // The pattern's index wraps with i, so a pattern shorter than the run repeats.
    for (size_t i = 0; run.clock < time; ++i)
    {
        // The last block is clipped to land exactly on the time: from clock 0 to 300 with { 256 }
        // the blocks are 256, then min (256, 44) = 44.
        const int n = (int) juce::jmin ((juce::int64) pattern[i % pattern.size()], time - run.clock);
        for (auto& e : run.block (n))
            out.push_back (e);
    }
}

// Overlapping notes from 512 on: note 40 + i sounds from 512 + 100 i for 700 samples.
void queueOverlappingNotes (ProcessorHarness& run, int count = 20)
{
    // With 20 notes the last starts at 2412 and ends at 3112; at sample 1024 notes 0 to 5
    // (starting 512 to 1012) have begun and all six still sound.
    for (int i = 0; i < count; ++i)
        run.queueNote (512 + 100 * i, 512 + 100 * i + 700, 40 + i);
}
}

TEST (ProcessorBlocks, SplitBlocksGiveTheSameMidiAtTheSameTimes)
{
    // Each split is run once following the host's transport and once on the plug-in's own clock.
    for (bool ownClock : { false, true })
    {
        // Filled by the first pattern of each clock mode; every later pattern must give the same
        // events at the same sample times.
        std::vector<TimedEvent> reference;

        for (auto& pattern : blockPatterns)
        {
            ProcessorHarness run;
            run.firstTrack()->rec.store (0);
            if (ownClock)
                run.document().playing.store (runningOnOwnClock);
            else
                run.host.playing = true;

            run.block (512);   // a pattern's first block is a jump: nothing may be waiting yet
            run.document().bpm.store (120.0);
            // Start times sit on and beside the 256- and 512-sample edges; the pitch is 40 + s %
            // 80, so the note at 512 plays 72.
            for (int s : { 512, 513, 767, 768, 1023, 1024, 1500, 2047 })
                run.queueNote (s, s + 37, 40 + s % 80);

            std::vector<TimedEvent> out;
            runUntil (run, 2048, pattern, out);

            SCOPED_TRACE (ownClock ? "own clock" : "following");
            // Eight note-ons and seven note-offs: the note at 2047 ends at 2084, past the run's
            // end.
            ASSERT_EQ (out.size(), 15u);   // the last note ends after the run
            EXPECT_EQ (out.front(), (TimedEvent { { 0x90, 40 + 512 % 80, 64 }, 512 }));
            if (reference.empty())
                reference = out;
            EXPECT_EQ (out, reference);
        }
    }
}

TEST (ProcessorBlocks, NothingTheTransportDoesLeavesAHangingNote)
{
    struct Scenario
    {
        const char* name;
        bool ownClock;
        std::function<void (ProcessorHarness&)> change;   // made at sample 1024, mid-notes
    };

    // Each change is made at sample 1024, while notes 0 to 5 are sounding and 14 have yet to
    // start.
    const Scenario scenarios[] = {
        { "host stops", false, [] (ProcessorHarness& r) { r.host.playing = false; } },
        { "host jumps ahead", false, [] (ProcessorHarness& r) { *r.host.ppq += 3.0; } },
        { "host loops back", false, [] (ProcessorHarness& r) { r.host.ppq = 0.0; } },
        { "host loses its position", false, [] (ProcessorHarness& r) { r.host.hasPosition = false; } },
        { "host tempo becomes NaN", false,
          [] (ProcessorHarness& r) { r.host.bpm = std::numeric_limits<double>::quiet_NaN(); } },
        { "host tempo becomes 0", false, [] (ProcessorHarness& r) { r.host.bpm = 0.0; } },
        { "host starts over the own clock", true, [] (ProcessorHarness& r) { r.host.playing = true; r.host.ppq = 6.0; } },
        { "user stops the own clock", true, [] (ProcessorHarness& r) { r.document().playing.store (stopped); } },
        { "user seeks", true, [] (ProcessorHarness& r) { r.document().requestSeek (5.0); } },
        { "user nudges", true, [] (ProcessorHarness& r) { r.document().pendingJump.store (-0.5); } },
        { "engine switched off", false, [] (ProcessorHarness& r) { r.document().on.store (false); } },
        { "song replacement holds the engine", false, [] (ProcessorHarness& r) { r.document().holdWord.store (1); } },
        { "track muted", false, [] (ProcessorHarness& r) { r.firstTrack()->mute.store (1); } },
    };

    for (auto& scenario : scenarios)
    {
        for (auto& pattern : blockPatterns)
        {
            SCOPED_TRACE (scenario.name);
            // A fresh harness for every scenario and pattern, so no state carries over between
            // runs.
            ProcessorHarness run;
            run.firstTrack()->rec.store (0);
            if (scenario.ownClock)
                run.document().playing.store (runningOnOwnClock);
            else
                run.host.playing = true;

            std::vector<TimedEvent> out;
            runUntil (run, 512, pattern, out);
            queueOverlappingNotes (run);
            runUntil (run, 1024, pattern, out);
            scenario.change (run);
            runUntil (run, 48000, pattern, out);

            // The six note-ons before the change already exceed four, so a run that sent nothing
            // cannot pass on countHangingNotes alone.
            EXPECT_GT (out.size(), 4u);
            EXPECT_EQ (countHangingNotes (out), 0);
            EXPECT_TRUE (run.document().reservedEvents.empty());
        }
    }
}

// Positions far from the song's start lose the block's length in their last digits, and a
// shift or a host sum may not even be finite: whatever position the engine meets, each note-on
// is followed by its note-off before that note sounds again, and a stop leaves nothing sounding.
TEST (ProcessorBlocks, FarPositionsGiveEveryNoteOnItsNoteOff)
{
    constexpr double huge = std::numeric_limits<double>::max();

    struct Scenario
    {
        const char* name;
        bool ownClock;
        double shift, start;   // the shift as stored, not as a song file would give it
    };

    const Scenario scenarios[] = {
        { "host at 1e15", false, 0.0, 1.0e15 },
        { "host at 1e17", false, 0.0, 1.0e17 },
        { "host at -1e300", false, 0.0, -1.0e300 },
        { "host at the largest double", false, 0.0, huge },
        { "shift of 1e17", false, 1.0e17, 0.0 },
        { "shift of -1e39", false, -1.0e39, 3.5 },
        { "shift and host sum beyond a double", false, huge, huge },
        { "own clock at 1e15", true, 0.0, 1.0e15 },
        { "own clock at -1e17", true, 0.0, -1.0e17 },
    };

    for (auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        ProcessorHarness run;
        auto track = run.firstTrack();
        track->rec.store (0);
        NoteData data;
        data.velocity = 0.5f;
        data.durationTick = 240;
        // Notes 60, 64, 68 and 72 on steps 0, 4, 8 and 12, each 240 ticks long, repeat through the
        // eight beats played.
        for (int step : { 0, 4, 8, 12 })
            track->setNote (step, 60 + step, data, false);

        auto& doc = run.document();
        run.block (512);   // takes the new document's seek to its start
        doc.shiftPpq.store (scenario.shift);

        if (scenario.ownClock)
        {
            doc.setPosition (scenario.start);
            doc.playing.store (runningOnOwnClock);
        }
        else
        {
            run.host.ppq = scenario.start;
            run.host.playing = true;
        }

        std::vector<TimedEvent> out;
        for (int i = 0; i < 375; ++i)   // 8 beats at 120 bpm
            for (auto& e : run.block (512))
                out.push_back (e);

        // Both transports stop and one more block is played, so note-offs sent on the stop are
        // collected too.
        run.host.playing = false;
        doc.playing.store (stopped);
        for (auto& e : run.block (512))
            out.push_back (e);

        // Keyed by note number only: any event whose status is not 0x9n counts as that note
        // ending.
        std::map<int, bool> sounding;
        int restruck = 0;
        for (auto& e : out)
        {
            const bool isOn = (e.bytes[0] & 0xf0) == 0x90;
            // A note-on for a number whose last event was also a note-on is a restrike.
            restruck += isOn && sounding[e.bytes[1]] ? 1 : 0;
            sounding[e.bytes[1]] = isOn;
        }

        EXPECT_EQ (restruck, 0) << "note-ons of notes still sounding";
        EXPECT_EQ (countHangingNotes (out), 0);
        EXPECT_TRUE (doc.reservedEvents.empty());
    }
}

TEST (ProcessorBlocks, HostMidiGoesThroughToTheArmedTrackChannel)
{
    ProcessorHarness run;
    // A stored channel of 7 comes out as status 0x96 and 0x86: the host's channel-5 note (0x94) is
    // sent again on channel 7 at its own times, 10 and 20.
    run.firstTrack()->midiOutChannel.store (7);   // the new song's track is record-armed

    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), 10);
    input.addEvent (juce::MidiMessage::noteOff (5, 60), 20);
    const auto out = run.block (64, input);

    EXPECT_EQ (out, (std::vector<TimedEvent> { { { 0x96, 60, 100 }, 10 }, { { 0x86, 60, 0 }, 20 } }));
}

TEST (ProcessorBlocks, AuditionSoundsInTheNextBlock)
{
    ProcessorHarness run;
    auto track = run.firstTrack();
    track->midiOutChannel.store (3);
    // One block first, so the clock stands at 64 and the audition's events carry that time.
    run.block (64);

    track->auditionNotes ({ 60, 64, 67 });
    // Velocity 89 on channel 3 (0x92), all at the start of the next block; stopping sends the
    // note-offs at 128, the start of the block after.
    EXPECT_EQ (run.block (64), (std::vector<TimedEvent> { { { 0x92, 60, 89 }, 64 }, { { 0x92, 64, 89 }, 64 },
                                                          { { 0x92, 67, 89 }, 64 } }));
    track->stopAudition();
    EXPECT_EQ (run.block (64), (std::vector<TimedEvent> { { { 0x82, 60, 0 }, 128 }, { { 0x82, 64, 0 }, 128 },
                                                          { { 0x82, 67, 0 }, 128 } }));
}

TEST (ProcessorBlocks, ABypassedPluginReleasesItsNotesAndPassesHostMidi)
{
    ProcessorHarness run;
    run.host.playing = true;
    run.block (512);
    // The note starts at 600 in the next block and is still sounding when the bypassed block
    // comes, since it runs to 5000.
    run.queueNote (600, 5000, 50);
    run.block (512);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 1), 3);
    // No channels and 512 samples: only the MIDI is looked at.
    juce::AudioBuffer<float> audio (0, 512);
    run.processor.processBlockBypassed (audio, midi);

    std::vector<std::vector<int>> sent;
    for (const auto metadata : midi)
        sent.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    // The sounding note's note-off comes first, then the host's channel-2 note-on, passed through
    // unchanged.
    EXPECT_EQ (sent, (std::vector<std::vector<int>> { { 0x80, 50, 0 }, { 0x91, 70, 1 } }));
    EXPECT_TRUE (run.document().reservedEvents.empty());
}

TEST (ProcessorBlocks, ABlockWithoutSamplesSendsNothing)
{
    ProcessorHarness run;
    run.host.playing = true;
    run.block (512);
    run.queueAt (512, false, 50);
    const auto blocksBefore = run.document().blockCounter;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // A block of zero samples: the host's note-on is dropped, the block is not counted and the
    // event queued at 512 stays waiting.
    juce::AudioBuffer<float> audio (0, 0);
    run.processor.processBlock (audio, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (run.document().blockCounter, blocksBefore);
    EXPECT_EQ (run.document().reservedEvents.size(), 1);
}

TEST (ProcessorBlocks, SteadyBlocksDoNotAllocate)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    for (bool ownClock : { false, true })
    {
        ProcessorHarness run;
        if (ownClock)
            run.document().playing.store (runningOnOwnClock);
        else
            run.host.playing = true;

        // Four blocks bring the clock to 2048 before notes are queued.
        for (int i = 0; i < 4; ++i)
            run.block (512);
        // Forty notes start from 2048 to 3608 and end by 3908, so note-ons and note-offs both fall
        // inside the eight counted blocks, which cover 2048 to 6144.
        for (int i = 0; i < 40; ++i)
            run.queueNote (2048 + 40 * i, 2048 + 40 * i + 300, 40 + i);
        run.firstTrack()->auditionNotes ({ 60, 64 });

        juce::MidiBuffer midi;
        // Room made in advance, so events the processor adds do not grow the buffer while
        // allocations are counted.
        midi.ensureSize (4096);
        juce::AudioBuffer<float> audio (0, 512);
        std::size_t allocations = 0;

        for (int i = 0; i < 8; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 30 + i, (juce::uint8) 90), 17);

            {
                // Only processBlock is counted; the test's own clear and addEvent happen outside
                // the counter.
                const ScopedAllocationCounter counter;
                run.processor.processBlock (audio, midi);
                allocations += counter.count();
            }

            EXPECT_FALSE (midi.isEmpty());
            // processBlock is called directly here, so the host's position is moved on 512 samples
            // by hand after each block.
            run.host.advance (512, ProcessorHarness::rate);
        }

        EXPECT_EQ (allocations, 0u) << (ownClock ? "own clock" : "following");
    }
}
