#pragma once

#include "core/TrevantDocument.h"

// Songs of a chosen size for the benchmarks: every step of every track holds a note, every
// third step a second one; each pattern is played once in the song.
namespace LargeSong
{
inline void build (TrevantDocument& document, int numPatterns, int tracksPerPattern, int beatsPerPattern)
{
    while ((int) document.getPatterns().size() < numPatterns)
        document.addNewPattern();

    for (auto& pattern : document.getPatterns())
    {
        pattern->setNumBeats (beatsPerPattern);

        while ((int) pattern->getTracks().size() < tracksPerPattern)
            pattern->addNewTrack ({});

        int t = 0;
        for (auto& track : pattern->getTracks())
        {
            NoteData data;
            data.durationTick = 120;

            for (int step = 0; step < track->getNumSteps(); ++step)
            {
                data.velocity = 0.4f + 0.01f * (float) (step % 50);
                track->setNoteWithoutUpdate (step, 36 + (t + step) % 48, data);
                if (step % 3 == 0)
                    track->setNoteWithoutUpdate (step, 60 + t, data);
            }

            track->updateSchedule (true);
            ++t;
        }
    }

    auto& song = document.getSong();
    for (auto& pattern : document.getPatterns())
        song.insertInstance (song.getNumInstances(), pattern);
}
}
