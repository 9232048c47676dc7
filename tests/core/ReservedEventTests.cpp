#include "TrackTestSupport.h"

#include "core/engine/EventSinks.h"
#include "core/engine/ReservedEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace
{
using TrackTest::bpm;
using TrackTest::rate;

// Time in beats of a sample offset at 120 bpm and 48 kHz.
double at (int sample) { return sample / rate * (bpm / 60.0); }

ReservedEvent noteOn (int sample, int note, int channel = 1, MidiOutputPort* out = nullptr)
{
    return { true, channel, note, 0.5f, at (sample), nullptr, out };
}

ReservedEvent noteOff (int sample, int note, int channel = 1, MidiOutputPort* out = nullptr)
{
    return { false, channel, note, 0.0f, at (sample), nullptr, out };
}

std::vector<ReservedEvent> contents (ReservedEventQueue& queue)
{
    std::vector<ReservedEvent> events;
    for (auto& e : queue)
        events.push_back (e);
    return events;
}
}

// A note-on never carries velocity 0, which receivers take as a note-off.
TEST (ReservedEvent, VelocityByteRoundsHalvesToEvenAndClampsToOneAt127)
{
    const std::pair<float, int> cases[] = { { 0.5f, 64 }, { 0.7f, 89 }, { 1.0f, 127 }, { 1.5f, 127 },
                                            { 0.0f, 1 }, { -0.1f, 1 }, { 90.0f / 127.0f, 90 },
                                            { 0.5f / 127.0f, 1 }, { 1.0f / 127.0f, 1 }, { 2.0f / 127.0f, 2 },
                                            { std::numeric_limits<float>::quiet_NaN(), 1 },
                                            { -std::numeric_limits<float>::infinity(), 1 },
                                            { std::numeric_limits<float>::infinity(), 127 } };
    for (auto [velocity, byte] : cases)
        EXPECT_EQ ((int) velocityToByte (velocity), byte) << velocity;
}

TEST (ReservedEvent, MessagesCarryChannelNoteAndVelocity)
{
    struct Case { bool on; int channel; int note; float velocity; juce::uint8 bytes[3]; };
    const Case cases[] = {
        { true, 1, 60, 0.5f, { 0x90, 60, 64 } },
        { true, 16, 60, 1.0f, { 0x9f, 60, 127 } },
        { true, 0, 60, 1.0f, { 0x90, 60, 127 } },     // channel 0 plays on channel 1
        { true, 17, 60, 1.0f, { 0x9f, 60, 127 } },
        { false, 3, 200, 0.9f, { 0x82, 200 & 0x7f, 0 } },
    };

    for (auto& c : cases)
    {
        const auto message = makeMidiMessage ({ c.on, c.channel, c.note, c.velocity, 0.0, nullptr, nullptr });
        ASSERT_EQ (message.getRawDataSize(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (message.getRawData()[i], c.bytes[i]) << "channel " << c.channel << " byte " << i;
    }
}

TEST (ReservedEvent, SampleOffsetRoundsHalvesToEvenAndNeverOverflows)
{
    EXPECT_EQ (sampleOffsetOf (0.25, 120.0, 48000.0), 6000);
    EXPECT_EQ (sampleOffsetOf (-0.25, 120.0, 48000.0), -6000);
    EXPECT_EQ (sampleOffsetOf (2.5 / 24000.0, 120.0, 48000.0), 2);   // 2.5 samples
    EXPECT_EQ (sampleOffsetOf (3.5 / 24000.0, 120.0, 48000.0), 4);   // 3.5 samples
    EXPECT_EQ (sampleOffsetOf (1.0e12, 120.0, 48000.0), std::numeric_limits<int>::max());
    EXPECT_EQ (sampleOffsetOf (1.0, 0.0, 48000.0), std::numeric_limits<int>::max());
    EXPECT_EQ (sampleOffsetOf (std::numeric_limits<double>::quiet_NaN(), 120.0, 48000.0), 0);

    // The library's rounding, halves and neighbours of halves, either side of 0, near and far.
    // 60 bpm at a rate of 1 makes the beats the samples.
    for (double x : { 0.5, 1.5, -0.5, -1.5, 2.4999999999999996, 2.5000000000000004, 1234567.5, -1234568.5,
                      2147483646.5, -2147483647.5, 0.49999999999999994, 1.0e-300, -0.0, 4.0e15 + 1.0 })
        EXPECT_EQ (sampleOffsetOf (x, 60.0, 1.0), (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                                      (double) std::numeric_limits<int>::max(),
                                                                      std::nearbyint (x)))
            << x;
}

TEST (ReservedEvent, QueueOrdersByOffsetOutputNoteOffChannelNote)
{
    ReservedEventQueue queue (64);
    MidiOutputPort* a = reinterpret_cast<MidiOutputPort*> (0x1000);
    MidiOutputPort* b = reinterpret_cast<MidiOutputPort*> (0x2000);

    const ReservedEvent shuffled[] = {
        noteOn (10, 62, 2, a), noteOn (10, 60, 2, a), noteOn (10, 64, 1, a), noteOff (10, 70, 5, a),
        noteOn (10, 10, 1, b), noteOff (5, 99, 9, b), noteOn (11, 1, 1, a),
    };
    for (auto& e : shuffled)
        ASSERT_TRUE (insertReservedEvent (queue, e, bpm, rate));

    const auto events = contents (queue);
    ASSERT_EQ (events.size(), 7u);
    EXPECT_EQ (events[0].note, 99);                                  // earliest offset
    EXPECT_FALSE (events[1].isNoteOn); EXPECT_EQ (events[1].note, 70); // note-off first on output a
    EXPECT_EQ (events[2].note, 64);                                  // then channel 1
    EXPECT_EQ (events[3].note, 60);                                  // then channel 2, low note
    EXPECT_EQ (events[4].note, 62);
    EXPECT_EQ (events[5].output, b);                                 // output b after output a
    EXPECT_EQ (events[6].note, 1);                                   // later offset last
}

TEST (ReservedEvent, EqualEventsKeepTheirInsertionOrder)
{
    ReservedEventQueue queue (8);
    auto first = noteOn (100, 60);
    first.velocity = 0.1f;
    auto second = noteOn (100, 60);
    second.velocity = 0.2f;

    insertReservedEvent (queue, first, bpm, rate);
    insertReservedEvent (queue, second, bpm, rate);

    const auto events = contents (queue);
    EXPECT_FLOAT_EQ (events[0].velocity, 0.1f);
    EXPECT_FLOAT_EQ (events[1].velocity, 0.2f);
}

TEST (ReservedEvent, RestruckNoteMovesBehindTheNoteOffOneSampleLater)
{
    struct Case { const char* what; ReservedEvent queued; ReservedEvent inserted; bool moved; };
    auto* out = reinterpret_cast<MidiOutputPort*> (0x1000);
    const Case cases[] = {
        { "same note, channel, output", noteOff (101, 60, 1, out), noteOn (100, 60, 1, out), true },
        { "other note", noteOff (101, 61, 1, out), noteOn (100, 60, 1, out), false },
        { "other channel", noteOff (101, 60, 2, out), noteOn (100, 60, 1, out), false },
        { "other output", noteOff (101, 60, 1, nullptr), noteOn (100, 60, 1, out), false },
        { "two samples later", noteOff (102, 60, 1, out), noteOn (100, 60, 1, out), false },
    };

    for (auto& c : cases)
    {
        ReservedEventQueue queue (8);
        insertReservedEvent (queue, c.queued, bpm, rate);
        insertReservedEvent (queue, c.inserted, bpm, rate);
        const auto events = contents (queue);
        ASSERT_EQ (events.size(), 2u) << c.what;

        if (c.moved)
        {
            EXPECT_FALSE (events[0].isNoteOn) << c.what;
            EXPECT_TRUE (events[1].isNoteOn) << c.what;
            EXPECT_EQ (sampleOffsetOf (events[1].time, bpm, rate), 101) << c.what;
        }
        else
        {
            EXPECT_TRUE (events[0].isNoteOn) << c.what;
            EXPECT_EQ (sampleOffsetOf (events[0].time, bpm, rate), 100) << c.what;
        }
    }
}

// A note the last block left behind is struck late at the block's start and keeps its length.
// None is passed over: strikes of one key left behind together go out in the order of their
// places, a few milliseconds apart (192 samples at 48 kHz), and one in place that comes too close
// behind them (within three samples each) goes with them; where the next strike of the key leaves
// less room, they share it. Each note goes with its own off and keeps its length, and a key left
// with no strike of its own is untouched.
TEST (ReservedEvent, StrikesLeftBehindAreSpreadOverTheRoomBeforeTheNextStrikeOfTheirKey)
{
    struct Strike { int sample; int lateBy; int length; };
    struct Case { const char* what; std::vector<Strike> strikes; std::vector<int> struck; };
    const Case cases[] = {
        { "two left behind, the earlier first", { { 0, 900, 200 }, { 0, 300, 200 } }, { 0, 192 } },
        { "two left behind, the later first", { { 0, 300, 200 }, { 0, 900, 200 } }, { 0, 192 } },
        { "one left behind, one in place on its sample", { { 0, 300, 200 }, { 0, 0, 200 } }, { 0, 192 } },
        { "one left behind, one in place a sample later", { { 0, 300, 200 }, { 1, 0, 200 } }, { 0, 192 } },
        { "one in place soon after", { { 0, 300, 1000 }, { 400, 0, 200 } }, { 0, 400 } },
        { "one in place after half its length", { { 0, 300, 1000 }, { 600, 0, 200 } }, { 0, 600 } },
        { "one in place after it ends", { { 0, 300, 200 }, { 400, 0, 200 } }, { 0, 400 } },
        { "three left behind sharing the room before one in place",
          { { 0, 900, 1000 }, { 0, 600, 1000 }, { 0, 300, 1000 }, { 300, 0, 200 } }, { 0, 100, 200, 300 } },
        { "the one in place first, then three left behind",
          { { 300, 0, 200 }, { 0, 900, 1000 }, { 0, 600, 1000 }, { 0, 300, 1000 } }, { 0, 100, 200, 300 } },
        { "two in place, none left behind", { { 0, 0, 200 }, { 100, 0, 200 } }, { 0, 100 } },
    };

    for (auto& c : cases)
    {
        ReservedEventQueue queue (32);

        for (auto& strike : c.strikes)
        {
            auto on = noteOn (strike.sample, 60);
            auto off = noteOff (strike.sample + strike.length, 60);
            on.lateBy = off.lateBy = at (strike.lateBy);
            ASSERT_TRUE (insertReservedNote (queue, on, off, bpm, rate)) << c.what;
        }

        // Another key's late note is nobody's business.
        auto other = noteOn (0, 61);
        other.lateBy = at (900);
        ASSERT_TRUE (insertReservedNote (queue, other, noteOff (200, 61), bpm, rate));

        std::vector<int> struck, lengths, expectedLengths;
        std::map<uint32_t, int> onOf;
        int offs = 0;
        for (auto& e : contents (queue))
        {
            if (e.note != 60)
                continue;
            const int sample = sampleOffsetOf (e.time, bpm, rate);
            if (e.isNoteOn)
            {
                struck.push_back (sample);
                onOf[e.noteId] = sample;
            }
            else
            {
                ++offs;
                ASSERT_EQ (onOf.count (e.noteId), 1u) << c.what << ": an off after its own on";
                lengths.push_back (sample - onOf[e.noteId]);
            }
        }

        for (auto& strike : c.strikes)
            expectedLengths.push_back (strike.length);
        std::sort (lengths.begin(), lengths.end());
        std::sort (expectedLengths.begin(), expectedLengths.end());

        EXPECT_EQ (struck, c.struck) << c.what;
        EXPECT_EQ (offs, (int) c.struck.size()) << c.what << ": every note goes with its own off";
        EXPECT_EQ (lengths, expectedLengths) << c.what << ": every note keeps its length";
        EXPECT_EQ (queue.size(), (int) c.struck.size() * 2 + 2) << c.what;
        EXPECT_EQ (sampleOffsetOf (contents (queue).front().time, bpm, rate), 0) << c.what;
    }
}

// A strike past its place by less than a sample is in its place: no late strike, and another
// strike of its key on the next steps is not moved for it.
TEST (ReservedEvent, ALatenessWithinASampleIsNone)
{
    for (const double lateBy : { 1.0e-14, 0.4, 0.99 })
    {
        ReservedEventQueue queue (8);
        auto on = noteOn (0, 60);
        on.lateBy = at (1) * lateBy;
        ASSERT_TRUE (insertReservedNote (queue, on, noteOff (7200, 60), bpm, rate));
        EXPECT_FALSE (queue.holdsLateStrikeOf (on)) << lateBy;
        EXPECT_FALSE (contents (queue).front().isLateStrike()) << lateBy;

        ASSERT_TRUE (insertReservedNote (queue, noteOn (2, 60), noteOff (7202, 60), bpm, rate));
        std::vector<int> struck;
        for (auto& e : contents (queue))
            if (e.isNoteOn)
                struck.push_back (sampleOffsetOf (e.time, bpm, rate));
        EXPECT_EQ (struck, (std::vector<int> { 0, 2 })) << lateBy;
    }

    ReservedEventQueue queue (8);
    auto on = noteOn (0, 60);
    on.lateBy = at (1);
    ASSERT_TRUE (insertReservedNote (queue, on, noteOff (7200, 60), bpm, rate));
    EXPECT_TRUE (queue.holdsLateStrikeOf (on)) << "a whole sample late";
}

TEST (ReservedEvent, FullQueueRefusesWithoutDisturbingIt)
{
    ReservedEventQueue queue (2);
    EXPECT_TRUE (insertReservedEvent (queue, noteOn (1, 60), bpm, rate));
    EXPECT_TRUE (insertReservedEvent (queue, noteOff (9, 60), bpm, rate));
    EXPECT_FALSE (insertReservedEvent (queue, noteOn (5, 61), bpm, rate));
    EXPECT_EQ (queue.size(), 2);

    queue.erase (queue.begin());
    EXPECT_TRUE (insertReservedEvent (queue, noteOn (5, 61), bpm, rate));
    EXPECT_EQ (contents (queue)[0].note, 61);
}

TEST (ReservedEvent, StableSortKeepsEqualEventsInOrder)
{
    ReservedEventQueue queue (64);
    juce::Random random (42);

    for (int i = 0; i < 50; ++i)
    {
        auto e = noteOn (random.nextInt (5), 60);
        e.velocity = (float) i;   // insertion index, not part of the order
        queue.pushBack (e);
    }

    queue.stableSort ([] (const ReservedEvent& a, const ReservedEvent& b) { return compareReservedEvents (bpm, rate, a, b); });

    const auto events = contents (queue);
    ASSERT_EQ (events.size(), 50u);
    for (size_t i = 1; i < events.size(); ++i)
    {
        const int previous = sampleOffsetOf (events[i - 1].time, bpm, rate);
        const int current = sampleOffsetOf (events[i].time, bpm, rate);
        ASSERT_LE (previous, current);
        if (previous == current)
            EXPECT_LT (events[i - 1].velocity, events[i].velocity);
    }

    // Links stay intact in both directions.
    auto it = queue.end();
    for (int i = 0; i < 50; ++i)
        --it;
    EXPECT_TRUE (it == queue.begin());
}

TEST (EventSinks, FlushSendsOnlyNoteOffsEmitSendsEverythingWithAnOutput)
{
    auto* out = reinterpret_cast<MidiOutputPort*> (0x1000);
    MidiOutputPairs pairs;
    StandaloneFlushSink flush (pairs);
    StandaloneEmitSink emit (pairs);

    flush.accept (noteOn (10, 60, 1, out), 10);
    flush.accept (noteOff (10, 60, 1, nullptr), 10);
    flush.accept (noteOff (10, 61, 1, out), 10);
    emit.accept (noteOn (10, 62, 1, out), 10);
    emit.accept (noteOn (10, 63, 1, nullptr), 10);

    ASSERT_EQ (pairs.size(), 2);
    EXPECT_EQ (pairs[0].first, out);
    for (const auto metadata : pairs[0].second)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        EXPECT_TRUE (metadata.getMessage().isNoteOff());
    }
    for (const auto metadata : pairs[1].second)
    {
        EXPECT_EQ (metadata.samplePosition, 10);
        EXPECT_EQ (metadata.getMessage().getNoteNumber(), 62);
    }

    juce::MidiBuffer host;
    HostBlockWriter writer (host);
    HostedFlushSink hostedFlush (writer);
    HostedEmitSink hostedEmit (writer, nullptr, 512);
    hostedFlush.accept (noteOn (3, 60), 3);
    hostedFlush.accept (noteOff (3, 60), 3);
    hostedEmit.accept (noteOn (3, 61), 3);
    EXPECT_EQ (host.getNumEvents(), 2);
    EXPECT_EQ (host.getFirstEventTime(), 0);
    EXPECT_EQ (host.getLastEventTime(), 3);
}

// Notes of more outputs than the record of what sounds has room for go as they are, and stay so
// when a room frees: a note of such an output struck before it would otherwise find its end
// taken for that of a note already ended, and sound on.
TEST (EventSinks, NotesOfOutputsPastTheRoomOfWhatSoundsGoAsTheyAre)
{
    MidiOutputPort* outs[] = { reinterpret_cast<MidiOutputPort*> (0x1000), reinterpret_cast<MidiOutputPort*> (0x2000),
                               reinterpret_cast<MidiOutputPort*> (0x3000) };
    SoundingNotes sounding (2);
    MidiOutputPairs pairs;
    StandaloneEmitSink emit (pairs, &sounding);

    const auto note = [] (bool on, int key, MidiOutputPort* out, uint32_t id)
    {
        ReservedEvent e { on, 1, key, on ? 0.5f : 0.0f, 0.0, nullptr, out };
        e.noteId = id;
        return e;
    };

    for (auto* out : outs)
        emit.accept (note (true, 60, out, 1), 0);

    sounding.forget (outs[0]);
    pairs.clear();
    emit.accept (note (true, 61, outs[2], 2), 0);
    emit.accept (note (false, 60, outs[2], 1), 0);
    // Followed still: the end of a note a strike of its key ended goes no more.
    emit.accept (note (true, 60, outs[1], 3), 0);
    emit.accept (note (false, 60, outs[1], 1), 0);

    std::vector<std::tuple<MidiOutputPort*, bool, int>> sent;
    for (auto& [out, buffer] : pairs)
        for (const auto metadata : buffer)
            sent.emplace_back (out, metadata.getMessage().isNoteOn(), metadata.getMessage().getNoteNumber());

    EXPECT_EQ (sent, (std::vector<std::tuple<MidiOutputPort*, bool, int>> {
                         { outs[2], true, 61 }, { outs[2], false, 60 }, { outs[1], false, 60 }, { outs[1], true, 60 } }));
}

// The host's block is filled as the buffer's own adding would fill it, in time order and equal
// times in the order added, after what it held; beyond what the VST3 wrapper passes it refuses.
TEST (EventSinks, HostBlockWriterKeepsTheBuffersOrderAndRefusesPastTheWrappersLimit)
{
    juce::MidiBuffer written, expected;
    written.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 100), 5);
    expected.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 100), 5);
    HostBlockWriter writer (written);
    EXPECT_EQ (writer.size(), 1);

    juce::Random random (7);
    for (int i = 1; i < HostBlockWriter::maxEvents; ++i)
    {
        // Mostly rising, now and then back to an earlier sample.
        const int sample = random.nextInt (8) == 0 ? random.nextInt (i + 1) : i;
        const auto message = juce::MidiMessage::noteOn (1 + i % 16, i % 128, (juce::uint8) (1 + i % 127));
        ASSERT_TRUE (writer.add (message, sample));
        expected.addEvent (message, sample);
    }

    EXPECT_EQ (writer.room(), 0);
    EXPECT_FALSE (writer.add (juce::MidiMessage::noteOff (1, 60), 9999));
    ASSERT_EQ (written.getNumEvents(), HostBlockWriter::maxEvents);
    EXPECT_TRUE (std::equal (written.data.begin(), written.data.end(), expected.data.begin(), expected.data.end()));
}

// Off before on at one sample, as the restrike of a note needs, except for the off of a note
// struck on that very sample: whatever the tempo has become since the note was queued, its
// off never comes before its own on.
TEST (ReservedEvent, ANotesOffNeverPrecedesItsOwnOnOnOneSample)
{
    // Queued at 120 bpm one sample apart, as a note of no length is.
    auto on = noteOn (100, 60);
    auto ownOff = noteOff (101, 60);
    ownOff.sinceNoteOn = ownOff.time - on.time;
    const auto earlierOff = noteOff (100, 61);   // a note that began before

    // At 999 bpm the sample in between is gone: all three fall on one sample.
    constexpr double fast = 999.0;
    ASSERT_EQ (sampleOffsetOf (on.time, fast, rate), sampleOffsetOf (ownOff.time, fast, rate));
    ASSERT_EQ (sampleOffsetOf (on.time, fast, rate), sampleOffsetOf (earlierOff.time, fast, rate));

    ReservedEventQueue queue;
    for (auto& e : { ownOff, on, earlierOff })
        queue.pushBack (e);

    queue.stableSort ([] (const ReservedEvent& a, const ReservedEvent& b) { return compareReservedEvents (fast, rate, a, b); });

    const auto sorted = contents (queue);
    ASSERT_EQ (sorted.size(), 3u);
    EXPECT_TRUE (! sorted[0].isNoteOn && sorted[0].note == 61);
    EXPECT_TRUE (sorted[1].isNoteOn && sorted[1].note == 60);
    EXPECT_TRUE (! sorted[2].isNoteOn && sorted[2].note == 60);

    EXPECT_TRUE (compareReservedEvents (fast, rate, on, ownOff));
    EXPECT_FALSE (compareReservedEvents (fast, rate, ownOff, on));
    EXPECT_TRUE (compareReservedEvents (fast, rate, earlierOff, on));
}

// Insertions, removals and sorts in any mix keep the queue in order, equal events in the order
// they came, as one sorted list would: the queue's index over the list must follow every change.
TEST (ReservedEvent, ManyMixedChangesKeepTheOrderOfAPlainSortedList)
{
    ReservedEventQueue queue (3000);
    std::vector<ReservedEvent> reference;
    juce::Random random (32);
    const auto less = [] (const ReservedEvent& a, const ReservedEvent& b) { return compareReservedEvents (bpm, rate, a, b); };

    for (int round = 0; round < 20000; ++round)
    {
        const int action = random.nextInt (10);

        if (action < 6 && queue.spaceLeft() > 0)
        {
            // Few distinct offsets and notes, so many events compare equal.
            auto event = random.nextBool() ? noteOn (random.nextInt (200), 60 + random.nextInt (4), 1 + random.nextInt (2))
                                           : noteOff (random.nextInt (200), 60 + random.nextInt (4), 1 + random.nextInt (2));
            event.velocity = (float) round;   // tells equal events apart
            const auto it = queue.upperBound (event, less);
            queue.insert (it, event);
            reference.insert (std::upper_bound (reference.begin(), reference.end(), event, less), event);
        }
        else if (action < 9 && ! queue.empty())
        {
            const int index = random.nextInt (queue.size());
            auto it = queue.begin();
            for (int i = 0; i < index; ++i)
                ++it;
            queue.erase (it);
            reference.erase (reference.begin() + index);
        }
        else
        {
            // Moved events, then sorted again, as a drift does.
            auto same = reference.begin();
            for (auto& e : queue)
            {
                const double shift = at (random.nextInt (3) - 1);
                e.time += shift;
                (same++)->time += shift;
            }
            queue.stableSort (less);
            std::stable_sort (reference.begin(), reference.end(), less);
        }

        if (round % 500 == 0 || round == 19999)
        {
            const auto now = contents (queue);
            ASSERT_EQ (now.size(), reference.size());
            for (size_t i = 0; i < now.size(); ++i)
                ASSERT_EQ (now[i].velocity, reference[i].velocity) << "round " << round << ", event " << i;
        }
    }
}

// Each note-on taken before it went out owes the first note-off after it of its note, channel
// and output; other notes' offs, and offs before it, are not its own.
TEST (ReservedEvent, UnsentNoteOnsTakeTheFirstMatchingNoteOffAfterEach)
{
    UnsentNoteOns unsent (8);
    EXPECT_FALSE (unsent.takesNoteOff (noteOff (0, 60)));

    unsent.add (noteOn (0, 60));
    unsent.add (noteOn (1, 60));
    unsent.add (noteOn (2, 62, 2));

    EXPECT_FALSE (unsent.takesNoteOff (noteOff (3, 60, 2)));   // another channel
    EXPECT_FALSE (unsent.takesNoteOff (noteOff (3, 61)));      // another note
    EXPECT_TRUE (unsent.takesNoteOff (noteOff (4, 60)));
    EXPECT_TRUE (unsent.takesNoteOff (noteOff (5, 60)));
    EXPECT_FALSE (unsent.takesNoteOff (noteOff (6, 60)));      // both owed offs taken
    EXPECT_TRUE (unsent.takesNoteOff (noteOff (7, 62, 2)));

    unsent.add (noteOn (8, 64));
    unsent.clear();
    EXPECT_TRUE (unsent.empty());
    EXPECT_FALSE (unsent.takesNoteOff (noteOff (9, 64)));

    // As many different notes as the queue holds fit.
    for (int i = 0; i < 8; ++i)
        unsent.add (noteOn (0, i));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (unsent.takesNoteOff (noteOff (1, i))) << i;
}

// Events on and next to the edges between samples, at several tempos and rates, go where the
// queue order puts them: a search that decides on times alone agrees with the order sample for
// sample.
TEST (ReservedEvent, InsertionsNextToSampleEdgesFollowTheQueueOrder)
{
    juce::Random random (57);
    const std::tuple<double, double> settings[] { { 120.0, 48000.0 }, { 97.3, 44100.0 }, { 233.0, 96000.0 },
                                                  { 60.0, 22050.0 }, { 1.0e-3, 48000.0 } };

    for (const auto& [tempo, sampleRate] : settings)
    {
        ReservedEventQueue queue (2000);
        std::vector<ReservedEvent> reference;
        const auto less = [tempo = tempo, sampleRate = sampleRate] (const ReservedEvent& a, const ReservedEvent& b)
        { return compareReservedEvents (tempo, sampleRate, a, b); };

        for (int i = 0; i < 1500; ++i)
        {
            // Half a sample either side of a sample, a few steps of the last bit off.
            const int sample = random.nextInt (40) - 5;
            double time = (sample + (random.nextBool() ? 0.5 : -0.5)) / sampleRate * (tempo / 60.0);
            for (int steps = random.nextInt (7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
                time = std::nextafter (time, steps > 0 ? 1.0e9 : -1.0e9);

            // Offs and ons of different keys, so no strike meets an off of its own key.
            const bool on = random.nextBool();
            ReservedEvent event { on, 1 + random.nextInt (2), (on ? 64 : 0) + random.nextInt (3), 0.5f, time };
            if (! on && random.nextBool())
                event.sinceNoteOn = random.nextInt (3) / sampleRate * (tempo / 60.0);
            event.velocity = (float) i;   // tells equal events apart

            ASSERT_TRUE (insertReservedEvent (queue, event, tempo, sampleRate));
            reference.insert (std::upper_bound (reference.begin(), reference.end(), event, less), event);
        }

        const auto now = contents (queue);
        ASSERT_EQ (now.size(), reference.size());
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ (now[i].velocity, reference[i].velocity) << tempo << " bpm, event " << i;
    }
}

// A search that starts where the last one of its kind ended never starts from an event taken out
// since: its slot is free and links elsewhere.
TEST (ReservedEvent, ASearchNeverStartsFromARemovedEvent)
{
    ReservedEventQueue queue (4);
    const auto less = [] (const ReservedEvent& a, const ReservedEvent& b) { return compareReservedEvents (bpm, rate, a, b); };

    ASSERT_TRUE (insertReservedEvent (queue, noteOff (20, 1), bpm, rate));
    ASSERT_TRUE (insertReservedEvent (queue, noteOff (30, 2), bpm, rate));
    ASSERT_TRUE (insertReservedEvent (queue, noteOn (10, 64), bpm, rate));

    auto struck = queue.begin();
    ASSERT_TRUE (struck->isNoteOn);
    queue.erase (struck);

    ASSERT_TRUE (insertReservedEvent (queue, noteOn (25, 65), bpm, rate));

    const auto now = contents (queue);
    ASSERT_EQ (now.size(), 3u);
    EXPECT_TRUE (std::is_sorted (now.begin(), now.end(), less));
    EXPECT_EQ (now[1].note, 65);
}
