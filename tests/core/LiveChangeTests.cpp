/*
 * Plays a looping song block by block on the document's own clock while a second thread keeps
 * making and undoing one live change, then stops playback and checks each output that received
 * MIDI. LiveSong builds the song and counts every block's messages per output. Each LiveChange
 * pairs a change with the pattern-mode flag it runs under. The test thread waits for the first
 * change and then runs blocks until both sides have had enough rounds. It joins the thread before
 * stopping, so no change lands after the stop.
 */
#include "support/FakeMidiOutput.h"
#include "support/NoteBalance.h"

#include "core/TrevantDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

// What a person changes while a song plays reaches the engine from another thread, at any
// moment of a block: whatever it is, no note may be left sounding once playing stops.

namespace
{
constexpr double liveRate = 48000.0;
// 256 samples at 48000 Hz is about 5.3 ms of audio per block.
constexpr int liveBlockSize = 256;

// Two 2-beat patterns of three tracks each, every step of every track holding a note half a
// step long on a channel of its own, played by a looping song of both (or by the current
// pattern), standalone, to two outputs.
struct LiveSong
{
    LiveSong()
    {
        document.resetToNewSong();
        document.addNewPattern();

        int channel = 1;
        for (auto& pattern : document.getPatterns())
        {
            pattern->setNumBeats (2);
            while (pattern->getTracks().size() < 3)
                pattern->addNewTrack ("T");

            for (auto& track : pattern->getTracks())
            {
                track->clearSteps (0, -1);
                for (int step = 0; step < track->getNumSteps(); ++step)
                {
                    NoteData data;
                    data.velocity = 0.5f;
                    // Half a step: with a subdivision of 4 this is ticksPerBeat / 8.
                    data.durationTick = Track::ticksPerBeat / (2 * track->getSubdiv());
                    // Notes cycle through 40 to 47, so neighbouring steps never share a note.
                    track->setNoteWithoutUpdate (step, 40 + step % 8, data);
                }
                track->setMidiOutput ("a", &outputA);
                // Each track gets its own channel, counting up from 1 across both patterns.
                track->setMidiOutChannel (channel++);
                // The notes were set without updating, so the schedule is rebuilt once here.
                track->updateSchedule (true);
            }
        }

        auto& song = document.getSong();
        for (auto& pattern : document.getPatterns())
            song.insertInstance (song.getNumInstances(), pattern);
        song.setLoop (true);

        document.setCurrentPattern (document.getPatterns().front());
        document.prepareToPlay (liveRate, liveBlockSize);
        // At 240 bpm a 2-beat pattern lasts 0.5 s, about 94 blocks.
        document.bpm.store (240.0);
    }

    // One block on the document's own clock, what it sent counted per output.
    void runBlock()
    {
        juce::AudioBuffer<float> audio (0, liveBlockSize);
        pairs.clear();
        document.processBlock (audio, {}, pairs);

        for (auto& [output, buffer] : pairs)
            balances[output].add (buffer);

        // Converts the block's seconds into beats: 256 / 48000 × 240 / 60 ≈ 0.0213 beats per
        // block.
        document.advancePosition (liveBlockSize / liveRate * (PlayHead::sanitiseBpm (document.bpm.load()) / 60.0));
    }

    FakeMidiOutput outputA { "a" }, outputB { "b" };
    TrevantDocument document { false };
    MidiOutputPairs pairs;
    std::map<MidiOutputPort*, NoteBalance> balances;
};

struct LiveChange
{
    const char* name;
    bool patternMode;
    // Makes the change, or takes it back (even rounds).
    std::function<void (LiveSong&, int round)> change;
};
}

TEST (LiveChanges, NoChangeWhileBlocksRunLeavesANoteSounding)
{
    const auto track = [] (LiveSong& s, size_t pattern, size_t index) { return s.document.getPatterns()[pattern]->getTracks()[index]; };

    const LiveChange changes[] = {
        { "mute", false, [&] (LiveSong& s, int round) { track (s, 0, 1)->setMute (round % 2); } },
        { "solo", false, [&] (LiveSong& s, int round)
          {
              track (s, 1, 2)->setSolo (round % 2);
              s.document.getPatterns()[1]->updateSoloState();
          } },
        { "output", false, [&] (LiveSong& s, int round)
          { track (s, 0, 0)->setMidiOutput (round % 2 ? "b" : "a", round % 2 ? &s.outputB : &s.outputA); } },
        { "channel", false, [&] (LiveSong& s, int round) { track (s, 1, 0)->setMidiOutChannel (round % 2 ? 16 : 4); } },
        { "track removed", false, [&] (LiveSong& s, int round)
          {
              auto& pattern = *s.document.getPatterns()[0];
              // Odd rounds drop pattern 0's last track and even rounds append a copy of its first,
              // so the track count keeps flipping.
              if (round % 2 == 1)
                  pattern.removeTrack (pattern.getTracks().back()->getUuid());
              else
                  pattern.insertTrackFromXml (*track (s, 0, 0)->createXml (false), "end");
          } },
        { "instance removed", false, [&] (LiveSong& s, int round)
          {
              auto& song = s.document.getSong();
              if (round % 2 == 1)
              {
                  song.selectInstance (song.getInstances().front().instanceUuid);
                  song.removeSelectedInstances();
              }
              else
              {
                  // Even rounds alternate which pattern is put in front: multiples of 4 insert
                  // pattern 0, the others pattern 1.
                  song.insertInstance (0, s.document.getPatterns()[round % 4 == 0 ? 0 : 1]);
              }
          } },
        { "pattern removed", true, [&] (LiveSong& s, int round)
          {
              // Only odd rounds act: pattern 0 is removed and a copy is appended, so the two
              // patterns swap places each time.
              if (round % 2 == 1)
              {
                  auto xml = s.document.getPatterns()[0]->createXml();
                  const auto uuid = s.document.getPatterns()[0]->getUuid();
                  s.document.removePattern (uuid, true);
                  s.document.insertPatternFromXml ("end", *xml);
              }
          } },
        { "tempo", false, [&] (LiveSong& s, int round) { s.document.bpm.store (round % 2 ? 97.0 : 300.0); } },
        { "loop", false, [&] (LiveSong& s, int round) { s.document.getSong().setLoop (round % 2 == 0); } },
        { "pattern switched", true, [&] (LiveSong& s, int round)
          { s.document.setCurrentPattern (s.document.getPatterns()[(size_t) round % 2]); } },
    };

    for (auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        LiveSong song;
        song.document.patternMode.store (c.patternMode);
        // Playback must already be running before the changes start.
        song.document.playing.store (runningOnOwnClock);

        std::atomic<bool> blocksRun { false };
        std::atomic<int> rounds { 0 };
        std::thread person ([&]
        {
            while (! blocksRun.load())
            {
                // Rounds are read from the shared counter, so each change and its undo alternate.
                c.change (song, rounds.load());
                rounds.fetch_add (1);
                std::this_thread::yield();
            }
        });

        // Blocks run while the changes come, from the first change on, until both have had
        // their share.
        while (rounds.load() == 0)
            std::this_thread::yield();

        // At least 2000 blocks run, and more until 300 changes have been made, with a cap of
        // 100000 blocks if the other thread starves.
        for (int i = 0; i < 100000 && (i < 2000 || rounds.load() < 300); ++i)
            song.runBlock();

        blocksRun.store (true);
        person.join();

        // The stop is set only after the join, so no change can follow it.
        song.document.playing.store (stopped);
        // The blocks after the stop give the engine room to send its pending note-offs.
        for (int i = 0; i < 3; ++i)
            song.runBlock();

        for (auto& [output, balance] : song.balances)
        {
            // This makes sure each counted output really played notes, so the silence check means
            // something.
            EXPECT_GT (balance.noteOns, 0);
            EXPECT_TRUE (balance.isSilent()) << output->getName() << ": " << balance.describe();
        }
    }
}
