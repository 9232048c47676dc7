// The Import chooser opened on a folder of many small MIDI files, as collections of grooves hold
// them: from the chooser's making until its list shows every file, sorted, with the folder read
// whole. Its list takes a Down key every 20 ms meanwhile, as a person moving through it; how long
// each waited for the message thread is counted (median and worst, in ms). Needs an X server.

#include "core/platform/Platform.h"
#include "editors/bars/MidiImportChooser.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace
{
template <typename T>
T* findOnDesktop()
{
    std::function<T* (juce::Component&)> findIn = [&findIn] (juce::Component& parent) -> T*
    {
        if (auto* match = dynamic_cast<T*> (&parent))
            return match;
        for (auto* child : parent.getChildren())
            if (auto* match = findIn (*child))
                return match;
        return nullptr;
    };

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = findIn (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

// A folder of that many one-bar MIDI files, made in a shuffled order, deleted with it.
struct GrooveFolder
{
    explicit GrooveFolder (int count)
    {
        folder.createDirectory();

        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
        track.addEvent (juce::MidiMessage::noteOff (10, 36), 24);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::MemoryOutputStream bytes;
        file.writeTo (bytes);

        std::vector<int> order ((size_t) count);
        for (int i = 0; i < count; ++i)
            order[(size_t) i] = i;
        std::shuffle (order.begin(), order.end(), std::mt19937 (7));

        for (const auto i : order)
            folder.getChildFile ("Groove " + juce::String (i) + " kick.mid").replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    ~GrooveFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("grooves");
};

// Posts a Down key to the list every 20 ms from a thread of its own, as the X server hands a
// person's keys to the program whatever it is doing, and keeps how long each waited.
class DownKeys : private juce::Thread
{
public:
    explicit DownKeys (juce::ListBox& listToMove) : juce::Thread ("Down keys"), list (&listToMove) { startThread(); }
    ~DownKeys() override { stopThread (5000); }

    std::vector<double> waits()
    {
        const std::lock_guard<std::mutex> lock (waited->mutex);
        return waited->times;
    }

private:
    struct Waits
    {
        std::mutex mutex;
        std::vector<double> times;
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            wait (20);
            const auto posted = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::callAsync ([safe = list, into = waited, posted]
                                             {
                                                 if (safe != nullptr)
                                                     safe->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                                                 const std::lock_guard<std::mutex> lock (into->mutex);
                                                 into->times.push_back (juce::Time::getMillisecondCounterHiRes() - posted);
                                             });
        }
    }

    juce::Component::SafePointer<juce::ListBox> list;
    const std::shared_ptr<Waits> waited = std::make_shared<Waits>();
};
}

static void BM_ImportChooserListsAFolder (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Platform::announceWindowManagerProtocols();
    const auto files = (int) state.range (0);
    const GrooveFolder grooves (files);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    grooves.folder.setAsCurrentWorkingDirectory();

    juce::Component owner;
    owner.setBounds (0, 0, 900, 600);
    owner.addToDesktop (0);
    owner.setVisible (true);

    std::vector<double> waits;
    bool listedWhole = true;

    for (auto _ : state)
    {
        MidiImportChooser chooser;
        chooser.launch (owner, nullptr);

        auto* browser = findOnDesktop<juce::FileBrowserComponent>();
        auto* list = browser != nullptr ? dynamic_cast<juce::ListBox*> (browser->getDisplayComponent()) : nullptr;
        if (list == nullptr)
        {
            state.SkipWithError ("the chooser shows no list");
            break;
        }

        auto& listing = browser->getDisplayComponent()->directoryContentsList;
        const auto shownWhole = [&]
        {
            return ! listing.isStillLoading() && listing.getDirectory() == grooves.folder
                   && list->getModel()->getNumRows() == files;
        };

        {
            DownKeys keys (*list);
            while (! shownWhole())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const auto these = keys.waits();
            waits.insert (waits.end(), these.begin(), these.end());
        }

        for (int i = 1; i < files && listedWhole; ++i)
            listedWhole = listing.getFile (i - 1).getFileName().compareNatural (listing.getFile (i).getFileName()) < 0;
    }

    if (! listedWhole)
        state.SkipWithError ("the folder was not listed in order");

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    workingFolder.setAsCurrentWorkingDirectory();

    std::sort (waits.begin(), waits.end());
    state.counters["downKeys"] = (double) waits.size();
    state.counters["medianDownMs"] = waits.empty() ? 0.0 : waits[waits.size() / 2];
    state.counters["worstDownMs"] = waits.empty() ? 0.0 : waits.back();
}
BENCHMARK (BM_ImportChooserListsAFolder)->Arg (5000)->Arg (20000)->Unit (benchmark::kMillisecond)
    ->UseRealTime()->MeasureProcessCPUTime();
