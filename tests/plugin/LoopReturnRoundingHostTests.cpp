#include "FakeHost.h"
#include "HostSongs.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

#include <cmath>

// A host that counts its position in ticks reports each block's start up to a tick from where it
// is. Where it then goes back round its loop, or locates, the block before may have been reckoned
// to reach a note it never reached: that note must not sound a few samples before the host moves,
// and the note where the host lands sounds once, whole.

namespace
{
using HostSongs::makeSong;

// A host whose positions are rounded to its ticks, up or to the nearest, and that may keep its
// loop to itself (a plug-in then sees the return as a locate).
class TickHost : public FakePlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        auto info = FakePlayHead::getPosition();

        if (info.hasValue() && ppq.has_value())
        {
            const double ticks = *ppq / tick;
            info->setPpqPosition ((roundsUp ? std::ceil (ticks - 1.0e-9) : std::round (ticks)) * tick);

            if (! tellsLoop)
            {
                info->setLoopPoints ({});
                info->setIsLooping (false);
            }
        }

        return info;
    }

    double tick = 1.0 / 1920.0;
    bool roundsUp = false;
    bool tellsLoop = true;
};

struct Case
{
    double bpm;
    int block;
    double tick;
    bool roundsUp;
    bool tellsLoop;
};

juce::String describe (const Case& c)
{
    return juce::String (c.bpm) + " bpm, blocks of " + juce::String (c.block) + ", ticks of 1/"
           + juce::String (1.0 / c.tick, 0) + (c.roundsUp ? " rounded up" : " rounded to the nearest")
           + (c.tellsLoop ? ", loop reported" : ", loop not reported");
}

// Plays passes rounds of a loop over beats 0..4 and stops where the host goes back the last time.
// The strikes of key 36 against the beats the exact host reaches: the same number, each within
// its ticks of its beat.
juce::StringArray playLoop (juce::AudioPluginInstance& plugin, const juce::String& songXml, const Case& c, int passes)
{
    const double rate = PluginHost::rate;
    TickHost host;
    host.tick = c.tick;
    host.roundsUp = c.roundsUp;
    host.tellsLoop = c.tellsLoop;
    host.bpm = c.bpm;
    host.ppq = 0.0;
    host.loop = std::make_pair (0.0, 4.0);
    host.looping = true;
    const juce::int64 startTime = 10000000;
    host.timeInSamples = startTime;

    plugin.setPlayHead (&host);
    plugin.releaseResources();
    plugin.prepareToPlay (rate, c.block);
    setComponentState (plugin, makeChunk ({}, false, songXml));

    std::vector<TimedEvent> events;
    std::vector<juce::int64> beats;
    juce::int64 clock = 0;

    for (int i = 0; i < 3; ++i)
        playHostBlock (plugin, c.block, clock, events);

    events.clear();
    host.playing = true;

    for (int pass = 0; pass < passes;)
    {
        const int n = host.samplesBeforeLoopEnd (c.block, rate);
        const double from = *host.ppq;
        playHostBlock (plugin, n, clock, events);
        host.advance (n, rate);

        // The exact host's beats within the block, where its samples reach them.
        for (double beat = std::ceil (from - 1.0e-9); beat < juce::jmin (*host.ppq, host.loop->second) - 1.0e-9; beat += 1.0)
            beats.push_back (clock + (juce::int64) std::ceil ((beat - from) * rate * 60.0 / c.bpm - 1.0e-6));

        clock += n;

        if (*host.ppq >= host.loop->second - 1.0e-9)
        {
            host.startAt (host.loop->first);
            host.bpm = c.bpm;
            host.timeInSamples = startTime - 1;
            ++pass;
        }
    }

    host.playing = false;
    for (int i = 0; i < 3; ++i)
        playHostBlock (plugin, c.block, clock, events);

    plugin.setPlayHead (nullptr);

    juce::StringArray problems;
    const auto notes = pairNoteEvents (events, problems);
    std::vector<juce::int64> strikes;

    for (auto& n : notes)
        if (n.note == 36)
            strikes.push_back (n.on);

    std::sort (strikes.begin(), strikes.end());

    // Up to a tick from its beat either way, and a sample of rounding.
    const double window = c.tick * rate * 60.0 / c.bpm + 1.0;

    if (strikes.size() != beats.size())
        problems.add ("key 36 struck " + juce::String ((int) strikes.size()) + " times, "
                      + juce::String ((int) beats.size()) + " beats reached");

    for (size_t i = 0; i < strikes.size() && i < beats.size(); ++i)
    {
        if (std::abs ((double) (strikes[i] - beats[i])) > window)
        {
            problems.add ("the strike " + juce::String ((int) i + 1) + " at " + juce::String (strikes[i])
                          + ", its beat at " + juce::String (beats[i]));
            break;
        }
    }

    return problems;
}
}

TEST (LoopReturnRounding, AHostThatRoundsItsPositionsStrikesTheLoopsFirstNoteOnceAtItsStart)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Key 36 on every beat of a four-beat pattern, 900 ticks long.
    const auto song = makeSong ({ { 4, { { 4, 1, { { 0, 36, 900 }, { 1, 36, 900 }, { 2, 36, 900 }, { 3, 36, 900 } } } } } },
                                false);

    for (const bool tellsLoop : { true, false })
    for (const bool roundsUp : { true, false })
    for (const double tick : { 1.0 / 1920.0, 1.0 / 960.0 })
    for (const double bpm : { 120.0, 97.0, 133.0 })
    for (const int block : { 512, 441, 1000 })
    {
        const Case c { bpm, block, tick, roundsUp, tellsLoop };
        const auto problems = playLoop (*plugin, song.xml, c, 3);
        EXPECT_TRUE (problems.isEmpty()) << describe (c) << ": " << problems.joinIntoString ("; ");
    }

    plugin->releaseResources();
}
