#include "core/devices/DeviceManager.h"
#include "core/TrevantDocument.h"
#include "standalone/PusherThreadEx.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Plays one note per block to whatever output the track has, as the document's engine does,
// under the document's model lock.
struct TrackEngine final : MidiProcessor
{
    TrackEngine (TrevantDocument& d, Track& t) : document (d), track (t) {}

    void prepareToPlay (double, int) override {}

    void processBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer&, MidiOutputPairs& outputs) override
    {
        const juce::ScopedLock lock (document.modelLock);
        if (auto* output = track.getMidiOutput())
            outputs.add (output, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    }

    const juce::CriticalSection& getModelLock() const noexcept override { return document.modelLock; }

    TrevantDocument& document;
    Track& track;
};
}

// The clock sends to an output while the message thread unplugs and plugs it back again and
// again; the output is never used after it was deleted (a sanitizer build shows any misuse).
TEST (ClockAndDevices, OutputsComeAndGoWhileTheClockSendsToThem)
{
    auto system = FakeMidiSystem::create();
    system->plugOutput ("Synth", "out-synth");

    TrevantDocument document;
    auto& track = *document.getCurrentPattern()->getTracks()[0];
    TrackEngine engine { document, track };

    std::atomic<uint32_t> now { 1000 };
    // A block is due at every wait. The wait still leaves the lock free for a moment, as the real
    // clock's 5 ms do: a clock that only yielded took the model's lock back at once, again and
    // again, and the unplugging side waited for minutes on a loaded machine.
    PusherThreadEx clock { engine, document, [&] { return now.load(); }, [&] (int)
    {
        now += 100;
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    } };

    DeviceManager manager { &clock, system->makeBackend() };
    manager.setDocument (&document);
    track.setMidiOutput ("out-synth", manager.getOutputDevice ("out-synth"));

    ASSERT_TRUE (clock.startThread());

    size_t sent = 0;
    for (int i = 0; i < 200; ++i)
    {
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        system->unplugOutput ("out-synth");
        manager.timerCallback();
        EXPECT_EQ (track.getMidiOutput(), nullptr);

        system->plugOutput ("Synth", "out-synth");
        manager.timerCallback();
        EXPECT_NE (track.getMidiOutput(), nullptr);
        sent = system->blocksSentTo ("out-synth").size();
    }

    clock.signalThreadShouldExit();
    EXPECT_TRUE (clock.waitForThreadToExit (2000));
    EXPECT_EQ (system->outputOpens["out-synth"], 201);
    EXPECT_GT (sent, 0u);
}
