#pragma once

#include <cstdint>

// The editable part of a step cell: what every note-writing operation takes.
struct NoteData
{
    static constexpr int maxSubNotes = 7;

    float velocity = 0.0f;          // 0..1; the MIDI value is velocity x 127 rounded
    int durationTick = 0;           // 960 ticks per beat, whatever the steps per beat
    bool selected = false;
    int substepDiv = 1;             // 1..7 sub-notes
    bool ssDivMethod = false;       // false: sub-notes divide the step; true: the note's own length
    bool muted = false;             // kept in the grid, never scheduled
    float deltaVelRelAdditive[maxSubNotes] = {};    // velocity offset per sub-note
    float probability = 1.0f;       // chance 0..1 that the note plays on a pass
};

// One cell of a track's step grid (step, note number).
struct NoteEvent : NoteData
{
    bool present = false;

    // What the modifier chain made of the note at the last schedule build.
    float modulatedVelocity = 1.0f;
    double timingOffset = 0.0;      // steps
    int modulatedDuration = 120;    // ticks
    bool gated = false;

    NoteData getData() const noexcept { return static_cast<const NoteData&> (*this); }

    // Which note this is, for this run of the program: it stays with the note while it is edited
    // or moved, and so does it through an undo step's snapshot; a new note, a copy and a note read
    // from a file get a new one. Never written to files. 0 for a cell that never held a note.
    uint32_t getIdentity() const noexcept { return identity; }

private:
    friend class Track;

    // Where the note's schedule entries are: valid only while entryGeneration is the track's
    // current schedule generation, so a replaced schedule leaves no cell pointing into it.
    uint32_t entryGeneration = 0;
    int32_t firstEntry = -1;
    int8_t entryCount = 0;
    // Last, where the cell had room to spare: a note costs no more memory for it.
    uint32_t identity = 0;
};

// One entry of the document's note clipboard.
struct CopiedNote
{
    int step = 0;
    int noteNo = 0;
    NoteData data;
};

// A note taking part in a move or resize gesture: where it comes from, its data at the start
// and which note it is.
struct DraggedNote
{
    int originStep = 0;
    int originNote = 0;
    NoteData data;
    uint32_t identity = 0;
};

// Bits of TrackInfoUpdateListener::trackInfoUpdated.
namespace TrackInfoFlag
{
    enum : int
    {
        settings = 1,       // mute, solo, rec, channel, name, fold, selection
        notes = 2,          // edits, recording
        modifiers = 4,      // the chain or a bypass switch changed; the schedule was rebuilt
        layout = 8          // note range, chords the view should bring into sight
    };
}

// Views told about changes of one track.
class TrackInfoUpdateListener
{
public:
    virtual void trackInfoUpdated (int flags) = 0;
    virtual ~TrackInfoUpdateListener() = default;
};
