/*
 * Helpers that drive one modifier the way the chain would. processOne presets the outputs to the
 * input velocity and duration, an offset of 0 and not muted, then calls processNote once.
 * processStep builds that input from a step number. makeStepInfo fills the per-step note sets that
 * some modifiers read. toSingleLine flattens XML so it can be compared as one string.
 */
#pragma once

#include "modifiers/Modulator.h"

#include <initializer_list>

// One note through one modifier, as the chain would call it.
struct NoteResult
{
    double offset = 0.0;
    float velocity = 0.0f;
    int duration = 0;
    bool muted = false;
};

struct NoteInput
{
    int step = 0;
    int note = 60;
    float velocity = 0.8f;
    int duration = 480;
    int stepsPerBeat = 4;
    int stepCount = 64;
};

inline NoteResult processOne (GenericModulator& modulator, const NoteInput& in, ModulatorMetaInfo* meta = nullptr)
{
    NoteResult out;
    out.velocity = in.velocity;
    out.duration = in.duration;
    // The position passed is the bare step with no earlier offsets added, as the first modifier in
    // a chain would see it.
    modulator.processNote ((double) in.step, in.step, in.stepsPerBeat, in.stepCount, in.note, in.velocity,
                           in.duration, &out.offset, &out.velocity, &out.duration, &out.muted, meta);
    return out;
}

inline NoteResult processStep (GenericModulator& modulator, int step, float velocity = 0.8f, int stepsPerBeat = 4)
{
    NoteInput in;
    in.step = step;
    in.velocity = velocity;
    in.stepsPerBeat = stepsPerBeat;
    return processOne (modulator, in);
}

inline ModulatorMetaInfo makeStepInfo (std::initializer_list<int> unmuted, std::initializer_list<int> mutedByUser = {})
{
    ModulatorMetaInfo info;

    for (int n : unmuted)
    {
        // An unmuted note is also put in the step's note set. mutedByUser notes go only into the
        // set, so they count as present on the step but muted.
        info.unmutedNotes.insert (n);
        info.stepNoteSet.insert (n);
    }

    for (int n : mutedByUser)
        info.stepNoteSet.insert (n);

    return info;
}

inline juce::String toSingleLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
