#pragma once

#include "chords/ArpegioPattern.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiOutput.h"
#include "support/NoteBalance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A new song whose first track is selected, empty, and sends to a fake output; the play head at
// beat 0 with no seek waiting.
struct SelectedTrack
{
    SelectedTrack()
    {
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        track->setMidiOutput ("out", &output);
        pattern->selectTrack (track.get(), false, false);
        track->clearSteps (0, -1);
        track->updateSchedule (true);
        document.resetRequested.store (false);
    }

    // What the output heard so far.
    NoteBalance heard() const
    {
        NoteBalance balance;
        for (auto& block : output.blocks)
            balance.add (block.buffer);
        return balance;
    }

    // The first track as the model holds it now (an undo puts a rebuilt track in place).
    Track& currentTrack() { return *document.getCurrentPattern()->getTracks().front(); }

    std::vector<int> notesAt (int step)
    {
        std::vector<int> notes;
        for (int note : currentTrack().getStepNotes (step))
            notes.push_back (note);
        return notes;
    }

    int undoSteps() { return document.getActionManager().getNumActions(); }

    TrevantDocument document;
    FakeMidiOutput output;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
};

// Where a point of a child lies in the component a test window shows (its centre by default).
inline juce::Point<float> pointIn (juce::Component& shown, juce::Component& child, juce::Point<int> at = { -1, -1 })
{
    if (at.x < 0)
        at = child.getLocalBounds().getCentre();
    return shown.getLocalPoint (&child, at).toFloat();
}

// The rows that sound in one slot of an arpeggio pattern, from the lowest.
inline std::vector<int> rowsOn (const ArpegioPattern& p, int slot)
{
    std::vector<int> rows;

    for (int r = 0; r < ArpegioPattern::numRows; ++r)
        if (p.cells[(size_t) slot][(size_t) r] != 0)
            rows.push_back (r);

    return rows;
}
