// The standalone program's clock playing the song to an output while notes are sounded by hand
// on the song's channel: the clock sends the song's blocks well ahead of their time, the hand
// sends for now, and the output hands them to its device in the order they are heard. There a
// strike by hand over the song's sounding note ends it first, the song's strike over a note
// sounding by hand ends that first, and no note-off goes for a key that no longer sounds. Real
// time, the real clock thread and the output's own sending thread; only the device is the test's.

#include "core/engine/TimedOutputPort.h"
#include "core/TrevantDocument.h"
#include "standalone/PusherThreadEx.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
struct HeardOnDevice
{
    bool on;
    int note;
    int velocity;
};

// The device behind the output: what reached it, in order.
class HearingDevice final : public TimedOutputPort
{
public:
    ~HearingDevice() override { stopSending(); }

    juce::String getIdentifier() const override { return "device"; }
    juce::String getName() const override { return "Device"; }
    void sendMessageNow (const juce::MidiMessage& message) override { sendToDevice (message); }

    std::vector<HeardOnDevice> heard() const
    {
        const std::lock_guard<std::mutex> hold (heardLock);
        return received;
    }

    // How many note-ons of the key at that velocity reached the device.
    int strikes (int note, int velocity) const
    {
        int count = 0;
        for (auto& h : heard())
            count += h.on && h.note == note && h.velocity == velocity ? 1 : 0;
        return count;
    }

private:
    void sendToDevice (const juce::MidiMessage& m) override
    {
        if (! m.isNoteOnOrOff())
            return;

        const std::lock_guard<std::mutex> hold (heardLock);
        received.push_back ({ m.isNoteOn(), m.getNoteNumber(), m.getVelocity() });
    }

    mutable std::mutex heardLock;
    std::vector<HeardOnDevice> received;
};

// What breaks the rule in what the device heard: a note-on of a sounding key, a note-off of a
// silent one, a note left sounding.
juce::StringArray deviceProblems (const std::vector<HeardOnDevice>& heard)
{
    juce::StringArray problems;
    std::array<bool, 128> sounding {};

    for (size_t i = 0; i < heard.size(); ++i)
    {
        auto& h = heard[i];
        if (h.on && sounding[(size_t) h.note])
            problems.add ("message " + juce::String ((int) i) + ": note-on of sounding key " + juce::String (h.note));
        else if (! h.on && ! sounding[(size_t) h.note])
            problems.add ("message " + juce::String ((int) i) + ": note-off of silent key " + juce::String (h.note));
        sounding[(size_t) h.note] = h.on;
    }

    for (int note = 0; note < 128; ++note)
        if (sounding[(size_t) note])
            problems.add ("key " + juce::String (note) + " left sounding");

    return problems;
}

constexpr int songVelocity = 102, handVelocity = 89;   // 0.8 and 0.7
}

TEST (HandNotesOnTheClock, TheHandsNotesAndTheSongsKeepToWhatSoundsOnTheOutput)
{
    HearingDevice device;
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (4);
    auto track = pattern->getTracks().front();
    track->clearSteps (0, -1);
    track->midiOutChannel.store (1);
    track->setMidiOutput ("device", &device);

    // Key 60 struck at the pattern's start and held longer than the pattern: it sounds all the
    // time, each strike ending the last.
    NoteData held;
    held.velocity = 0.8f;
    held.durationTick = 4000;
    track->setNote (0, 60, held, false);

    document.bpm.store (120.0);
    document.prepareToPlay (PusherThreadEx::sampleRate, PusherThreadEx::blockLength);
    document.playing.store (runningOnOwnClock);

    device.startSending();
    PusherThreadEx clock { document, document };
    ASSERT_TRUE (clock.startThread());

    const auto waitFor = [] (auto&& condition) { return TestWindow::pumpUntil (condition, 20000); };
    ASSERT_TRUE (waitFor ([&] { return device.strikes (60, songVelocity) >= 1; }));

    // Struck by hand while the song's note sounds, and let go.
    track->auditionNotes ({ 60 });
    ASSERT_TRUE (waitFor ([&] { return device.strikes (60, handVelocity) >= 1; }));
    const auto afterFirst = device.heard().size();
    track->stopAudition();
    ASSERT_TRUE (waitFor ([&] { return device.heard().size() > afterFirst; }));

    // Struck by hand and held while the song strikes its key again, let go after.
    track->auditionNotes ({ 60 });
    ASSERT_TRUE (waitFor ([&] { return device.strikes (60, handVelocity) >= 2; }));
    const auto songStrikes = device.strikes (60, songVelocity);
    ASSERT_TRUE (waitFor ([&] { return device.strikes (60, songVelocity) > songStrikes; }));
    track->stopAudition();

    // The song stops: what sounds ends.
    document.playing.store (stopped);
    EXPECT_TRUE (waitFor ([&] { return deviceProblems (device.heard()).isEmpty(); }))
        << deviceProblems (device.heard()).joinIntoString ("\n");

    clock.signalThreadShouldExit();
    EXPECT_TRUE (clock.waitForThreadToExit (5000));
    device.stopSending();
}
