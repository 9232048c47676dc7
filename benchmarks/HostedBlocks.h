#pragma once

#include "core/TrevantDocument.h"
#include "plugin/HostTransport.h"

#include <benchmark/benchmark.h>

#include <time.h>

// The plug-in's block as its processor runs it, without the VST3 wrapper: the host's position
// goes through the plug-in's transport, then the document renders into the host's MIDI buffer.
class HostedBlocks
{
public:
    HostedBlocks (TrevantDocument& doc, double rate, int maxBlockSize)
        : document (doc), audio (0, maxBlockSize)
    {
        document.prepareToPlay (rate, maxBlockSize);
        midi.ensureSize (65536);
    }

    // One block of numSamples at the host's position; returns the events it sent.
    int run (const HostPosition& host, int numSamples)
    {
        audio.setSize (0, numSamples, false, false, true);
        midi.clear();
        const auto blockState = HostTransport::beginBlock (document, host, numSamples);
        const double renderedBpm = document.processHostBlock (audio, midi, blockState);
        HostTransport::endBlock (document, blockState, numSamples, renderedBpm);
        return midi.getNumEvents();
    }

    // The calling thread's processor time, in seconds.
    static double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

private:
    TrevantDocument& document;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};
