// Operations on the shape and settings of a track: grid length, steps per beat, copies, pitch
// separation, note range, scale lock, name, channel and the export of its schedule.

#include "core/model/Track.h"

#include "chords/Scale.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"

#include <cmath>

void Track::setNumBeats (int beats)
{
    if (beats < 0)
        return;

    const int n = beats * getSubdiv();
    const int m = getNumSteps();

    if (n == m)
        return;

    if (n > m)
    {
        resizeGrid (n);

        // The existing steps repeat to fill the new length (a new step may copy one filled
        // earlier in this loop). Only the steps that list notes have anything to copy.
        for (int i = m; i < n && m > 0; ++i)
        {
            const auto source = noteGrid.getListed (i - m);

            for (int note : source)
                writeCell (i, note, noteGrid.find (i - m, note)->getData());
        }
    }
    else
    {
        // The cut steps go with every cell they store.
        resizeGrid (n);
    }

    updateSchedule (true);
}

void Track::setSubdivision (int stepsPerBeat)
{
    if (stepsPerBeat < 1)
        return;

    const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

    const int old = juce::jmax (1, getSubdiv());
    const int m = getNumSteps();
    const int n = stepsPerBeat * (m / old);

    const auto oldGrid = std::exchange (noteGrid, NoteGrid {});

    emptySchedule();

    subdiv.store (stepsPerBeat);
    numSteps.store (n);

    // Every present note moves, those the range hides included: they stay stored as before.
    bool written = false;

    for (auto& [i, step] : oldGrid.getSteps())
    {
        if (i >= m || n <= 0)
            break;

        const int target = (int) std::round ((double) i / old * stepsPerBeat) % n;

        for (auto& [note, cell] : step.cells)
        {
            if (cell.present)
            {
                writeCell (target, note, cell.getData(), cell.getIdentity());
                written = true;
            }
        }
    }

    updateSchedule (true);

    if (written)
        markDocumentChanged();
}

//==============================================================================
std::unique_ptr<Track> Track::clone() const
{
    const auto xml = createXml (false);
    auto copy = std::make_unique<Track> (document, pattern, *xml);
    copy->uuid = makeUuid();
    copy->midiOutput.store (midiOutput.load());
    return copy;
}

std::unique_ptr<Track> Track::extractPitchToNewTrack (int note)
{
    const auto xml = createXml (true);
    auto copy = std::make_unique<Track> (document, pattern, *xml);
    copy->uuid = makeUuid();
    copy->midiOutput.store (midiOutput.load());

    if (! juce::isPositiveAndBelow (note, numNotes))
        return copy;

    bool moved = false;
    std::vector<int> steps;

    for (auto& [s, step] : noteGrid.getSteps())
        if (const auto cell = step.cells.find (note); cell != step.cells.end() && cell->second.present)
            steps.push_back (s);

    for (int s : steps)
    {
        if (s >= copy->getNumSteps())
            continue;

        copy->writeCell (s, note, getNoteEvent (s, note).getData());
        clearCell (s, note);
        moved = true;
    }

    if (moved)
    {
        copy->updateSchedule (true);
        updateSchedule (true);
    }

    return copy;
}

std::vector<std::unique_ptr<Track>> Track::splitByPitch()
{
    std::vector<std::unique_ptr<Track>> result;

    const auto& usedNotes = getUsedNotes();

    if (usedNotes.size() < 2)
        return result;

    std::vector<int> pitches;
    for (int note : usedNotes)
        pitches.push_back (note);

    pitches.pop_back();     // the source keeps the highest

    for (auto it = pitches.rbegin(); it != pitches.rend(); ++it)
        result.push_back (extractPitchToNewTrack (*it));

    return result;
}

//==============================================================================
void Track::setNoteRange (int rangeStart, int rangeEnd)
{
    const int start = juce::jlimit (0, numNotes - 1, rangeStart);
    const int end = juce::jlimit (0, numNotes - 1, rangeEnd);
    noteRange.exchange ((int64_t) (((uint64_t) (uint32_t) end << 32) | (uint64_t) (uint32_t) start));

    relistAllNotes();
    updateSchedule (true);
    notifyInfoListeners (TrackInfoFlag::layout);
}

//==============================================================================
void Track::lockScale (int key, const Scale& scale, bool notify)
{
    if (! juce::isPositiveAndBelow (key, 12))
        return;

    lockedScaleKey = key;
    lockedScale = std::make_unique<Scale> (scale);

    if (notify && document != nullptr)
    {
        document->markChanged();
        document->notifyListeners (DocInfoFlag::scaleLock, false);
    }
}

void Track::unlockScale (bool notify)
{
    if (lockedScaleKey == -1)
        return;

    lockedScaleKey = -1;

    if (notify && document != nullptr)
    {
        document->markChanged();
        document->notifyListeners (DocInfoFlag::scaleLock, false);
    }
}

bool Track::isInLockedScale (int note) const
{
    if (lockedScaleKey < 0 || lockedScale == nullptr)
        return true;

    return lockedScale->containsPitch (note, lockedScaleKey);
}

bool Track::getLockedScaleName (juce::String* out) const
{
    if (lockedScaleKey < 0 || lockedScale == nullptr)
    {
        if (out != nullptr)
            *out = {};

        return false;
    }

    if (out != nullptr)
        *out = getPitchClassName (lockedScaleKey) + " " + lockedScale->name;

    return true;
}

void Track::setName (const juce::String& newName)
{
    if (newName == name)
        return;

    name = newName;
    markDocumentChanged();
}

void Track::setMidiOutChannel (int channel)
{
    if (channel == midiOutChannel.load())
        return;

    stopAudition();   // what sounds by hand ends on the channel it sounds on
    midiOutChannel.store (channel);
    markDocumentChanged();
}

//==============================================================================
void Track::addNotesToMidiSequence (juce::MidiMessageSequence& sequence, double offsetBeats) const
{
    // Copied under the lock, written outside it: the sequence allocates.
    const auto entries = getScheduleCopy();
    const auto channel = (juce::uint8) juce::jlimit (0, 15, midiOutChannel.load() - 1);

    for (auto& entry : entries)
    {
        // Whole ticks, rounded as the file writer rounds them, so that events meeting on one
        // tick keep the order they are added in: a sub-note's note-off before the next
        // sub-note's note-on, even when the real times differ by a rounding error.
        const double onTick = std::nearbyint ((entry.time + offsetBeats) * ticksPerBeat);
        // A note that would end before it starts ends where it starts, after its note-on.
        const double offTick = juce::jmax (onTick, std::nearbyint ((entry.time + entry.length + offsetBeats) * ticksPerBeat));

        juce::MidiMessage on ((juce::uint8) (0x90 | channel), (juce::uint8) (entry.note & 0x7f),
                              velocityToByte (entry.velocity));
        on.setTimeStamp (onTick);
        sequence.addEvent (on);

        juce::MidiMessage off ((juce::uint8) (0x80 | channel), (juce::uint8) (entry.note & 0x7f), (juce::uint8) 0);
        off.setTimeStamp (offTick);
        sequence.addEvent (off);
    }
}
