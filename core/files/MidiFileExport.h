#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TrevantDocument;

// The notes the user hears, as a Standard MIDI File to drag out of the window: the current
// pattern in pattern mode, the whole song in song mode, taken from the tracks' schedules so
// that the modifiers' timing, lengths and velocities are in it.
namespace MidiFileExport
{
    inline constexpr int ticksPerQuarterNote = 960;
    inline constexpr const char* fileName = "file.mid";
    // Inside the program's per-user folder, readable by its owner only.
    inline constexpr const char* folderName = "midiexport";

    // Every event to write, in ticks, in time order; equal times keep the order they were
    // added in: the name event, then the tracks in export order, each in schedule order with a
    // note's note-on before its note-off. When a modifier moved a note before the start,
    // everything moves later by whole beats until the earliest event is at 0 or later.
    // Pattern mode: the selected, audible tracks of the current pattern. Song mode: every
    // audible track of every instance, offset by the instance's start.
    juce::MidiMessageSequence collectEvents (TrevantDocument& document);

    // The file's bytes: format 0, one track holding the events, 960 ticks per quarter note,
    // times rounded to the nearest tick, running status, end-of-track last.
    juce::MemoryBlock createFileData (const juce::MidiMessageSequence& events);

    // The private export folder, created when missing; an empty File when it cannot be made
    // (something else in its place, another owner).
    juce::File getExportFolder();

    // Writes the bytes as a new file, then puts it in place of the target in one step, so
    // the target is always either the previous file or the whole new one. False when any
    // part failed; the previous file then stays.
    bool writeFileData (const juce::MemoryBlock& data, const juce::File& target);

    // collectEvents, createFileData and writeFileData into "file.mid" of the export folder:
    // that file, or an empty File when it could not be written.
    juce::File exportToFile (TrevantDocument& document);
}
