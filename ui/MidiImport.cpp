/*
 * Reads Standard MIDI Files into per-track lists of paired notes, and turns those into new tracks
 * of the current pattern. readFile parses a file once; readTrack and pairNotes pair each note-on
 * with what ends it; sourcesOf splits each file track into one or more sources. importMidiFiles
 * builds every track, notes and schedule included, and only then hands them to the pattern and to
 * the action manager as one group. channelFor picks each new track's output channel from the
 * document's import options.
 */
#include "ui/MidiImport.h"

#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlReader.h"
#include "core/platform/FolderEntries.h"

#include <array>
#include <cmath>
#include <limits>

namespace MidiImport
{
namespace
{
// A name event's text: UTF-8 when it is well-formed, else each byte as one character (names
// written in an 8-bit code page).
juce::String textOfMetaEvent (const juce::MidiMessage& message)
{
    // When the text is not valid UTF-8, each byte 0..255 becomes the character with that code.
    const auto* data = reinterpret_cast<const char*> (message.getMetaEventData());
    const int length = message.getMetaEventLength();
    if (auto utf8 = XmlReader::wellFormedText (data, (size_t) juce::jmax (0, length)))
        return *utf8;

    juce::String text;
    for (int i = 0; i < length; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) data[i]);
    return text;
}

// Only the first track-name event counts, because of the break.
FileTrack readTrack (const juce::MidiMessageSequence& sequence)
{
    FileTrack track;

    for (auto* event : sequence)
    {
        if (event->message.isTrackNameEvent())
        {
            track.name = textOfMetaEvent (event->message);
            break;
        }
    }

    track.notes = pairNotes (sequence);

    // Channels come only from paired notes, so a track whose note-ons were never ended has no
    // channels and later yields no source.
    for (auto& note : track.notes)
        track.channels.addIfNotAlreadyThere (note.channel);

    track.channels.sort();
    return track;
}

int wrapChannel (int channel)
{
    // Maps any integer onto 1..16 cyclically: 17 gives 1, 18 gives 2, and 0 gives 16, because the
    // added 16 lifts a negative remainder back into range.
    return ((channel - 1) % 16 + 16) % 16 + 1;
}
}

std::vector<PairedNote> pairNotes (const juce::MidiMessageSequence& track)
{
    std::vector<PairedNote> notes;
    // The note sounding on each channel and note number: its place in `notes`, or -1.
    std::array<std::array<int, 128>, 16> sounding;
    for (auto& channel : sounding)
        channel.fill (-1);

    // Runs parallel to notes and records whether something ended the note at the same index.
    std::vector<bool> ended;

    for (auto* event : track)
    {
        const auto& message = event->message;
        // A note-on with velocity 0 is not counted as on by default, but it passes isNoteOff, so
        // it ends the sounding note like a real note-off.
        const bool on = message.isNoteOn();

        if (! on && ! message.isNoteOff())
            continue;

        const int note = message.getNoteNumber();

        if (note > 127)
            continue;

        const int channel = message.getChannel();
        // For note messages getChannel gives 1..16, hence the -1 on the index.
        auto& open = sounding[(size_t) channel - 1][(size_t) note];
        const double tick = message.getTimeStamp();

        // A note-off ends the sounding note; so does a new note-on of the same note.
        if (open >= 0)
        {
            notes[(size_t) open].offTick = tick;
            ended[(size_t) open] = true;
            open = -1;
        }

        // Example: for one channel and note, an on at 0, another on at 96 and an off at 192 give
        // two notes, 0..96 and 96..192.
        if (on)
        {
            open = (int) notes.size();
            notes.push_back ({ tick, tick, channel, note, (int) message.getVelocity() });
            ended.push_back (false);
        }
    }

    // Note-ons that nothing ended are not notes.
    size_t kept = 0;
    // Compacts in place and keeps the note-on order of the notes that were ended.
    for (size_t i = 0; i < notes.size(); ++i)
        if (ended[i])
            notes[kept++] = notes[i];

    notes.resize (kept);
    return notes;
}

std::optional<FileContent> readFile (const juce::File& file)
{
    // The size is checked before opening, so an oversized file is never read.
    if (file == juce::File() || ! Platform::isRegularFile (file) || file.getSize() > maxFileBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    {
        juce::FileInputStream in (file);

        // A file that grew past the limit since it was looked at is refused all the same.
        if (in.failedToOpen() || in.readIntoMemoryBlock (bytes, maxFileBytes + 1) > (size_t) maxFileBytes)
            return std::nullopt;
    }

    juce::MidiFile midi;
    // The stream reads the block without copying it, and bytes outlives the stream here.
    juce::MemoryInputStream stream (bytes, false);

    // No matching note-offs are made up, so pairNotes drops note-ons that the file never ends.
    if (! midi.readFrom (stream, false))
        return std::nullopt;

    // SMPTE frames instead of ticks per quarter note, or no ticks at all.
    const int timeFormat = midi.getTimeFormat();

    // Only a positive value counts, as ticks per quarter note; zero or a negative value is
    // refused.
    if (timeFormat <= 0)
        return std::nullopt;

    FileContent content;
    content.file = file;
    content.ticksPerQuarterNote = timeFormat;
    content.tracks.reserve ((size_t) midi.getNumTracks());

    for (int k = 0; k < midi.getNumTracks(); ++k)
        content.tracks.push_back (readTrack (*midi.getTrack (k)));

    return content;
}

std::vector<MidiImportSource> sourcesOf (const FileContent& file, bool dissolveByChannel)
{
    std::vector<MidiImportSource> sources;
    const auto path = file.file.getFullPathName();

    // k stays the index in the file even when earlier tracks are skipped, so trackIndex still
    // addresses file.tracks.
    for (int k = 0; k < (int) file.tracks.size(); ++k)
    {
        const auto& track = file.tracks[(size_t) k];

        // A track without notes never becomes a track.
        if (track.channels.isEmpty())
            continue;

        if (dissolveByChannel)
        {
            for (int channel : track.channels)
                sources.push_back ({ path, k, channel, channel, track.name });
        }
        else
        {
            // For a whole track, filter 0 takes every channel and fileChannel is the lowest
            // channel, since channels is sorted. Channels {2, 10} give one source with file
            // channel 2, or, when dissolving, two sources with filter and channel 2 and 10.
            sources.push_back ({ path, k, 0, track.channels.getFirst(), track.name });
        }
    }

    return sources;
}

std::vector<MidiImportSource> gatherSources (const std::vector<FileContent>& files, bool dissolveByChannel)
{
    std::vector<MidiImportSource> sources;

    for (auto& file : files)
        for (auto& source : sourcesOf (file, dissolveByChannel))
            sources.push_back (std::move (source));

    return sources;
}

int channelFor (const MidiImportSource& source, int assignment, int fixedChannel, int startChannel,
                int created, int defaultChannel)
{
    // Assignment 0 is the fixed channel, 1 is sequential and 2 is the file's channel; any other
    // value keeps the track's default.
    switch (assignment)
    {
        case 0:  return juce::jlimit (1, 16, fixedChannel);
        // Example: with start 15, created 0..3 gives the channels 15, 16, 1 and 2.
        case 1:  return wrapChannel (juce::jlimit (1, 16, startChannel) + created);
        case 2:  return source.fileChannel;
        default: return defaultChannel;
    }
}
}

//==============================================================================
namespace
{
using namespace MidiImport;

// Fills a new track with the source's notes, quantised to its grid; the schedule is built once.
void writeNotes (Track& track, const FileContent& file, const MidiImportSource& source)
{
    const double ticksPerQuarterNote = file.ticksPerQuarterNote;
    const double stepsPerBeat = track.getSubdiv();
    const int numSteps = track.getNumSteps();
    constexpr double maxTicks = (double) std::numeric_limits<int>::max();

    for (auto& note : file.tracks[(size_t) source.trackIndex].notes)
    {
        if (source.channelFilter != 0 && note.channel != source.channelFilter)
            continue;

        // In double until the value is known to fit: far-away ticks are dropped, not wrapped.
        const double step = std::round (stepsPerBeat * note.onTick / ticksPerQuarterNote);

        // Example: at 480 ticks per quarter note and subdivision 4, a note-on at tick 720 gives
        // step 6. Steps at or past numSteps are dropped.
        if (! (step < numSteps))
            continue;

        NoteData data;
        data.velocity = juce::jlimit (0.0f, 1.0f, (float) note.velocity / 127.0f);
        // The length in beats times Track::ticksPerBeat, clamped to int: a note 240 file ticks
        // long, at 480 per quarter note, lasts half of Track::ticksPerBeat.
        data.durationTick = (int) juce::jlimit (0.0, maxTicks,
                                                std::trunc (std::trunc (note.offTick - note.onTick) / ticksPerQuarterNote
                                                            * Track::ticksPerBeat));
        data.selected = false;
        data.substepDiv = 1;
        data.ssDivMethod = false;
        data.muted = false;
        data.probability = 1.0f;

        // Schedule updates wait for the single updateSchedule call after the loop.
        track.setNoteWithoutUpdate ((int) step, note.note, data);
    }

    track.updateSchedule (true);
}

void tellTooManyTracks (int found, juce::Component* over)
{
    // Shown asynchronously with no callback, so the import returns at once.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("MIDI file import")
                                      .withMessage ("The files hold " + juce::String (found) + " tracks with notes. Only the first "
                                                    + juce::String (maxNewTracks) + " were imported.")
                                      .withButton ("OK")
                                      .withAssociatedComponent (over),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}
}

int importMidiFiles (TrevantDocument& document, const juce::Array<juce::File>& files, juce::Component* over)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto pattern = document.getCurrentPattern();

    // Without a current pattern, no file is read and no track is made.
    if (pattern == nullptr)
        return 0;

    // Each file is read once; both passes work on what was read.
    std::vector<FileContent> contents;

    for (auto& file : files)
        if (auto content = readFile (file))
            contents.push_back (std::move (*content));

    // Each source with the file it comes from.
    std::vector<std::pair<const FileContent*, MidiImportSource>> sources;

    // These pointers point into contents, which must not grow after this loop, or they would
    // dangle.
    for (auto& content : contents)
        for (auto& source : sourcesOf (content, document.dissolveByChannelOnImport))
            sources.emplace_back (&content, std::move (source));

    // Counted before the cut, so the message names how many tracks were found.
    const int found = (int) sources.size();

    if (found > maxNewTracks)
        sources.resize ((size_t) maxNewTracks);

    // The tracks are built, notes and schedules included, before the engine is locked out.
    std::vector<std::shared_ptr<Track>> created;
    int numbering = pattern->getMaxTrackNumbering();

    for (auto& [content, source] : sources)
    {
        // A nameless file track is named from the file name and its index, as in "song.mid2".
        const auto name = source.trackName.isNotEmpty()
                              ? source.trackName
                              : content->file.getFileName() + juce::String (source.trackIndex);

        auto track = std::make_shared<Track> (&document, pattern.get(), pattern->getNumBeats(), name, ++numbering);
        // created.size() counts the tracks already made, which drives the sequential assignment.
        track->setMidiOutChannel (channelFor (source, document.channelAssignmentOnImport, document.fixedChannelOnImport,
                                              document.startChannelOnImport, (int) created.size(),
                                              track->getMidiOutChannel()));
        writeNotes (*track, *content, source);
        created.push_back (std::move (track));
    }

    if (created.empty())
        return 0;

    auto group = std::make_unique<ActionGroup>();

    // Each track gets an addition action at the pattern's end, and the group makes the whole
    // import one undo step.
    for (auto& track : created)
        group->addAction (std::make_unique<TrackAdditionAction> (&document, pattern->getUuid(), *track, "end"));

    // The tracks are appended before the group is performed, and their listeners hear only after
    // both.
    pattern->appendBuiltTracks (created);
    document.markChanged();
    document.getActionManager().perform (std::move (group));

    for (auto& track : created)
        track->notifyInfoListeners (TrackInfoFlag::settings | TrackInfoFlag::layout);

    if (found > maxNewTracks)
        tellTooManyTracks (found, over);

    return (int) created.size();
}
