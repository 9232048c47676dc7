// Track construction, destruction, accessors, listeners, flashes and the grid's bookkeeping.

#include "core/model/Track.h"

#include "chords/Scale.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"
#include "modifiers/ModulatorFactory.h"

namespace
{
// Packs end into the high 32 bits and start into the low 32, so one atomic word holds both ends of
// the note range. The default (0, 127) becomes 127 << 32. getRangeStart and getRangeEnd unpack the
// same halves.
int64_t packRange (int start, int end) noexcept
{
    return (int64_t) (((uint64_t) (uint32_t) end << 32) | (uint64_t) (uint32_t) start);
}
}

// Numbering 17 gives colour 1. Numbering -1 gives colour 15, because -1 % 16 is -1 in C++ and
// adding 16 brings it to 15.
juce::Colour defaultTrackColour (int numbering)
{
    // The remainder by 16 taken into 0..15, so negative numberings still pick one of the
    // sixteen colours.
    return hueWheelColour (((numbering % 16) + 16) % 16, 0.0, 16.0);
}

// Maps value to p in [0, 1), then to a segment i of the six key colours and a fraction f toward
// the next one. For value 5 of 0..16: p = 0.3125, x = 1.875, i = 1, f = 0.875. That blends cyan
// toward green, with blue at 0.7 + (low - 0.7) * 0.875.
juce::Colour hueWheelColour (double value, double min, double max)
{
    static constexpr float low = 35.0f / 255.0f;
    static constexpr float keys[6][3] = {
        { low, low, 0.7f }, { low, 0.7f, 0.7f }, { low, 0.7f, low },
        { 0.7f, 0.7f, low }, { 0.7f, low, low }, { 0.7f, low, 0.7f }
    };

    float p = (float) ((value - min) / (max - min));
    // Written as a negation so that a NaN (value == min == max) falls to 0, as values below min
    // do.
    if (! (p >= 0.0f))
        p = 0.0f;

    // Values at or past max wrap to the first key instead of indexing past the table.
    const float x = p >= 1.0f ? 0.0f : p * 6.0f;
    const int i = juce::jlimit (0, 5, (int) x);
    const float f = x - (float) i;
    // The last segment blends magenta back into blue, closing the wheel.
    const int j = (i + 1) % 6;

    const auto mix = [&] (int c) { return keys[i][c] + (keys[j][c] - keys[i][c]) * f; };
    return juce::Colour::fromFloatRGBA (mix (0), mix (1), mix (2), 1.0f);
}

juce::String getPitchClassName (int pitchClass)
{
    static const juce::StringArray names { "C", "C#/Db", "D", "D#/Eb", "E", "F",
                                           "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" };
    return juce::isPositiveAndBelow (pitchClass, 12) ? names[pitchClass] : juce::String();
}

//==============================================================================
Track::Track (TrevantDocument* doc, Pattern* owner, int numBeats, const juce::String& trackName, int number)
    : uuid (makeUuid()),
      name (trackName),
      numbering (number),
      noteRange (packRange (0, 127)),
      recordQueue ((size_t) recordQueueSize),
      document (doc),
      pattern (owner)
{
    probabilityDraws.fill (1);
    trackColour = defaultTrackColour (numbering);
    // Negative beat counts give an empty grid. Otherwise the grid is beats times the starting
    // subdiv, e.g. 8 beats → 32 steps.
    resizeGrid (juce::jmax (0, numBeats) * defaultSubdiv);
    buildDefaultChain();
    // Runs after the chain exists, so every modifier built by buildDefaultChain gets this track as
    // listener.
    listenToModulators();
}

Track::~Track()
{
    // The track stops listening first, so no modifier calls back into it while it is torn down.
    for (auto* modulator : modulators)
        modulator->removeListener (this);

    pendingModulatorActions.clear();
    // Keeps a queued handleAsyncUpdate from running on the destroyed track.
    cancelPendingUpdate();
    infoListeners.clear();
    lockedScale.reset();

    // In chain order: each tells its remaining listeners (its editors) that it is gone. Taken
    // out of the chain first, so the editors see no half-deleted chain, and each one step.
    std::vector<std::unique_ptr<Modulator>> chain;
    chain.reserve ((size_t) modulators.size());

    for (auto* modulator : modulators)
        chain.emplace_back (modulator);

    // clear (false) gives up ownership without deleting, leaving the local chain as the only
    // owner.
    modulators.clear (false);

    for (auto& modulator : chain)
        modulator.reset();
}

void Track::buildDefaultChain()
{
    for (auto& typeName : getModulatorChainTypeNames())
        modulators.add (createModulator (typeName, nullptr).release());
}

void Track::listenToModulators()
{
    for (auto* modulator : modulators)
        modulator->addListener (this);
}

void Track::resizeGrid (int steps)
{
    // Shrinking erases the cells from the new length on. Growing stores nothing, since empty steps
    // are not kept.
    noteGrid.eraseStepsFrom (steps);
    numSteps.store (steps);
}

void Track::markDocumentChanged()
{
    if (document != nullptr)
        document->markChanged();
}

//==============================================================================
double Track::getLengthInBeats() const noexcept
{
    const int steps = getNumSteps();
    const int perBeat = getSubdiv();
    // A subdiv of 0 yields 0 instead of dividing by zero. For example, 32 steps at 4 per beat →
    // 8.0.
    return perBeat > 0 ? (double) steps / (double) perBeat : 0.0;
}

bool Track::isAudible() const noexcept
{
    // Solo wins over mute. A muted, soloed track sounds, while with any solo active an unsoloed
    // track is silent whatever its mute.
    return solo.load() == 1 || (anySolo.load() != 1 && mute.load() == 0);
}

bool Track::isAudibleInBlock (uint64_t block) noexcept
{
    // The cache starts at ~0, so the first block asked always evaluates isAudible.
    if (audibleAskedInBlock != block)
    {
        audibleAskedInBlock = block;
        audibleInAskedBlock = isAudible();
    }

    return audibleInAskedBlock;
}

int Track::getRangeStart() const noexcept
{
    return (int) (uint32_t) ((uint64_t) noteRange.load() & 0xffffffffu);
}

int Track::getRangeEnd() const noexcept
{
    return (int) (uint32_t) ((uint64_t) noteRange.load() >> 32);
}

bool Track::isInNoteRange (int note) const noexcept
{
    // A single load, so start and end come from the same stored range even while another thread
    // sets it.
    const auto range = (uint64_t) noteRange.load();
    const auto start = (int) (uint32_t) (range & 0xffffffffu);
    const auto end = (int) (uint32_t) (range >> 32);
    return start <= note && note <= end;
}

void Track::setMidiOutput (const juce::String& identifier, MidiOutputPort* output)
{
    // What sounds by hand ends where it sounds before the track moves on.
    if (output != midiOutput.load())
        stopAudition();

    // Only a new identifier marks the document. A new device under the same identifier does not.
    if (identifier != midiOutID)
        markDocumentChanged();

    midiOutID = identifier;
    midiOutput.store (output);
}

//==============================================================================
void Track::addInfoListener (TrackInfoUpdateListener* listener)
{
    // There is no duplicate check. A listener added twice is told twice, and removeInfoListener
    // drops every copy.
    infoListeners.push_back (listener);
}

void Track::removeInfoListener (TrackInfoUpdateListener* listener)
{
    infoListeners.erase (std::remove (infoListeners.begin(), infoListeners.end(), listener), infoListeners.end());
}

void Track::clearInfoListeners()
{
    infoListeners.clear();
}

void Track::notifyInfoListeners (int flags)
{
    // A listener may leave the list (or make another leave it) while it is being told.
    const auto snapshot = infoListeners;

    // Each snapshot entry is looked up in the live list, so one removed mid-notification is
    // skipped. One added mid-notification waits for the next call.
    for (auto* listener : snapshot)
        if (std::find (infoListeners.begin(), infoListeners.end(), listener) != infoListeners.end())
            listener->trackInfoUpdated (flags);
}

//==============================================================================
bool Track::updateFlashState()
{
    return updateFlashState (Platform::currentTimeMillis());
}

bool Track::updateFlashState (juce::int64 nowMs)
{
    // Active while the elapsed time is at most the duration. With start 1000 and duration 2000,
    // time 2500 is active and 3100 is not.
    const bool laneActive = flashDurationMs >= nowMs - laneFlashStartMs;

    if (laneActive != laneFlashActive)
    {
        laneFlashActive = laneActive;
        // Returns before aging the cycle markers, which catch up on a later call.
        return true;
    }

    const bool markersActive = flashDurationMs >= nowMs - cycleMarkersStartMs;
    const bool changed = markersActive != cycleMarkersActive;
    cycleMarkersActive = markersActive;
    return changed;
}

//==============================================================================
NoteEvent* Track::storedCell (int step, int note) noexcept
{
    return noteGrid.find (step, note);
}

const NoteEvent* Track::storedCell (int step, int note) const noexcept
{
    return const_cast<Track*> (this)->storedCell (step, note);
}

const NoteEvent& Track::getNoteEvent (int step, int note) const noexcept
{
    // A shared static empty cell stands for every unstored cell, so reading never inserts one.
    static const NoteEvent emptyCell;
    const auto* cell = storedCell (step, note);
    return cell != nullptr ? *cell : emptyCell;
}

NoteEvent* Track::findNoteEvent (int step, int note) noexcept
{
    return storedCell (step, note);
}

size_t Track::getNumStoredCells() const noexcept
{
    return noteGrid.getNumStoredCells();
}

void Track::dropCellIfEmpty (int step, int note)
{
    // A cell that still carries a selection flag is kept.
    if (const auto* cell = storedCell (step, note); cell != nullptr && ! cell->present && ! cell->selected)
        noteGrid.erase (step, note);
}

uint32_t Track::newNoteIdentity() noexcept
{
    // Shared by all tracks. Wrapping skips 0, which writeCell reads as "no identity given".
    static std::atomic<uint32_t> last { 0 };

    for (;;)
        if (const auto identity = ++last; identity != 0)
            return identity;
}

void Track::writeCell (int step, int note, const NoteData& data, uint32_t identity)
{
    auto& cell = noteGrid.obtain (step, note);

    if (identity != 0)
        cell.identity = identity;
    else if (! cell.present || cell.identity == 0)
        cell.identity = newNoteIdentity();

    // Overwrites only the NoteData part of the cell. The chain's results are then reset to their
    // defaults.
    static_cast<NoteData&> (cell) = data;
    cell.present = true;
    cell.modulatedVelocity = 1.0f;
    cell.timingOffset = 0.0;
    cell.modulatedDuration = 120;
    cell.gated = false;
    cell.entryCount = 0;

    // A note outside the range is stored but not listed, so it does not play. relistAllNotes lists
    // it once the range covers it.
    if (isInNoteRange (note))
        noteGrid.list (step, note);
}

bool Track::clearCell (int step, int note)
{
    auto* cell = storedCell (step, note);

    if (cell == nullptr || ! cell->present)
        return false;

    // The rest of the cell is kept while a selection flag stays on it (deleting the selection
    // again still reports it); otherwise nothing of it is left to keep.
    cell->present = false;
    cell->entryCount = 0;
    // The note is unlisted before dropCellIfEmpty may erase the cell.
    noteGrid.unlist (step, note);
    dropCellIfEmpty (step, note);
    return true;
}

void Track::relistAllNotes()
{
    // Brings the listing in line with the current range. Present in-range cells are listed, and
    // everything else, including selection-only cells, is unlisted.
    for (auto& [s, step] : noteGrid.getSteps())
    {
        for (auto& [note, cell] : step.cells)
        {
            if (cell.present && isInNoteRange (note))
                noteGrid.list (s, note);
            else
                noteGrid.unlist (s, note);
        }
    }
}
