// Writing and reading a large song: 48 patterns x 16 tracks x 64 steps with notes. The reader
// refuses a song whose model would take more than TrevantDocument::songMemoryBudget, so the
// song is one that fits well inside it.

#include "BusyTrack.h"
#include "LargeSong.h"

#include "core/TrevantDocument.h"
#include "core/files/ReadTree.h"
#include "core/files/XmlReader.h"
#include "core/platform/Platform.h"

#include <benchmark/benchmark.h>

#include <atomic>

#include <sys/resource.h>

namespace
{
constexpr int numPatterns = 48;
constexpr int tracksPerPattern = 16;
constexpr int beatsPerPattern = 16;   // 64 steps at 4 steps per beat

juce::MemoryBlock largeSongText()
{
    static const juce::MemoryBlock text = []
    {
        TrevantDocument document;
        LargeSong::build (document, numPatterns, tracksPerPattern, beatsPerPattern);
        juce::MemoryOutputStream out;
        document.writeSong (out);
        return out.getMemoryBlock();
    }();
    return text;
}
}

static void BM_SongWrite (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument reader;
    const auto text = largeSongText();
    juce::MemoryInputStream in (text, false);
    if (! reader.readSong (in))
    {
        state.SkipWithError ("the song did not read");
        return;
    }
    size_t bytes = 0;

    for (auto _ : state)
    {
        juce::MemoryOutputStream out;
        reader.writeSong (out);
        bytes = out.getDataSize();
    }

    state.SetBytesProcessed ((int64_t) (state.iterations() * bytes));
    state.counters["MB"] = (double) bytes / 1.0e6;
    state.counters["patterns"] = (double) reader.getPatterns().size();
}

namespace PlatformHeap
{
extern std::atomic<void (*)() noexcept> release;
}

namespace
{
// Whether the reads give memory back to the system, as the standalone program allows them,
// for as long as it lives; the process's own choice comes back after it.
struct ReleasingFreeMemory
{
    explicit ReleasingFreeMemory (bool releasing)
    {
        if (releasing)
            Platform::allowReleasingFreeMemory();
        else
            PlatformHeap::release = nullptr;
    }

    ~ReleasingFreeMemory() { PlatformHeap::release = before; }

    void (*before)() noexcept = PlatformHeap::release.load();
};

// Pages the process has had to be given since it started: memory given back and taken again
// costs one each time.
long pagesTaken()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void readRepeatedly (benchmark::State& state, bool releasing)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const ReleasingFreeMemory release (releasing);
    TrevantDocument document;
    const auto text = largeSongText();
    const auto releasesBefore = Platform::countFreeMemoryReleases();
    const auto pagesBefore = pagesTaken();

    for (auto _ : state)
    {
        juce::MemoryInputStream in (text, false);
        if (! document.readSong (in))
        {
            state.SkipWithError ("the song did not read");
            break;
        }
    }

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.getSize()));
    state.counters["MB"] = (double) text.getSize() / 1.0e6;
    state.counters["releases"] = (double) (Platform::countFreeMemoryReleases() - releasesBefore);
    state.counters["pages/read"] = (double) (pagesTaken() - pagesBefore) / (double) state.iterations();
}
}

// Reads of the large song one after the other into one document, each replacing the song the
// last one read; without giving memory back, as a plug-in reads, and where memory may be given
// back after a read, as the standalone program allows (a read whose tree lay in the heap gave
// it back each time, and each next read took it again, a page at a time).
static void BM_SongRead (benchmark::State& state) { readRepeatedly (state, false); }
static void BM_SongReadGivingMemoryBack (benchmark::State& state) { readRepeatedly (state, true); }

// Saves the large song to a file, and opens it again when asked, as the file commands do them.
static void saveThroughAFile (benchmark::State& state, bool andOpen)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    const auto text = largeSongText();
    juce::MemoryInputStream in (text, false);
    if (! document.readSong (in))
    {
        state.SkipWithError ("the song did not read");
        return;
    }
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tolvane-large-song.sng");

    for (auto _ : state)
    {
        if (! document.saveToFile (file, false) || (andOpen && ! document.loadFromFile (file)))
        {
            state.SkipWithError ("the song did not save and load");
            break;
        }
    }

    state.counters["MB"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}

// The whole save and open.
static void BM_SongSaveAndLoadFile (benchmark::State& state) { saveThroughAFile (state, true); }

// The save alone: the song is checked against the caps and written.
static void BM_SongSaveFile (benchmark::State& state) { saveThroughAFile (state, false); }

BENCHMARK (BM_SongWrite)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SongRead)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SongReadGivingMemoryBack)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SongSaveAndLoadFile)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_SongSaveFile)->Unit (benchmark::kMillisecond)->Iterations (5);

// The XML alone, to tell the reader's share from the model's.
static void BM_SongParseOnly (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto text = largeSongText().toString();

    // Into the tree the song's reader reads, apart from the heap.
    for (auto _ : state)
        benchmark::DoNotOptimize (XmlReader::parseTree (text));

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.getNumBytesAsUTF8()));
}

BENCHMARK (BM_SongParseOnly)->Unit (benchmark::kMillisecond)->Iterations (3);
