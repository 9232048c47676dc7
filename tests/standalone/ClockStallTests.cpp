#include "core/TrevantDocument.h"
#include "standalone/PusherThreadEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace
{
// An output that keeps JUCE's rule for time-stamped blocks: its thread sends each message when
// its time comes, and silently drops one that is more than 200 ms late when the thread gets to
// it. Here the thread gets to a message as soon as it is handed over.
struct DroppingOutput final : MidiOutputPort
{
    explicit DroppingOutput (const std::atomic<uint32_t>& counter) : now (counter) {}

    juce::String getIdentifier() const override { return "dropping"; }
    juce::String getName() const override { return "Dropping"; }
    void sendMessageNow (const juce::MidiMessage&) override {}

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double rate) override
    {
        const auto pickedUpAt = now.load();

        for (const auto metadata : buffer)
        {
            const double stamp = startMs + metadata.samplePosition * 1000.0 / rate;
            const auto eventTime = (uint32_t) juce::roundToInt (stamp);

            if (eventTime > pickedUpAt - 200)
                sent.push_back ({ juce::jmax (stamp, (double) pickedUpAt), metadata.getMessage() });
            else
                ++dropped;
        }
    }

    // What a device hears: in time order, messages of equal times in the order handed over.
    std::vector<juce::MidiMessage> heard()
    {
        std::stable_sort (sent.begin(), sent.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<juce::MidiMessage> result;
        for (auto& s : sent)
            result.push_back (s.second);
        return result;
    }

    const std::atomic<uint32_t>& now;
    std::vector<std::pair<double, juce::MidiMessage>> sent;
    int dropped = 0;
};

// The notes still sounding after everything heard, by note number.
std::map<int, int> hangingNotes (const std::vector<juce::MidiMessage>& heard)
{
    std::map<int, int> sounding;

    for (auto& m : heard)
    {
        if (m.isNoteOn())
            ++sounding[m.getNoteNumber()];
        else if (m.isNoteOff() && sounding[m.getNoteNumber()] > 0)
            --sounding[m.getNoteNumber()];
    }

    for (auto it = sounding.begin(); it != sounding.end();)
        it = it->second == 0 ? sounding.erase (it) : std::next (it);

    return sounding;
}
}

// After the clock thread stalls (a loaded machine, a suspended process), the overdue blocks run
// at once. Their messages still reach the device, so no note-off is lost after its note-on went
// out: no note is left sounding, whatever the length of the stall.
TEST (ClockStall, NoNoteHangsAfterAStallOfTheClockThread)
{
    for (const uint32_t stallMs : { 350u, 700u, 2000u })
    {
        SCOPED_TRACE (juce::String ((int) stallMs) + " ms stall");

        std::atomic<uint32_t> now { 100000 };
        TrevantDocument document;
        DroppingOutput output (now);
        PusherThreadEx clock (document, document, [&now] { return now.load(); }, [] (int) {});
        document.prepareToPlay (PusherThreadEx::sampleRate, PusherThreadEx::blockLength);

        // One note of a beat (500 ms at 120 bpm) at the start of the pattern: the clock stalls
        // while it sounds, so its note-off is due in a block that runs late.
        auto track = document.getCurrentPattern()->getTracks().front();
        track->clearSteps (0, -1);
        NoteData data;
        data.velocity = 0.8f;
        data.durationTick = Track::ticksPerBeat;
        track->setNote (0, 60, data, false);
        track->setNote (2, 64, data, false);
        track->setMidiOutput ("dropping", &output);
        document.bpm.store (120.0);
        document.playing.store (runningOnOwnClock);

        const auto runFor = [&] (int ms)
        {
            for (int t = 0; t < ms; t += PusherThreadEx::wakeUpIntervalMs)
            {
                clock.runDueBlocks();
                now += PusherThreadEx::wakeUpIntervalMs;
            }
        };

        runFor (203);
        now += stallMs;
        runFor (300);
        document.playing.store (stopped);
        runFor (300);

        const auto heard = output.heard();
        EXPECT_GE (heard.size(), 4u);
        EXPECT_EQ (output.dropped, 0);
        EXPECT_TRUE (hangingNotes (heard).empty()) << hangingNotes (heard).size() << " pitches left sounding";
        track->setMidiOutput ({}, nullptr);
    }
}
