// A pattern switched in while the host slows down where the blocks do not follow it at once: a
// ramp the host reports by its section, as Ardour does, and a fall of the tempo inside the block
// before the switch. The pattern playing before the switch played ahead of the host; the new one
// plays every note from the switch on.

#include "HostSongs.h"
#include "ProcessorHarness.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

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

    struct Case
    {
        const char* name;
        bool fallInBlockBefore;   // else a ramp
        double tick;
    };
    const Case cases[] = {
        { "a ramp 150 -> 90 bpm over beats 4 to 12, reported by its section", false, 0.0 },
        { "the same, positions in ticks", false, 1.0 / 1920.0 },
        { "150 -> 60 bpm in the block before the switch", true, 0.0 },
        { "the same, positions in ticks", true, 1.0 / 1920.0 },
    };

    for (auto& c : cases)
    {
        // Switched in the block before a note, which the new pattern's first block then holds.
        for (double note = 5.0; note < 12.0; note += 0.5)
        {
            SCOPED_TRACE (juce::String (c.name) + ", switched before beat " + juce::String (note));

            ProcessorHarness run;
            const auto chunk = makeChunk ({}, false, song.xml);
            run.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            auto& document = run.document();
            ASSERT_EQ (document.getPatterns().size(), 2u);
            document.setCurrentPattern (document.getPatterns()[0]);

            // A fall a twentieth of a beat before the note: the block it falls in reckoned to end
            // past the note, and the next one, where the switch is, starts short of it.
            const double fallAt = note - 0.05;

            if (c.fallInBlockBefore)
                run.host.tempoMap = { { 0.0, 150.0 }, { fallAt, 60.0 } };
            else
                run.host.tempoMap = { { 0.0, 150.0 }, { 4.0, 150.0 }, { 12.0, 90.0, true } };

            run.host.rampReport = FakePlayHead::RampReport::sectionStart;
            run.host.ppqResolution = c.tick;
            run.host.startAt (0.0);
            run.host.playing = true;

            const auto nextBlockPasses = [&] (double beat)
            { return *run.host.ppq + block / ProcessorHarness::rate * run.host.tempoAt (*run.host.ppq) / 60.0 >= beat; };

            while (! nextBlockPasses (c.fallInBlockBefore ? fallAt : note))
                run.block (block);

            if (c.fallInBlockBefore)
                run.block (block);

            const double from = *run.host.ppq;
            const auto switchedAt = run.clock;
            document.setCurrentPattern (document.getPatterns()[1]);

            // Where the host's map puts each beat: between where the host stood at the blocks' ends.
            std::vector<std::pair<juce::int64, double>> standings { { run.clock, from } };
            std::vector<TimedEvent> heard;

            while (*run.host.ppq < from + 2.0)
            {
                for (auto& e : run.block (block))
                    if ((e.bytes[0] & 0xf0) == 0x90)
                        heard.push_back (e);

                standings.push_back ({ run.clock, *run.host.ppq });
            }

            const auto sampleOf = [&] (double beat)
            {
                for (size_t i = 1; i < standings.size(); ++i)
                {
                    const auto& [s0, b0] = standings[i - 1];
                    const auto& [s1, b1] = standings[i];

                    if (beat <= b1)
                        return (double) s0 + (double) (s1 - s0) * (beat - b0) / (b1 - b0);
                }
                return HUGE_VAL;
            };

            // Every kick and hat of the first beat and a half from the switch on comes once, within
            // a block of its place; the first pattern's key no more.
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
                    problems.add ("key " + juce::String (key) + " struck " + juce::String ((int) struck.size())
                                  + " times, " + juce::String ((int) due.size()) + " due");

                for (size_t i = 0; i < juce::jmin (struck.size(), due.size()); ++i)
                    if (std::abs ((double) struck[i] - due[i]) > block)
                        problems.add ("key " + juce::String (key) + " struck at " + juce::String (struck[i])
                                      + ", due at " + juce::String (due[i], 0));
            };
            check (36, 1.0);
            check (42, 0.5);

            for (auto& e : heard)
                if (e.bytes[1] == 40)
                    problems.add ("the first pattern's key struck at " + juce::String (e.time));

            EXPECT_TRUE (problems.isEmpty()) << "switched at sample " << switchedAt << ", beat " << from << ": "
                                             << problems.joinIntoString ("; ");
        }
    }
}
