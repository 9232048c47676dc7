// The song chooser on a busy user folder: changing between two folders of 100 ordinary songs
// each (listing, asking the document about every song file, refreshing the table), and making
// the chooser over a tree of 500 folders.

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/SongFolders.h"

#include <benchmark/benchmark.h>

namespace
{
// Four patterns of eight tracks of 32 steps, a note on every other step: a song a user makes.
void buildOrdinarySong (TrevantDocument& document)
{
    while (document.getPatterns().size() < 4)
        document.addNewPattern();

    for (auto& pattern : document.getPatterns())
    {
        while (pattern->getTracks().size() < 8)
            pattern->addNewTrack ({});

        int t = 0;
        for (auto& track : pattern->getTracks())
        {
            NoteData data;
            data.velocity = 0.7f;
            data.durationTick = 120;

            for (int step = 0; step < track->getNumSteps(); step += 2)
                track->setNoteWithoutUpdate (step, 36 + (t * 5 + step) % 40, data);

            track->updateSchedule (true);
            ++t;
        }
    }
}

void writeSongs (TrevantDocument& document, const juce::File& folder, int count)
{
    folder.createDirectory();
    juce::MemoryOutputStream text;
    document.writeSong (text);

    for (int i = 0; i < count; ++i)
        folder.getChildFile ("song " + juce::String (i) + ".sng").replaceWithData (text.getData(), text.getDataSize());
}
}

static void BM_ChooserFolderChange (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    buildOrdinarySong (document);

    const auto a = SongFolders::getUserDataRoot().getChildFile ("A");
    const auto b = SongFolders::getUserDataRoot().getChildFile ("B");
    writeSongs (document, a, 100);
    writeSongs (document, b, 100);

    CategorizedFileChooserSaver chooser (&document);
    bool inA = false;

    for (auto _ : state)
    {
        inA = ! inA;
        chooser.setCurrentFolder ((inA ? a : b).getFullPathName());
        benchmark::DoNotOptimize (chooser.getRows().size());
    }

    if (chooser.getRows().size() != 100)
        state.SkipWithError ("the folder did not list its 100 songs");

    state.counters["songKB"] = (double) a.getChildFile ("song 0.sng").getSize() / 1024.0;
}
BENCHMARK (BM_ChooserFolderChange)->Unit (benchmark::kMillisecond);

static void BM_ChooserWith500Folders (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;

    // 50 folders of 9 sub-folders each: 500 folders in all.
    const auto root = SongFolders::getUserDataRoot();
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 9; ++j)
            root.getChildFile ("Folder " + juce::String (i) + "/Part " + juce::String (j)).createDirectory();

    for (auto _ : state)
    {
        CategorizedFileChooserSaver chooser (&document);
        benchmark::DoNotOptimize (chooser.getRows().size());
    }
}
BENCHMARK (BM_ChooserWith500Folders)->Unit (benchmark::kMillisecond);
