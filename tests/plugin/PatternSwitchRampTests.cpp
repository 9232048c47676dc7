// A pattern switched in while the host plays through a slowing ramp that it reports by its
// section, as Ardour does: the blocks run at a tempo the host does not keep, and the pattern that
// plays is switched between two of them. The new pattern plays every note from the switch on.

#include "HostSongs.h"
#include "ProcessorHarness.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

#include <map>

TEST (PatternSwitchInARamp, TheNewPatternPlaysEveryNoteFromTheSwitchOn)
{
    using HostSongs::SongTrack;

    // The pattern playing first strikes key 40; the one switched in a kick (36) on every beat and
    // a hat (42) on every eighth.
    SongTrack first { 16, 1, {} }, kicks { 16, 1, {} };
    for (int beat = 0; beat < 16; ++beat)
    {
        first.notes.push_back ({ beat, 40, 240 });
        kicks.notes.push_back ({ beat, 36, 240 });
    }
    const auto song = HostSongs::makeSong ({ { 16, { first } }, { 16, { kicks, HostSongs::everyStep (32, 2, 42, 60) } } },
                                          false);

    constexpr int block = 2048;
    int failedSwitches = 0;

    for (const double tick : { 0.0, 1.0 / 1920.0 })
    {
        // Switched in the block before a note, which the new pattern's first block then holds.
        for (double note = 5.0; note < 12.0; note += 0.5)
        {
            SCOPED_TRACE ("switched before beat " + std::to_string (note) + (tick > 0.0 ? ", positions in ticks" : ""));

            ProcessorHarness run;
            const auto chunk = makeChunk ({}, false, song.xml);
            run.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            auto& document = run.document();
            ASSERT_EQ (document.getPatterns().size(), 2u);
            document.setCurrentPattern (document.getPatterns()[0]);

            run.host.tempoMap = { { 0.0, 150.0 }, { 4.0, 150.0 }, { 12.0, 90.0, true } };
            run.host.rampReport = FakePlayHead::RampReport::sectionStart;
            run.host.ppqResolution = tick;
            run.host.startAt (0.0);
            run.host.playing = true;

            while (*run.host.ppq + block / ProcessorHarness::rate * run.host.tempoAt (*run.host.ppq) / 60.0 < note)
                run.block (block);

            const double from = *run.host.ppq;
            const auto switchedAt = run.clock;
            document.setCurrentPattern (document.getPatterns()[1]);

            // Where the host's map puts each beat: between where the host stood at the blocks' ends.
            std::vector<std::pair<juce::int64, double>> standings { { run.clock, *run.host.ppq } };
            std::vector<TimedEvent> heard;
            while (*run.host.ppq < from + 2.0)
            {
                const double b0 = *run.host.ppq;
                const double bpm0 = document.hostBpm.load();
                for (auto& e : run.block (block))
                {
                    if (note == 10.0) std::cerr << "DBG block at " << b0 << " bpm " << bpm0 << " -> " << document.hostBpm.load() << " pos " << document.getPosition() << " cur " << document.getCurrentPattern()->getName() << " ev " << e << "\n";
                    if ((e.bytes[0] & 0xf0) == 0x90)
                        heard.push_back (e);
                }
                if (note == 10.0) std::cerr << "DBG end block " << b0 << " hostBpm " << document.hostBpm.load() << " lrp " << document.getPatterns()[1]->lastRenderedPosition << "\n";
                standings.push_back ({ run.clock, *run.host.ppq });
            }

            const auto sampleOf = [&] (double beat)
            {
                for (size_t i = 1; i < standings.size(); ++i)
                    if (beat <= standings[i].second)
                    {
                        const auto& [s0, b0] = standings[i - 1];
                        const auto& [s1, b1] = standings[i];
                        return (double) s0 + (double) (s1 - s0) * (beat - b0) / (b1 - b0);
                    }
                return HUGE_VAL;
            };

            // Every kick and hat of the first beat and a half from the switch on comes once, within a
            // block of its place; nothing else of theirs comes before.
            juce::StringArray problems;
            const auto check = [&] (int key, double every)
            {
                std::vector<double> due;
                for (double beat = std::ceil (from / every) * every; beat < from + 1.5; beat += every)
                    due.push_back (sampleOf (beat));

                std::vector<juce::int64> struck;
                for (auto& e : heard)
                    if (e.bytes[1] == key && (double) e.time < due.back() + block)
                        struck.push_back (e.time);

                if (struck.size() != due.size())
                    problems.add ("key " + juce::String (key) + " struck " + juce::String ((int) struck.size()) + " times, "
                                  + juce::String ((int) due.size()) + " due");

                for (size_t i = 0; i < juce::jmin (struck.size(), due.size()); ++i)
                    if (std::abs ((double) struck[i] - due[i]) > block)
                        problems.add ("key " + juce::String (key) + " struck at " + juce::String (struck[i]) + ", due at "
                                      + juce::String (due[i], 0));
            };
            check (36, 1.0);
            check (42, 0.5);

            for (auto& e : heard)
                if (e.bytes[1] == 40)
                    problems.add ("the first pattern's key struck at " + juce::String (e.time));

            EXPECT_TRUE (problems.isEmpty()) << "switched at sample " << switchedAt << ", beat " << from << ": "
                                             << problems.joinIntoString ("; ");
            failedSwitches += problems.isEmpty() ? 0 : 1;
        }
    }

    EXPECT_EQ (failedSwitches, 0);
}
