// What a song costs to open: the time; the memory the process keeps after the read, as the
// program leaves it ("keptMB", the resident set after the read less before it: a large read
// gives back what it used only while reading, a small one keeps it for the next); the memory
// of the model itself ("residentMB", the same once the allocator has given back all it does
// not use; "modelMB", the heap in use); the most the process held while reading ("peakMB", the
// resident set's high-water mark above where it started); and what the reader reckoned the
// model would take against its budget ("estimateMB"; "estimate/resident" should stay near 1).
// Each read goes into a fresh document, so no earlier song is in the figures; the memory is
// measured in one read apart from the timed ones.
//
// Songs: sixteen empty tracks of the longest grid (a file of about 650 bytes); 3,000 empty
// tracks of the longest grid in a pattern of 1,024 beats (a file of 63 KB); 16 patterns x 8
// tracks x 64 steps with three notes on every step; and the dense song of 16 patterns x 16
// tracks x 64 steps x 16 notes ("bytes/note": kept bytes per note).

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"
#include "core/files/XmlText.h"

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

std::string emptyTracksSong (int numTracks, int numBeats)
{
    std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"" + std::to_string (numBeats) + "\" uuid=\"0\">";
    for (int i = 0; i < numTracks; ++i)
        text += numTracks <= 16 ? "<Track size=\"10240\" subdiv=\"10\"/>" : "<Track size=\"10240\"/>";
    return text + "</Pattern></Patterns></Tolvane>";
}

std::string longEmptyTracksSong()
{
    static const std::string text = emptyTracksSong (16, 1024);
    return text;
}

std::string longEmptyGridSong()
{
    static const std::string text = emptyTracksSong (3000, 1024);
    return text;
}

// The text of 16 patterns of 16 beats, each of numTracks tracks whose steps fillTrack sets.
template <typename FillTrack>
std::string songOfFilledTracks (int numTracks, FillTrack&& fillTrack)
{
    TrevantDocument document;

    while ((int) document.getPatterns().size() < 16)
        document.addNewPattern();

    for (auto& pattern : document.getPatterns())
    {
        pattern->setNumBeats (16);

        while ((int) pattern->getTracks().size() < numTracks)
            pattern->addNewTrack ({});

        for (auto& track : pattern->getTracks())
        {
            track->clearSteps (0, -1);
            fillTrack (*track);
            track->updateSchedule (true);
        }
    }

    juce::MemoryOutputStream out;
    document.writeSong (out);
    return out.toString().toStdString();
}

// 16 patterns x 8 tracks of busy steps.
std::string busySong()
{
    static const std::string text = songOfFilledTracks (8, [] (Track& track) { BusyTrack::fill (track, 3); });
    return text;
}

// 16 patterns x 16 tracks x 64 steps (16 beats at 4 steps a beat) x 16 notes a step.
std::string denseSong()
{
    static const std::string text = songOfFilledTracks (16, [] (Track& track)
    {
        for (int step = 0; step < track.getNumSteps(); ++step)
        {
            for (int i = 0; i < 16; ++i)
            {
                NoteData data;
                data.velocity = 0.3f + 0.04f * (float) i;
                data.durationTick = 120 + 60 * ((step + i) % 4);
                track.setNoteWithoutUpdate (step, 36 + 4 * i + step % 4, data);
            }
        }
    });
    return text;
}

// What the reader holds against its budget for the song.
size_t estimatedBytes (const std::string& text)
{
    const auto root = XmlText::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (root == nullptr)
        return 0;

    const auto* songs = XmlText::findChildIgnoringCase (*root, "Songs");
    return TrevantDocument::bytesToRead (XmlText::findChildIgnoringCase (*root, "Patterns"),
                                         songs != nullptr ? songs->getFirstChildElement() : nullptr);
}

size_t countNotes (const TrevantDocument& document)
{
    size_t notes = 0;

    for (auto& pattern : document.getPatterns())
        for (auto& track : pattern->getTracks())
            for (int step = 0; step < track->getNumSteps(); ++step)
                notes += (size_t) track->getStepNotes (step).size();

    return notes;
}

void readIntoFreshDocuments (benchmark::State& state, const std::string& text)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    // As in the program, which gives a large read's memory back.
    Platform::allowReleasingFreeMemory();

    // The time: each read into a fresh document, the memory as a program that opened songs
    // before has it.
    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<TrevantDocument>();
        state.ResumeTiming();

        juce::MemoryInputStream in (text.data(), text.size(), false);
        const bool read = document->readSong (in);

        state.PauseTiming();
        if (! read)
            state.SkipWithError ("the song did not read");
        document.reset();
        state.ResumeTiming();
    }

    // The memory, once more apart, from a process that gave back what it did not use.
    auto document = std::make_unique<TrevantDocument>();
    ::malloc_trim (0);
    const size_t heapBefore = heapInUse();
    const size_t residentBefore = statusKilobytes ("VmRSS:");
    const bool peakKnown = resetPeak();

    juce::MemoryInputStream in (text.data(), text.size(), false);
    document->readSong (in);

    const double peakBytes = 1024.0 * ((double) statusKilobytes ("VmHWM:") - (double) residentBefore);
    const double keptBytes = 1024.0 * ((double) statusKilobytes ("VmRSS:") - (double) residentBefore);
    ::malloc_trim (0);
    const double residentBytes = 1024.0 * ((double) statusKilobytes ("VmRSS:") - (double) residentBefore);
    const double modelBytes = (double) heapInUse() - (double) heapBefore;
    const size_t notes = countNotes (*document);
    document.reset();

    const auto estimate = (double) estimatedBytes (text);
    state.counters["fileBytes"] = (double) text.size();
    state.counters["modelMB"] = modelBytes / 1.0e6;
    state.counters["keptMB"] = keptBytes / 1.0e6;
    state.counters["residentMB"] = residentBytes / 1.0e6;
    state.counters["peakMB"] = peakKnown ? peakBytes / 1.0e6 : -1.0;
    state.counters["estimateMB"] = estimate / 1.0e6;
    state.counters["estimate/resident"] = residentBytes > 0.0 ? estimate / residentBytes : 0.0;

    if (notes > 0)
        state.counters["bytes/note"] = keptBytes / (double) notes;
}
}

static void BM_OpenLongEmptyTracks (benchmark::State& state)
{
    readIntoFreshDocuments (state, longEmptyTracksSong());
}

static void BM_OpenLongEmptyGrid (benchmark::State& state)
{
    readIntoFreshDocuments (state, longEmptyGridSong());
}

static void BM_OpenBusySong (benchmark::State& state)
{
    readIntoFreshDocuments (state, busySong());
}

static void BM_OpenDenseSong (benchmark::State& state)
{
    readIntoFreshDocuments (state, denseSong());
}

BENCHMARK (BM_OpenLongEmptyTracks)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_OpenLongEmptyGrid)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_OpenBusySong)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_OpenDenseSong)->Unit (benchmark::kMillisecond)->Iterations (2);
