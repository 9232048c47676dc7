#pragma once

#include "core/model/Track.h"
#include "modifiers/editors/controls/ModifierGesture.h"

// A knob turned on a track's first modifier, its gesture still open (a drag not yet released).
struct OpenKnobTurn
{
    explicit OpenKnobTurn (Track& track)
    {
        auto& modulator = *track.getModulators().getFirst();
        const auto low = modulator.getIntensityMin(), high = modulator.getIntensityMax();
        const auto start = modulator.getIntensity();
        gesture.begin (modulator);
        modulator.setIntensity (start > (low + high) / 2 ? low : high);
        modulator.notifyValueChanging();
        turned = modulator.getIntensity();
    }

    static double intensityOf (const Track& track) { return track.getModulators().getFirst()->getIntensity(); }

    ModifierGesture gesture;
    double turned = 0.0;
};
