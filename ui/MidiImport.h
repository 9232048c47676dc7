#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

class TrevantDocument;

namespace juce
{
class Component;
}

// One track to create from a Standard MIDI File.
struct MidiImportSource
{
    juce::String path;
    int trackIndex = 0;         // the track inside the file
    int channelFilter = 0;      // 0: notes of every channel; 1..16: only that channel's
    int fileChannel = 1;        // the channel used under "Use channel in the files"
    juce::String trackName;     // the file track's name event; may be empty
};

// Reading Standard MIDI Files into tracks of the current pattern.
namespace MidiImport
{
    inline constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;
    inline constexpr int maxNewTracks = 64;

    // A note-on with the note-off that ends it, in ticks from the file track's start.
    struct PairedNote
    {
        double onTick = 0.0;
        double offTick = 0.0;
        int channel = 1;        // 1..16
        int note = 0;           // 0..127
        int velocity = 0;       // the note-on's byte, as the file has it
    };

    struct FileTrack
    {
        juce::String name;                  // the first track-name event's text
        std::vector<PairedNote> notes;      // in the order of their note-ons
        juce::Array<int> channels;          // of those notes, ascending
    };

    // A file as read once: its tick rate and its tracks' notes.
    struct FileContent
    {
        juce::File file;
        int ticksPerQuarterNote = 0;
        std::vector<FileTrack> tracks;
    };

    // Pairs every note-on with the next note-off of the same channel and note, or ends it at
    // the next note-on of that channel and note; a note-on nothing ends is left out, and so is
    // every note above 127. One pass over the track.
    std::vector<PairedNote> pairNotes (const juce::MidiMessageSequence& track);

    // Reads the file, once: nothing when it is missing, not a regular file, larger than
    // maxFileBytes, not a Standard MIDI File, or timed in SMPTE frames or with 0 ticks per
    // quarter note.
    std::optional<FileContent> readFile (const juce::File& file);

    // The tracks to create from a file, in track order: one per file track with notes, or one
    // per channel of it, ascending, when dissolving by channel.
    std::vector<MidiImportSource> sourcesOf (const FileContent& file, bool dissolveByChannel);

    // The same for several files, in file order.
    std::vector<MidiImportSource> gatherSources (const std::vector<FileContent>& files, bool dissolveByChannel);

    // The channel a new track gets; `created` counts the tracks made before it. Channels from
    // the settings outside 1..16 are brought into range.
    int channelFor (const MidiImportSource& source, int assignment, int fixedChannel, int startChannel,
                    int created, int defaultChannel);
}

// Imports the files as new tracks of the current pattern, as one undo step (none when nothing
// was made). At most MidiImport::maxNewTracks tracks are made; when the files hold more, the
// user is told, over the window of `over` when there is one. Message thread. Returns the number
// of tracks made.
int importMidiFiles (TrevantDocument& document, const juce::Array<juce::File>& files, juce::Component* over = nullptr);
