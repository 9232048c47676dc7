#pragma once

#include "core/TrevantDocument.h"

// Songs for tests and benchmarks, built through the document's own operations.
namespace SongBuilder
{
// Moves every modifier away from its defaults through its own element (a strum's intensity is
// its timing slope, a cycle's follows its curves) and bypasses every third one.
inline void touchEveryModifier (Track& track)
{
    int i = 0;
    for (auto* modulator : track.getModulators())
    {
        auto state = modulator->createXml();
        const double low = modulator->getIntensityMin(), high = modulator->getIntensityMax();
        state->setAttribute ("intensity", low + (high - low) * (0.25 + 0.05 * (i % 5)));

        if (state->hasAttribute ("seed"))
            state->setAttribute ("seed", 3 + i);

        if (modulator->getTypeName() == "Strum")
        {
            state->setAttribute ("timingslope", 0.25);
            state->setAttribute ("velocityslope", -0.125);
            state->setAttribute ("direction", 1);
        }

        for (auto* curve : state->getChildIterator())
            if (auto* firstStep = curve->getFirstChildElement())
                firstStep->setAttribute ("value", 0.25);

        modulator->restoreFromXml (*state);
        modulator->setBypassed (i % 3 == 2);
        ++i;
    }
    track.updateSchedule (true);
}

// Three patterns of 4, 8 and 2 beats with two or three tracks each, notes of several pitches,
// sub-notes, mutes and probabilities, modifiers away from their defaults, a soloed track, and
// a song of five instances that does not loop. Settings away from the new song's too.
inline void buildRichSong (TrevantDocument& document)
{
    document.resetToNewSong();
    auto first = document.getPatterns().front();
    first->setName ("Intro");
    first->setNumBeats (4);

    document.addNewPattern()->setName ("Verse");
    auto* chorus = document.addNewPattern();
    chorus->setName ("Chorus");
    chorus->setNumBeats (2);

    int seed = 0;
    for (auto& pattern : document.getPatterns())
    {
        pattern->addNewTrack ("Bass");
        if (pattern->getName() == "Verse")
            pattern->addNewTrack ("Lead");

        for (auto& track : pattern->getTracks())
        {
            ++seed;
            for (int step = 0; step < track->getNumSteps(); step += 1 + seed % 3)
            {
                NoteData data;
                data.velocity = 0.3f + 0.05f * (float) (step % 10);
                data.durationTick = 60 + 30 * (step % 4);
                data.substepDiv = 1 + step % 3;
                data.ssDivMethod = step % 2 == 1;
                data.muted = step % 7 == 6;
                data.probability = step % 5 == 4 ? 0.5f : 1.0f;
                data.deltaVelRelAdditive[1] = -0.125f;
                track->setNoteWithoutUpdate (step, 40 + (step * 7 + seed) % 30, data);
            }
            track->setMidiOutChannel (1 + seed % 16);
            touchEveryModifier (*track);
        }
    }

    document.getPatterns()[1]->getTracks().back()->setSolo (1);
    document.getPatterns()[1]->updateSoloState();

    auto& song = document.getSong();
    const auto& patterns = document.getPatterns();
    for (int i : { 0, 1, 1, 2, 0 })
        song.insertInstance (song.getNumInstances(), patterns[(size_t) i]);
    song.selectInstance (std::next (song.getInstances().begin(), 2)->instanceUuid);
    song.setLoop (false);

    document.bpm.store (123.5);
    document.shiftPpq.store (-0.125);
    document.on.store (false);
    document.bypassAllMod.store (true);
    document.patternMode.store (false);
    document.shrinkModCtrl = true;
    document.mainWindowWidth = 1200;
    document.mainWindowHeight = 800;
    document.memo = "Line one\nLine <two> & \"three\"";
    document.setCurrentPattern (patterns[1]);
}

// The song as writeSong writes it.
inline juce::String textOf (TrevantDocument& document)
{
    juce::MemoryOutputStream out;
    document.writeSong (out);
    return out.toString();
}
}
