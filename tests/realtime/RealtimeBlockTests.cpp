// The real-time block paths (the standalone engine block and the plug-in's host block) driven
// through busy songs, transport jumps, stops, holds and song replacement. In the normal build
// the steady blocks must not allocate; in the real-time sanitizer build every block runs
// marked non-blocking, so any allocation or blocking call inside one ends the run.

#include "benchmarks/BusyTrack.h"
#include "core/TrevantDocument.h"
#include "plugin/FakeHost.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Every run uses this rate, and the block lengths in beats follow from it. For example, 4800
// samples at 48000 Hz is 0.1 s, which is 0.2 beats at 120 bpm.
constexpr double rate = 48000.0;

// An output port that drops every message. Tracks get a real port to send to, while the runs count
// messages from the pairs each block fills.
class CountingOutput final : public MidiOutputPort
{
public:
    juce::String getIdentifier() const override { return "count"; }
    juce::String getName() const override { return "Count"; }
    void sendMessageNow (const juce::MidiMessage&) override {}
    void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override {}
};

// Two patterns of busy tracks, both in the song.
void fillSong (TrevantDocument& document, MidiOutputPort* output, int tracksPerPattern)
{
    // The current pattern and a new one get the same treatment, then go into the song as first,
    // second, first.
    auto first = document.getCurrentPattern();
    auto second = std::make_shared<Pattern> (&document, "Second", 8);

    for (auto& pattern : { first, second })
    {
        pattern->setNumBeats (8);
        // Adds tracks until the count reaches tracksPerPattern. A pattern that already holds more
        // keeps all of them.
        while ((int) pattern->getTracks().size() < tracksPerPattern)
            pattern->addNewTrack ("Busy");

        // Channels restart at 1 for each pattern, so each pattern's tracks get channels 1, 2, 3
        // and so on.
        int channel = 1;
        for (auto& track : pattern->getTracks())
        {
            track->clearSteps (0, -1);
            BusyTrack::activateEveryModifier (*track);
            BusyTrack::fill (*track, 4);
            track->updateSchedule (true);
            // The host tests pass null, so their tracks get no port.
            if (output != nullptr)
                track->setMidiOutput (output->getIdentifier(), output);
            track->setMidiOutChannel (channel++);
        }
    }

    // In song mode the first pattern plays twice, with the second between its two instances.
    document.getSong().insertInstance (0, first);
    document.getSong().insertInstance (1, second);
    document.getSong().insertInstance (2, first);
}

// What the message thread does to the transport and the model between blocks.
using Step = std::function<void (TrevantDocument&)>;

// Each step runs once and is then followed by 30 blocks, so order matters. Stop comes before start
// again, and song mode is set before the seek to beat 15.5. The last step releases the hold, so
// the script ends playing and unheld.
std::vector<Step> transportScript()
{
    return {
        [] (TrevantDocument& d) { d.playing.store (runningOnOwnClock); },
        [] (TrevantDocument& d) { d.requestSeek (3.25); },
        [] (TrevantDocument& d) { d.bpm.store (177.0); },
        [] (TrevantDocument& d) { d.pendingJump.store (1.0); },
        [] (TrevantDocument& d) { d.getCurrentPattern()->getTracks().front()->mute.store (1); },
        [] (TrevantDocument& d) { d.getCurrentPattern()->getTracks().front()->mute.store (0); },
        [] (TrevantDocument& d) { d.playing.store (stopped); },
        [] (TrevantDocument& d) { d.playing.store (runningOnOwnClock); },
        [] (TrevantDocument& d) { d.patternMode.store (false); },
        [] (TrevantDocument& d) { d.requestSeek (15.5); },
        [] (TrevantDocument& d) { d.patternMode.store (true); },
        [] (TrevantDocument& d) { d.setCurrentPattern (d.getPatterns().front()); },
        [] (TrevantDocument& d) { d.on.store (false); },
        [] (TrevantDocument& d) { d.on.store (true); },
        [] (TrevantDocument& d) { d.holdWord.store (1); },
        [] (TrevantDocument& d) { d.holdWord.store (0); },
    };
}

// Runs blocks as the standalone clock does: position advanced after each block while playing.
struct StandaloneRun
{
    // The document is prepared before the song is filled. The pairs get 8192 entries reserved up
    // front, so filling them inside a counted block need not grow them.
    explicit StandaloneRun (int blockSize) : block (blockSize)
    {
        document.prepareToPlay (rate, blockSize);
        pairs.reserve (8192);
        fillSong (document, &output, 8);
    }

    // Runs n blocks; returns the allocations made inside them.
    size_t blocks (int n)
    {
        size_t allocations = 0;
        for (int i = 0; i < n; ++i)
        {
            // The exchange clears the flag, so a requested reset moves to startBeat once and
            // outside the counted block.
            if (document.resetRequested.exchange (false))
                document.setPosition (document.startBeat.load());

            pairs.clear();
            {
                // Only processBlock is counted. Clearing the pairs, counting the messages and
                // advancing the position stay outside the counter.
                ScopedAllocationCounter counter;
                document.processBlock (audio, input, pairs);
                allocations += counter.count();
            }
            messages += pairs.size();

            // The advance is block / rate * bpm / 60 beats, plus any pending jump. The exchange
            // zeroes the jump so it applies once. At 120 bpm, 128 samples advance 128 / 48000 * 2
            // ≈ 0.0053 beats and 4800 samples advance 0.2 beats. A stopped document does not move.
            if (document.playing.load() != stopped)
                document.advancePosition (block / rate * document.bpm.load() / 60.0 + document.pendingJump.exchange (0.0));
        }
        return allocations;
    }

    // Members are destroyed in reverse order, so the document and its tracks go before the output
    // they point to. The audio buffer is never sized and stays empty.
    int block;
    CountingOutput output;
    TrevantDocument document;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer input;
    MidiOutputPairs pairs;
    size_t messages = 0;
};
}

// Both a small and a large block size run 200 uncounted blocks first, then 16 script steps of 30
// counted blocks each. The message count shows the song really played. Allocations are checked
// only where the counter can count.
TEST (RealtimeBlocks, StandaloneBlocksThroughABusySongAllocateNothing)
{
    for (int blockSize : { 128, 4800 })
    {
        StandaloneRun run (blockSize);
        run.document.playing.store (runningOnOwnClock);
        run.blocks (200);   // settles every track's first pass

        size_t allocations = 0;
        for (auto& step : transportScript())
        {
            step (run.document);
            allocations += run.blocks (30);
        }

        EXPECT_GT (run.messages, 100u) << "block size " << blockSize;
        if (ScopedAllocationCounter::isAvailable())
            EXPECT_EQ (allocations, 0u) << "block size " << blockSize;
    }
}

// The blocks before and after the replacement are counted, but the replacement itself runs between
// blocks. The message count growing after the release shows that playback resumed with the new
// song.
TEST (RealtimeBlocks, SongReplacementWhilePlayingKeepsTheBlocksSilentAndAllocationFree)
{
    StandaloneRun run (4800);
    run.document.playing.store (runningOnOwnClock);
    run.blocks (50);

    // The file commands' protocol: hold, let the engine acknowledge, replace, release.
    run.document.holdWord.store (1);
    auto allocations = run.blocks (2);
    ASSERT_TRUE (run.document.isEngineHeld());

    run.document.resetToNewSong();
    fillSong (run.document, &run.output, 4);
    run.document.playing.store (runningOnOwnClock);
    run.document.holdWord.store (0);
    const auto before = run.messages;
    allocations += run.blocks (100);
    EXPECT_GT (run.messages, before);

    if (ScopedAllocationCounter::isAvailable())
        EXPECT_EQ (allocations, 0u);
}

// The host path gets its position from the play head. The MIDI buffer is sized up front so that
// output events added during a block need not grow it.
TEST (RealtimeBlocks, HostBlocksThroughABusySongAllocateNothing)
{
    TrevantPluginAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (rate, 512);
    fillSong (processor.getDocument(), nullptr, 8);

    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::AudioBuffer<float> audio (2, 512);
    auto track = processor.getDocument().getCurrentPattern()->getTracks().front();
    // With the track armed, the note-on 60 added to each block is live input. Only note-ons other
    // than 60 are counted as sequenced notes.
    track->rec.store (1);

    size_t notes = 0;
    auto run = [&] (int blocks, int size)
    {
        size_t allocations = 0;
        for (int i = 0; i < blocks; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
            // Arguments: keep nothing, clear nothing, avoid reallocating. All of the sizes 512,
            // 17, 1 and 300 fit within the 512 samples allocated at construction, so resizing
            // should not allocate.
            audio.setSize (2, size, false, false, true);
            {
                ScopedAllocationCounter counter;
                processor.processBlock (audio, midi);
                allocations += counter.count();
            }
            for (const auto metadata : midi)
                notes += metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() != 60 ? 1 : 0;
            // The play head moves after each block by that block's length.
            host.advance (size, rate);
        }
        return allocations;
    };

    host.playing = true;
    run (200, 512);

    size_t allocations = 0;
    const std::vector<std::function<void()>> hostScript {
        [&] { host.ppq = 12.0; },                      // jump
        [&] { host.bpm = 0.0; },                       // no usable tempo
        [&] { host.bpm = 133.0; },
        [&] { host.playing = false; },                 // stop in the middle of notes
        [&] { host.playing = true; host.ppq = -2.0; }, // negative position
        [&] { host.hasPosition = false; },
        [&] { host.hasPosition = true; host.ppq = 4.0; },
        [&] { track->auditionNotes ({ 60, 64, 67 }); },
        [&] { track->stopAudition(); },
        [&] { processor.getDocument().holdWord.store (1); },
        [&] { processor.getDocument().holdWord.store (0); },
    };

    // Each of the 11 changes is followed by 8 blocks of each of the 4 sizes, so 352 counted blocks
    // in all.
    for (auto& change : hostScript)
    {
        change();
        for (int size : { 512, 17, 1, 300 })
            allocations += run (8, size);
    }

    EXPECT_GT (notes, 100u);
    if (ScopedAllocationCounter::isAvailable())
        EXPECT_EQ (allocations, 0u);

    // The host is declared after the processor, so it is destroyed first. The processor's pointer
    // to it is cleared before that.
    processor.setPlayHead (nullptr);
}

// Blocks that make more events than a VST3 host takes: what waits is kept in storage made up
// front, through playing, a stop and a hold, and no block carries more than the host takes.
TEST (RealtimeBlocks, OverfullHostBlocksKeepWhatWaitsWithoutAllocating)
{
    // 32 busy tracks at 960 bpm with 8192-sample blocks are meant to produce more events than 2048
    // per block. Each block spans 8192 / 48000 * 16 ≈ 2.73 beats.
    TrevantPluginAudioProcessor processor;
    FakePlayHead host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (rate, 8192);
    fillSong (processor.getDocument(), nullptr, 32);
    host.bpm = 960.0;

    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::AudioBuffer<float> audio (2, 8192);
    int largest = 0, full = 0;

    auto run = [&] (int blocks)
    {
        size_t allocations = 0;
        for (int i = 0; i < blocks; ++i)
        {
            midi.clear();
            {
                ScopedAllocationCounter counter;
                processor.processBlock (audio, midi);
                allocations += counter.count();
            }
            largest = juce::jmax (largest, midi.getNumEvents());
            // Counts the blocks filled to exactly 2048 events, the limit the test holds every
            // block to.
            full += midi.getNumEvents() == 2048 ? 1 : 0;
            host.advance (8192, rate);
        }
        return allocations;
    };

    host.playing = true;
    run (20);

    // 20 counted blocks playing, 5 stopped, 10 playing again, then 5 with the engine held. The
    // hold is never released.
    size_t allocations = run (20);
    host.playing = false;
    allocations += run (5);
    host.playing = true;
    allocations += run (10);
    processor.getDocument().holdWord.store (1);
    allocations += run (5);

    EXPECT_GT (full, 10);
    EXPECT_LE (largest, 2048);
    if (ScopedAllocationCounter::isAvailable())
        EXPECT_EQ (allocations, 0u);

    processor.setPlayHead (nullptr);
}
