#pragma once

#include "FakeHost.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

// The plug-in's processor built into the test, driven as a host drives it: a play head, blocks
// of any length, and the MIDI that comes back, stamped with its time from the start of the run.
class ProcessorHarness
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int preparedBlock = 512;

    ProcessorHarness()
    {
        // Only what each test puts in plays: the new song's own notes go, quietly (the song
        // stays unmodified).
        auto track = firstTrack();
        for (int step = 0; step < track->getNumSteps(); ++step)
        {
            const auto notes = track->getStepNotes (step);
            for (int note : notes)
                track->removeNote (step, note, false);
        }

        processor.setPlayHead (&host);
        processor.prepareToPlay (rate, preparedBlock);
    }

    ~ProcessorHarness()
    {
        processor.setPlayHead (nullptr);
    }

    TrevantDocument& document() { return processor.getDocument(); }
    std::shared_ptr<Track> firstTrack() { return document().getCurrentPattern()->getTracks().front(); }

    // One host block of n samples; the host moves on by n afterwards.
    std::vector<TimedEvent> block (int n, juce::MidiBuffer input = {})
    {
        juce::AudioBuffer<float> audio (processor.getTotalNumOutputChannels(), n);
        processor.processBlock (audio, input);

        std::vector<TimedEvent> out;
        for (const auto metadata : input)
        {
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, n) << "an event past the end of the host's block";
            out.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes), clock + metadata.samplePosition });
        }

        host.advance (n, rate);
        clock += n;
        return out;
    }

    // Blocks of the given lengths, one after the other; everything they sent.
    std::vector<TimedEvent> blocks (const std::vector<int>& lengths)
    {
        std::vector<TimedEvent> all;
        for (int n : lengths)
            for (auto& e : block (n))
                all.push_back (e);
        return all;
    }

    // Puts a note event into the engine's queue at a time counted from the start of the run,
    // as the tracks will once they play their own notes. Call between blocks.
    void queueAt (juce::int64 time, bool isNoteOn, int note, int channel = 1)
    {
        auto& doc = document();
        const double bpm = PlayHead::sanitiseBpm (doc.bpm.load());
        ReservedEvent e { isNoteOn, channel, note, isNoteOn ? 0.5f : 0.0f,
                          (double) (time - clock) / rate * (bpm / 60.0), firstTrack().get(), nullptr };
        ASSERT_TRUE (insertReservedEvent (doc.reservedEvents, e, bpm, rate));
    }

    void queueNote (juce::int64 start, juce::int64 end, int note)
    {
        queueAt (start, true, note);
        queueAt (end, false, note);
    }

    TrevantPluginAudioProcessor processor;
    FakePlayHead host;
    juce::int64 clock = 0;
};

inline void pumpMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Counts the document's refreshes (docInfoUpdated with the refresh bit).
struct RefreshCounter : DocInfoUpdateListener
{
    explicit RefreshCounter (TrevantDocument& d) : document (d) { document.addDocInfoListener (this); }
    ~RefreshCounter() override { document.removeDocInfoListener (this); }

    void docInfoUpdated (int flags) override
    {
        all.push_back (flags);
        if ((flags & DocInfoFlag::refresh) != 0)
            ++refreshes;
    }

    TrevantDocument& document;
    int refreshes = 0;
    std::vector<int> all;
};
