#pragma once

#include "HostRun.h"

#include <juce_core/juce_core.h>

#include <vector>

// Songs for the host runs, written as song files are: patterns of tracks on channel 1, each note
// with its step, key and length; in song mode a looping song of pattern instances.
namespace HostSongs
{
struct SongNote
{
    int step, note, ticks;
};

struct SongTrack
{
    int steps, perBeat;
    std::vector<SongNote> notes;
};

struct SongPattern
{
    int beats;
    std::vector<SongTrack> tracks;
};

struct ComparedSong
{
    juce::String xml;
    HostRun::Comparison comparison;
    std::vector<double> loops;   // the patterns', tracks' and song's lengths
};

// Patterns of tracks on channel 1; in song mode a looping song holds the patterns in the order
// given (indexes), in pattern mode the first plays.
inline ComparedSong makeSong (const std::vector<SongPattern>& patterns, bool songMode, const std::vector<int>& order = {})
{
    ComparedSong song;
    juce::String patternsXml, instances;
    double shortest = 1.0e9, songBeats = 0.0;

    for (size_t p = 0; p < patterns.size(); ++p)
    {
        const auto id = juce::String ((int) p + 1);
        patternsXml << "<Pattern numBeats=\"" << patterns[p].beats << "\" uuid=\"p" << id << "\" name=\"P" << id
                    << "\" lastSelectedTrack=\"t" << id << "_0\">";

        for (size_t t = 0; t < patterns[p].tracks.size(); ++t)
        {
            const auto& track = patterns[p].tracks[t];
            juce::String notes;

            for (auto& n : track.notes)
            {
                notes << "<Note Index=\"" << n.step << "\" NoteNo=\"" << n.note << "\" DurationTick=\"" << n.ticks
                      << "\" Velocity=\"0.8\" SubstepDiv=\"1\"/>";
                song.comparison.beatsOf[n.note] = n.ticks / 960.0;
            }

            patternsXml << "<Track uuid=\"t" << id << "_" << (int) t << "\" size=\"" << track.steps << "\" subdiv=\""
                        << track.perBeat << "\" name=\"T\" midiOutChannel=\"1\"><Notes>" << notes << "</Notes></Track>";
            shortest = juce::jmin (shortest, songMode ? (double) patterns[p].beats : (double) track.steps / track.perBeat);
            song.loops.push_back ((double) track.steps / track.perBeat);
        }

        patternsXml << "</Pattern>";
        song.loops.push_back ((double) patterns[p].beats);
    }

    for (size_t i = 0; i < order.size(); ++i)
    {
        instances << "<PatternInstance patternUuid=\"p" << (order[(size_t) i] + 1) << "\" instanceUuid=\"i" << (int) i
                  << "\"/>";
        songBeats += patterns[(size_t) order[i]].beats;
    }

    song.comparison.shortestLoop = songMode ? juce::jmin (shortest, songBeats) : shortest;
    if (songMode)
        song.loops.push_back (songBeats);
    song.xml = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"" + juce::String (songMode ? "song" : "pattern")
               + "\"><Memo/><Patterns>" + patternsXml + "</Patterns><Songs><Song loop=\"1\">" + instances
               + "</Song></Songs></Tolvane>";
    return song;
}

inline SongTrack everyStep (int steps, int perBeat, int note, int ticks)
{
    SongTrack track { steps, perBeat, {} };
    for (int step = 0; step < steps; ++step)
        track.notes.push_back ({ step, note, ticks });
    return track;
}

}
