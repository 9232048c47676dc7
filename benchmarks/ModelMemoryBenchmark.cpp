// What a song costs to open: the time, the memory its model keeps ("modelMB", the heap in use
// after the read less before it) and the most the process held while reading ("peakMB", the
// resident set's high-water mark above where it started). Each read goes into a fresh document,
// so no earlier song is in the figures.
//
// Two songs: sixteen empty tracks of the longest grid (a file of about 650 bytes), and
// 16 patterns x 8 tracks x 64 steps with three notes on every step.

#include "BusyTrack.h"

#include "core/TrevantDocument.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
size_t heapInUse()
{
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status.
size_t statusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return (size_t) std::stoull (line.substr (std::char_traits<char>::length (field)));

    return 0;
}

// Starts the high-water mark again from the current resident set; false where the kernel
// does not offer it.
bool resetPeak()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    return clearRefs.good();
}

std::string longEmptyTracksSong()
{
    std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"1024\" uuid=\"0\">";
    for (int i = 0; i < 16; ++i)
        text += "<Track size=\"10240\" subdiv=\"10\"/>";
    return text + "</Pattern></Patterns></Tolvane>";
}

std::string busySong()
{
    static const std::string text = []
    {
        TrevantDocument document;

        while ((int) document.getPatterns().size() < 16)
            document.addNewPattern();

        for (auto& pattern : document.getPatterns())
        {
            pattern->setNumBeats (16);

            while ((int) pattern->getTracks().size() < 8)
                pattern->addNewTrack ({});

            for (auto& track : pattern->getTracks())
            {
                track->clearSteps (0, -1);
                BusyTrack::fill (*track, 3);
                track->updateSchedule (true);
            }
        }

        juce::MemoryOutputStream out;
        document.writeSong (out);
        return out.toString().toStdString();
    }();
    return text;
}

void readIntoFreshDocuments (benchmark::State& state, const std::string& text)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    double modelBytes = 0.0, peakBytes = 0.0;
    bool peakKnown = true;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<TrevantDocument>();
        ::malloc_trim (0);
        const size_t heapBefore = heapInUse();
        const size_t residentBefore = statusKilobytes ("VmRSS:");
        peakKnown = resetPeak() && peakKnown;
        state.ResumeTiming();

        juce::MemoryInputStream in (text.data(), text.size(), false);
        const bool read = document->readSong (in);

        state.PauseTiming();
        if (! read)
            state.SkipWithError ("the song did not read");

        modelBytes = juce::jmax (modelBytes, (double) heapInUse() - (double) heapBefore);
        peakBytes = juce::jmax (peakBytes, 1024.0 * ((double) statusKilobytes ("VmHWM:") - (double) residentBefore));
        document.reset();
        ::malloc_trim (0);
        state.ResumeTiming();
    }

    state.counters["fileBytes"] = (double) text.size();
    state.counters["modelMB"] = modelBytes / 1.0e6;
    state.counters["peakMB"] = peakKnown ? peakBytes / 1.0e6 : -1.0;
}
}

static void BM_OpenLongEmptyTracks (benchmark::State& state)
{
    readIntoFreshDocuments (state, longEmptyTracksSong());
}

static void BM_OpenBusySong (benchmark::State& state)
{
    readIntoFreshDocuments (state, busySong());
}

BENCHMARK (BM_OpenLongEmptyTracks)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_OpenBusySong)->Unit (benchmark::kMillisecond)->Iterations (5);
