#pragma once

#include "core/TrevantDocument.h"

// A song dense with notes: one track of 128 notes split into 7 sub-notes on each of 10 steps a
// beat (a 4-beat pattern), read from a plug-in state as a host hands it over.
namespace DenseSong
{
inline constexpr int steps = 40, stepsPerBeat = 10, subNotes = 7;
inline constexpr double eventsPerBeat = 128.0 * subNotes * stepsPerBeat * 2.0;

inline void load (TrevantDocument& document)
{
    juce::String notes;
    for (int step = 0; step < steps; ++step)
        for (int note = 0; note < 128; ++note)
            notes << "<Note Index=\"" << step << "\" NoteNo=\"" << note << "\" DurationTick=\"96\" Velocity=\"0.7\" SubstepDiv=\""
                  << subNotes << "\"/>";

    const juce::String song = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
                              "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
                              "<Track uuid=\"t1\" size=\"40\" subdiv=\"10\" name=\"T1\"><Notes>" + notes
                              + "</Notes></Track></Pattern></Patterns><Songs><Song/></Songs></Tolvane>";

    juce::MemoryOutputStream chunk;
    chunk.writeString ({});
    chunk.writeBool (false);
    chunk << song;
    juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
    document.readPluginState (in);
}
}
