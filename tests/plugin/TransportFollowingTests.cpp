#include "ProcessorHarness.h"

#include "plugin/HostTransport.h"

#include <cmath>
#include <limits>

// The transport of the plug-in: following the host, or its own clock while the host is stopped.

TEST (TransportFollowing, AStartingHostIsFollowedInTheSameBlock)
{
    for (int before : { (int) stopped, (int) runningOnOwnClock })
    {
        ProcessorHarness run;
        auto& doc = run.document();
        doc.playing.store (before);
        doc.shiftPpq.store (-1.0);
        run.host.playing = true;
        run.host.bpm = 100.0;
        run.host.ppq = 8.0;
        run.host.timeInSamples = 12345;

        run.block (512);
        EXPECT_EQ (doc.playing.load(), followingHost);
        EXPECT_DOUBLE_EQ (doc.bpm.load(), 100.0);
        EXPECT_DOUBLE_EQ (doc.getPosition(), 7.0);
        EXPECT_DOUBLE_EQ (doc.audiblePosition.load(), 7.0);
        EXPECT_EQ (doc.samplePosition, 12345);
        EXPECT_TRUE (doc.hostTransportChanged.load());
    }
}

TEST (TransportFollowing, RefreshesArePostedWhileTheHostPlaysAndOnceWhenItStops)
{
    ProcessorHarness run;
    auto& doc = run.document();
    RefreshCounter counter (doc);
    run.block (512);   // takes the new document's seek to its start
    run.host.playing = true;

    for (int i = 0; i < 3; ++i)
    {
        run.block (512);
        doc.collectEngineMail();   // what the document's timer does
    }
    EXPECT_EQ (counter.refreshes, 3);

    doc.record.store (true);
    run.host.playing = false;
    const double lastFollowed = doc.getPosition();
    run.block (512);
    doc.collectEngineMail();   // what the document's timer does
    EXPECT_EQ (counter.refreshes, 4);
    EXPECT_EQ (doc.playing.load(), stopped);
    EXPECT_FALSE (doc.record.load());
    EXPECT_DOUBLE_EQ (doc.getPosition(), lastFollowed);

    run.block (512);
    run.block (512);
    doc.collectEngineMail();   // what the document's timer does
    EXPECT_EQ (counter.refreshes, 4);
    EXPECT_DOUBLE_EQ (doc.getPosition(), lastFollowed);
}

TEST (TransportFollowing, AHostThatTellsNoUsableTempoCountsAs60Bpm)
{
    const std::optional<double> tempos[] = { std::nullopt, 0.0, -120.0,
                                             std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity() };
    for (auto tempo : tempos)
    {
        ProcessorHarness run;
        auto& doc = run.document();
        run.host.playing = true;
        run.host.bpm = tempo;
        run.host.ppq = 2.0;

        run.block (512);
        EXPECT_EQ (doc.playing.load(), followingHost);
        EXPECT_DOUBLE_EQ (doc.bpm.load(), 60.0);
        EXPECT_DOUBLE_EQ (doc.getPosition(), 2.0);
    }
}

TEST (TransportFollowing, AHostPositionThatIsNotANumberCountsAsZero)
{
    for (double ppq : { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity() })
    {
        ProcessorHarness run;
        run.host.playing = true;
        run.host.ppq = ppq;
        run.block (512);
        EXPECT_DOUBLE_EQ (run.document().getPosition(), 0.0);
    }
}

TEST (TransportFollowing, NoPositionOrNoPlayHeadCountsAsAStoppedHostAtZero)
{
    for (bool withPlayHead : { true, false })
    {
        ProcessorHarness run;
        auto& doc = run.document();
        run.host.hasPosition = false;
        if (! withPlayHead)
            run.processor.setPlayHead (nullptr);

        doc.playing.store (followingHost);
        doc.setPosition (5.0);
        run.block (512);
        EXPECT_EQ (doc.playing.load(), stopped);
        EXPECT_DOUBLE_EQ (doc.getPosition(), 0.0);   // the new document's seek to the start beat
    }
}

TEST (TransportFollowing, PlayOrStopPressedWhileTheHostPlaysChangesNothing)
{
    ProcessorHarness run;
    auto& doc = run.document();
    run.host.playing = true;
    run.block (512);

    for (int pressed : { (int) stopped, (int) runningOnOwnClock })
    {
        doc.playing.store (pressed);
        run.block (512);
        EXPECT_EQ (doc.playing.load(), followingHost);
    }
}

TEST (TransportFollowing, ASeekMadeWhileFollowingWaitsForTheHostToStop)
{
    ProcessorHarness run;
    auto& doc = run.document();
    run.host.playing = true;
    run.host.ppq = 4.0;
    run.block (512);

    doc.requestSeek (3.0);
    run.block (512);
    EXPECT_TRUE (doc.resetRequested.load());
    EXPECT_GT (doc.getPosition(), 4.0);

    run.host.playing = false;
    run.block (512);
    EXPECT_FALSE (doc.resetRequested.load());
    EXPECT_DOUBLE_EQ (doc.getPosition(), 3.0);
    EXPECT_DOUBLE_EQ (doc.audiblePosition.load(), 3.0);
    EXPECT_EQ (doc.samplePosition, 0);
}

TEST (TransportFollowing, APendingJumpWaitsForTheOwnClock)
{
    ProcessorHarness run;
    auto& doc = run.document();
    run.block (512);   // takes the new document's seek

    doc.pendingJump.store (2.0);
    run.block (512);
    EXPECT_DOUBLE_EQ (doc.getPosition(), 0.0);

    run.host.playing = true;
    run.block (512);
    EXPECT_DOUBLE_EQ (doc.pendingJump.load(), 2.0);
    run.host.playing = false;
    run.block (512);

    const double stoppedAt = doc.getPosition();
    doc.playing.store (runningOnOwnClock);
    run.block (512);
    EXPECT_DOUBLE_EQ (doc.pendingJump.load(), 0.0);
    EXPECT_NEAR (doc.getPosition(), stoppedAt + 2.0 + 512.0 / 48000.0 * 2.0, 1e-12);   // the host's 120 bpm
}

TEST (TransportFollowing, TheOwnClockMovesByTheSamplesTheHostPasses)
{
    // 120 bpm, 48000 Hz: 512 samples are 0.021333... beats, whatever the prepared size.
    const std::vector<std::vector<int>> splits { { 512 }, { 256, 256 }, { 1, 511 }, { 100, 300, 112 } };

    for (auto& split : splits)
    {
        ProcessorHarness run;
        auto& doc = run.document();
        run.block (64);   // takes the new document's seek
        doc.bpm.store (120.0);
        doc.playing.store (runningOnOwnClock);
        const auto samplesBefore = doc.samplePosition;

        run.blocks (split);
        EXPECT_NEAR (doc.getPosition(), 512.0 / 48000.0 * 2.0, 1e-12);
        EXPECT_DOUBLE_EQ (doc.audiblePosition.load(), doc.getPosition());
        EXPECT_EQ (doc.samplePosition - samplesBefore, 512);
        EXPECT_EQ (doc.playing.load(), runningOnOwnClock);
    }
}

TEST (TransportFollowing, StopOnTheOwnClockEndsThere)
{
    ProcessorHarness run;
    auto& doc = run.document();
    run.block (64);
    doc.playing.store (runningOnOwnClock);
    run.block (512);
    const double at = doc.getPosition();

    doc.playing.store (stopped);
    run.block (512);
    run.block (512);
    EXPECT_DOUBLE_EQ (doc.getPosition(), at);
    EXPECT_EQ (doc.playing.load(), stopped);
}

TEST (TransportFollowing, NegativeAndHugeHostPositionsAreFollowed)
{
    for (double ppq : { -4.0, -0.001, 1.0e12 })
    {
        ProcessorHarness run;
        run.host.playing = true;
        run.host.ppq = ppq;
        run.host.timeInSamples = -100;
        run.queueNote (10, 20, 60);
        for (int i = 0; i < 4; ++i)
            run.block (512);
        EXPECT_NEAR (run.document().getPosition(), ppq + 3 * 512 / 48000.0 * 2.0, 1e-9 + std::abs (ppq) * 1e-15);
    }
}

// A tempo change that lands while a block runs on the own clock takes effect from the next
// block: the position moves on by what the block rendered, so the next block is no jump and
// the note sounding across it is not cut.
TEST (TransportFollowing, ATempoChangedDuringAnOwnClockBlockCutsNoNote)
{
    ProcessorHarness run;
    auto& doc = run.document();
    run.block (64);   // takes the new document's seek
    doc.bpm.store (120.0);
    doc.playing.store (runningOnOwnClock);
    run.block (512);

    // The note starts in the next block and ends well after it.
    run.queueNote (run.clock + 100, run.clock + 4000, 60);

    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    const auto state = HostTransport::beginBlock (doc, HostPosition {}, 512);
    const double renderedBpm = doc.processHostBlock (audio, midi, state);
    doc.bpm.store (90.0);   // the editor's tempo, written meanwhile
    HostTransport::endBlock (doc, state, 512, renderedBpm);
    run.clock += 512;
    ASSERT_EQ (midi.getNumEvents(), 1);
    ASSERT_TRUE ((*midi.begin()).getMessage().isNoteOn());

    const auto next = run.block (512);
    EXPECT_TRUE (next.empty()) << "the note was cut at the start of the next block";

    // It ends later, at the new tempo.
    const auto rest = run.blocks ({ 512, 512, 512, 512, 512, 512, 512, 512, 512, 512 });
    ASSERT_EQ (rest.size(), 1u);
    EXPECT_EQ (rest[0].bytes[0], 0x80);
}

// A host that does not split a block where its tempo changes, or that ramps its tempo inside
// it, starts the next block where its map took it, whatever tempo it reported: while its sample
// time moves on by exactly the block, the note sounding plays on. A move no tempo from 0 up to
// the fastest followed explains (the sample time jumps, the position lies behind the last
// block's start or beyond what 1,000 bpm reach) is a relocation and ends it.
TEST (TransportFollowing, OnlyAMoveNoTempoExplainsIsARelocation)
{
    struct Case
    {
        const char* name;
        juce::int64 samplesSkipped;
        double beatsPastTheOldTempo;   // a block of 512 at 120 bpm goes 0.0213 beats
        bool ends;
    };
    const Case cases[] = {
        { "moved on by the tempo change", 0, 0.004, false },
        { "moved beyond where the new tempo takes it: a curve inside the block", 0, 0.02, false },
        { "moved less than the old tempo takes it: a fall", 0, -0.015, false },
        { "the same place, the sample time jumped", 512, 0.004, true },
        { "moved back behind the last block's start", 0, -0.03, true },
        { "moved further than 1,000 bpm take it", 0, 0.2, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness run;
        run.host.playing = true;
        run.host.bpm = 120.0;
        run.host.ppq = 1.0;
        run.host.timeInSamples = 48000;
        run.block (512);

        run.queueNote (run.clock + 100, run.clock + 10000, 60);
        ASSERT_EQ (run.block (512).size(), 1u);

        run.host.bpm = 150.0;
        *run.host.ppq += c.beatsPastTheOldTempo;
        run.host.timeInSamples += c.samplesSkipped;
        const auto next = run.block (512);

        if (c.ends)
        {
            ASSERT_EQ (next.size(), 1u);
            EXPECT_EQ (next[0], (TimedEvent { { 0x80, 60, 0 }, run.clock - 512 }));
        }
        else
        {
            EXPECT_TRUE (next.empty()) << "the note was cut: " << next[0];
        }
    }
}

TEST (TransportFollowing, AHostTempoOutsideTheSongsRangeTimesTheNotesForEveryBlockPlan)
{
    // A 97-step track at 10 steps a beat (a 9.7-beat loop) in a 5-beat pattern, a note on every
    // step: at the host's tempo step s of loop n falls (97 n + s) tenths of a beat in.
    struct Case
    {
        double hostBpm, songBpm;
        juce::int64 samples;
    };
    const Case cases[] = { { 1000.0, 999.0, 32768 }, { 0.5, 1.0, 2304000 } };
    const std::vector<std::vector<int>> plans = { { 64 }, { 8192 }, { 1000, 64, 8192, 7, 4096, 333 } };

    for (auto& c : cases)
    {
        const double samplesPerTenth = 0.1 * 60.0 / c.hostBpm * ProcessorHarness::rate;
        std::vector<TimedEvent> expected;
        for (juce::int64 tenth = 0; (double) tenth * samplesPerTenth < (double) c.samples; ++tenth)
            expected.push_back ({ { 0x90, 30 + (int) (tenth % 97) % 90, 64 }, std::llround ((double) tenth * samplesPerTenth) });

        for (auto& plan : plans)
        {
            SCOPED_TRACE ("host at " + std::to_string (c.hostBpm) + " bpm, blocks of " + std::to_string (plan.front()) + "...");
            ProcessorHarness run;
            auto& doc = run.document();
            auto pattern = doc.getCurrentPattern();
            pattern->setNumBeats (5);
            const auto uuid = run.firstTrack()->getUuid();
            auto xml = run.firstTrack()->createXml (true);
            xml->setAttribute ("size", 97);
            xml->setAttribute ("subdiv", 10);
            pattern->replaceTrackFromXml (uuid, *xml);
            auto track = run.firstTrack();
            for (int step = 0; step < 97; ++step)
            {
                NoteData data;
                data.velocity = 64.0f / 127.0f;
                data.durationTick = Track::ticksPerBeat / 20;
                track->setNoteWithoutUpdate (step, 30 + step % 90, data);
            }
            track->updateSchedule (true);

            run.host.playing = true;
            run.host.bpm = c.hostBpm;
            run.host.ppq = 0.0;

            std::vector<TimedEvent> noteOns;
            for (size_t i = 0; run.clock < c.samples; ++i)
            {
                const int n = (int) std::min<juce::int64> (plan[i % plan.size()], c.samples - run.clock);
                for (auto& e : run.block (n))
                    if ((e.bytes[0] & 0xf0) == 0x90)
                        noteOns.push_back (e);
            }

            EXPECT_EQ (noteOns, expected);
            EXPECT_DOUBLE_EQ (doc.bpm.load(), c.songBpm);   // the song's tempo keeps its range
        }
    }
}
