// Two documents in one process, as two plug-in instances are, each with a model lock of its own.
// While one plays block after block on its own thread, what the other lets go of (a song, tracks,
// song instances) must be freed without a lock the playing one's blocks take, or they wait. The
// thread that makes the change is held at each free of a large block until the playing document
// has run a block (or 30 s have passed): a free made while such a lock is held shows as a block
// that never came.

#include "support/AllocationCounter.h"

#include "core/TrevantDocument.h"
#include "core/model/PatternListActions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
constexpr int playingBlockSize = 256;

// Each large name or uuid is a block of the heap of its own, larger than any block freed around
// it: the frees that are held are of what the change lets go.
constexpr int largeTextLength = 96 * 1024;
constexpr size_t largeBlockBytes = 64 * 1024;

juce::String largeText (int n)
{
    return juce::String::repeatedString ("n", largeTextLength) + juce::String (n);
}

// The other instance: its own song (the new song's pattern) played on the host's thread.
class PlayingDocument
{
public:
    PlayingDocument()
    {
        document.prepareToPlay (48000.0, playingBlockSize);
        document.bpm.store (120.0);
        document.playing.store (followingHost);
        thread = std::thread ([this] { run(); });
    }

    ~PlayingDocument()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (0, playingBlockSize);
        juce::MidiBuffer midi;

        while (running)
        {
            midi.clear();
            document.processHostBlock (audio, midi);
            document.advancePosition (playingBlockSize / 48000.0 * 2.0);
            ScopedFreeHold::neighbourPassed();
        }
    }

    TrevantDocument document { true };
    std::atomic<bool> running { true };
    std::thread thread;
};

// Tracks of large names appended to the current pattern, the first of them selected alone.
void addLargeTracks (TrevantDocument& document, int count)
{
    auto pattern = document.getCurrentPattern();

    for (int i = 0; i < count; ++i)
        pattern->addNewTrack (largeText (i));

    for (auto& track : pattern->getTracks())
        track->setSelected (track == pattern->getTracks()[1]);
}

// The song plays the current pattern twice, the instances with large uuids.
std::unique_ptr<juce::XmlElement> songOfLargeInstances (const TrevantDocument& document)
{
    auto song = std::make_unique<juce::XmlElement> ("Song");
    for (int i = 0; i < 2; ++i)
    {
        auto* instance = song->createNewChildElement ("PatternInstance");
        instance->setAttribute ("patternUuid", document.getCurrentPattern()->getUuid());
        instance->setAttribute ("instanceUuid", largeText (i));
    }
    return song;
}

struct LettingGo
{
    const char* name;
    std::function<void (TrevantDocument&)> prepare, change;
};
}

TEST (NeighbourDocuments, WhatOneLetsGoIsFreedWhileTheOtherKeepsPlaying)
{
    const PlayingDocument playing;
    std::unique_ptr<juce::XmlElement> earlierTrack;
    std::unique_ptr<NonRecoverableSongChangeAction> songChange;

    const LettingGo cases[] = {
        { "a new song in place of one of large tracks",
          [] (TrevantDocument& d) { addLargeTracks (d, 4); },
          [] (TrevantDocument& d) { d.resetToNewSong(); } },
        { "a track removed (a track's addition undone)",
          [] (TrevantDocument& d) { addLargeTracks (d, 1); },
          [] (TrevantDocument& d) { auto p = d.getCurrentPattern(); p->removeTrack (p->getTracks()[1]->getUuid()); } },
        { "the selected track removed",
          [] (TrevantDocument& d) { addLargeTracks (d, 2); },
          [] (TrevantDocument& d) { d.getCurrentPattern()->removeSelectedTracks ({}); } },
        { "a track replaced by its earlier state (an edit undone)",
          [&earlierTrack] (TrevantDocument& d)
          {
              addLargeTracks (d, 1);
              earlierTrack = d.getCurrentPattern()->getTracks()[1]->createXml (false);
              earlierTrack->setAttribute ("name", "T");
          },
          [&earlierTrack] (TrevantDocument& d)
          { d.getCurrentPattern()->replaceTrackFromXml (earlierTrack->getStringAttribute ("uuid"), *earlierTrack); } },
        { "a song of large instances replaced by its earlier state (an edit undone)",
          [&songChange] (TrevantDocument& d)
          {
              songChange = std::make_unique<NonRecoverableSongChangeAction> (&d);
              d.getSong().restoreFromXml (d, *songOfLargeInstances (d));
          },
          [&songChange] (TrevantDocument&) { songChange->undo(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrevantDocument other (true);
        c.prepare (other);

        {
            const ScopedFreeHold hold (largeBlockBytes, std::chrono::seconds (30));
            c.change (other);

            if (ScopedFreeHold::isAvailable())
            {
                EXPECT_GE (hold.held(), 1) << "nothing large was freed";
                EXPECT_EQ (hold.missed(), 0) << "the playing document's blocks waited while the other freed";
            }
        }

        earlierTrack.reset();
        songChange.reset();
    }
}
