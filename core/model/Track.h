#pragma once

// A track's methods are implemented by topic: Track.cpp (construction, accessors, listeners),
// TrackStructure.cpp (grid shape and settings), TrackNoteEditing.cpp (note edits), TrackSchedule.cpp
// (the schedule through the modifier chain), TrackOverlay.cpp, core/engine/TrackPlayback.cpp (its
// share of an engine block), core/engine/TrackAudition.cpp and core/files/TrackXml.cpp.

#include "core/files/ReadTree.h"
#include "core/model/NoteEvent.h"
#include "core/model/NoteGrid.h"
#include "core/engine/BlockContinuation.h"
#include "core/engine/ReservedEvent.h"
#include "core/model/ScheduledNote.h"
#include "core/model/Uuid.h"
#include "core/WindowListOwner.h"
#include "modifiers/ModulatorChain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

#include <concurrentqueue/concurrentqueue.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class TrevantDocument;
class Pattern;
class MidiOutputPort;
class Scale;
class ModulationStateChangeAction;
class XmlTextWriter;

// What the engine hands a track for one block.
struct TrackBlockContext
{
    uint64_t blockCounter = 0;
    int positionCode = 3;           // EnginePosition::Code: 0 exact, 1 forward drift, 2 backward drift, 3 jump
    bool on = true;
    bool plays = false;
    bool records = false;
    bool playing = false;
    bool record = false;
    double sampleRate = 48000.0;
    double startPosition = 0.0;     // beats, not wrapped
    int64_t samplePosition = 0;
    int blockSize = 0;
    double bpm = 60.0;
    const juce::MidiBuffer* input = nullptr;
    bool hold = false;
    bool songMode = false;
    double startOffset = 0.0;       // beats
    double loopLength = 0.0;        // beats
    // The beats of the song the block plays: its length at its tempo, cut short at the end of
    // a host's loop; negative: its whole length.
    double beats = -1.0;
    // Where playing had reached in the loop, and how far past it (< 0: short of it) the block
    // starts, when positionCode says it continues from there.
    double lastRenderedPosition = 0.0;
    double driftShift = 0.0;
    // The block follows a host's tempo step: what the last block left behind was struck in it at
    // another tempo, and keeps its whole length when it goes out late; after a rounding it ends
    // at its place.
    bool afterTempoStep = false;
    BlockContinuation::Part part = BlockContinuation::Part::all;
};

// One MIDI voice of a pattern: a step grid of 128 note cells per step (stored only where they
// hold something, so a long grid costs what its notes cost), the chain of eleven note
// modifiers, the schedule the chain makes of the grid, the output and the track's settings.
//
// Threads: everything runs on the message thread except processBlock (engine thread, modelLock
// held), which reads only the schedule (under scheduleLock), the atomics and the record slots.
// Recorded notes travel back through a fixed queue and are written on the message thread.
class EventSink;
class Track : public WindowListOwner,
              public ModulatorChangeStateListener,
              public juce::AsyncUpdater
{
public:
    static constexpr int numNotes = 128;
    static constexpr int ticksPerBeat = 960;
    static constexpr int defaultSubdiv = 4;
    static constexpr int maxSubdiv = 10;
    static constexpr int maxSteps = 10240;       // 1024 beats at 10 steps; refused beyond this when read
    static constexpr juce::int64 defaultFlashDurationMs = 2000;

    // A default track: numBeats x 4 empty steps and the eleven modifiers at their defaults.
    Track (TrevantDocument* document, Pattern* pattern, int numBeats, const juce::String& name, int numbering);

    // A track read from a "Track" element. Raises InvalidModulatorError for a modifier type
    // that does not exist; values that cannot be used keep their defaults.
    Track (TrevantDocument* document, Pattern* pattern, const juce::XmlElement& element);
    // The same with its notes read from a reader's tree, where they are, and the rest of the
    // element from settings (that element without its notes).
    Track (TrevantDocument* document, Pattern* pattern, const juce::XmlElement& settings, const ReadTree::Element* notes);

    // The steps of the grid of a track read from the element into a pattern of that many
    // beats, as the constructor sizes it.
    // For an element of JUCE's tree or of a ReadTree, as all the counts below.
    template <typename Element>
    static int stepsToRead (const Element& element, int patternBeats);

    // About the memory a track read from the element takes (grid, chain, schedule): the song
    // reader adds these up against its budget before it builds anything. The seeds of its
    // modifiers go into seeds: the random table of a seed is shared, and counted once by the
    // caller.
    template <typename Element>
    static size_t bytesToRead (const Element& element, std::set<int>& seeds);

    // The same for this track as it is: what bytesToRead counts once it is written and read
    // again, so a song can be checked against the reader's budget before it is saved. Without
    // seeds the shared random tables are left out, and the count takes a fraction of the time.
    size_t bytesToKeep (std::set<int>* seeds) const;

    // About the memory of a track with that many steps that store notes, notes, sub-notes,
    // modifiers and values of drawn cycle curves.
    static size_t estimateBytes (size_t storedSteps, size_t notes, size_t entries, size_t numModulators, size_t curveValues);

    // The notes a track read from the element into a pattern of that many beats holds.
    template <typename Element>
    static size_t notesToRead (const Element& element, int patternBeats);

    // The least a note adds to the text of a song file: reading a file whose notes alone would
    // be written longer than a song may be is refused before any of it is built.
    static juce::int64 smallestNoteText();

    // The least the track read from the element adds to the text of a song file beside its
    // notes: its own attributes and every modifier of its chain (one the element does not
    // hold is written as a new one is, uuid and all). Counted from the element alone.
    template <typename Element>
    static juce::int64 smallestTextToRead (const Element& element);

    ~Track() override;

    //==============================================================================
    // Accessors (no notification, no lock, no modified mark).
    const juce::String& getUuid() const noexcept { return uuid; }
    juce::String getName() const { return name; }
    Pattern* getPattern() const noexcept { return pattern; }
    TrevantDocument* getDocument() const noexcept { return document; }
    int getNumbering() const noexcept { return numbering; }

    // The cell (step, note). Only cells that hold a note, or a selection flag left on a removed
    // note, are stored; any other reads as an empty cell, and reading never stores one.
    const NoteEvent& getNoteEvent (int step, int note) const noexcept;
    // The stored cell to change in place; null when the cell holds nothing. The cell stays
    // where it is while other cells come and go, until its own note is removed.
    NoteEvent* findNoteEvent (int step, int note) noexcept;
    // How many cells are stored, over all steps.
    size_t getNumStoredCells() const noexcept;
    // The notes of the step that play (present and inside the note range); an empty set for a
    // step outside the grid.
    const NoteNumberSet& getStepNotes (int step) const noexcept { return noteGrid.getListed (step); }
    const NoteNumberSet& getUsedNotes() const noexcept { return noteGrid.getUsedNotes(); }
    // The steps that store cells, in step order, with their cells and the notes that play.
    const NoteGrid::Steps& getStoredSteps() const noexcept { return noteGrid.getSteps(); }

    int getNumSteps() const noexcept { return numSteps.load (std::memory_order_relaxed); }
    int getSubdiv() const noexcept { return subdiv.load (std::memory_order_relaxed); }

    // Steps / steps per beat; 0 when the grid has no steps.
    double getLengthInBeats() const noexcept;

    MidiOutputPort* getMidiOutput() const noexcept { return midiOutput.load(); }
    juce::String getMidiOutID() const { return midiOutID; }
    int getMidiOutChannel() const noexcept { return midiOutChannel.load(); }

    // The output device and its identifier together. A new identifier marks the document changed.
    void setMidiOutput (const juce::String& identifier, MidiOutputPort* output);

    void setMute (int value) noexcept { mute.store (value); }
    int getMute() const noexcept { return mute.load(); }
    void setSolo (int value) noexcept { solo.store (value); }
    int getSolo() const noexcept { return solo.load(); }
    void setAnySolo (int value) noexcept { anySolo.store (value); }
    int getAnySolo() const noexcept { return anySolo.load(); }
    void setRec (int value) noexcept { rec.store (value); }
    int getRec() const noexcept { return rec.load(); }
    void setSelected (bool shouldBeSelected) noexcept { selected = shouldBeSelected; }
    bool isSelected() const noexcept { return selected; }

    // Soloed, or no track of the pattern soloed and this one not muted.
    bool isAudible() const noexcept;

    // isAudible() as the engine block numbered block first asked it. The whole block keeps that
    // answer: a mute or solo clicked while it runs waits for the next block, whose first pass
    // ends the track's notes, instead of dropping note-offs the block has not sent yet. Engine
    // thread only.
    bool isAudibleInBlock (uint64_t block) noexcept;

    bool isMovingNotes() const noexcept { return dragMoving; }
    bool isResizingNotes() const noexcept { return dragResizing; }

    int getRangeStart() const noexcept;
    int getRangeEnd() const noexcept;
    bool isInNoteRange (int note) const noexcept;

    //==============================================================================
    // Listeners.
    void addInfoListener (TrackInfoUpdateListener* listener);
    void removeInfoListener (TrackInfoUpdateListener* listener);
    void clearInfoListeners();
    void notifyInfoListeners (int flags);

    // The notes a tool has just written (a chord, a generated run): the lowest and highest note
    // and the steps where the writing began and ended, for the views to bring into sight at the
    // next layout notice (flag 8) instead of centring the rows. Taking them clears them; a note
    // range with nothing in it asks the views to stay where they are.
    struct WrittenNotes
    {
        int lowest = 0, highest = -1;
        int firstStep = 0, lastStep = 0;

        bool isEmpty() const noexcept { return highest < lowest; }
    };

    void setNotesToShow (WrittenNotes written) noexcept { notesToShow = written; }
    std::optional<WrittenNotes> takeNotesToShow() noexcept { return std::exchange (notesToShow, std::nullopt); }

    //==============================================================================
    // Schedule and modifier chain.

    // true: rebuilds the schedule from the grid through the chain; false: refreshes the
    // velocities, first-sub-note marks and probabilities of the existing entries.
    void updateSchedule (bool rebuild);

    // One note through the chain (bypassed modifiers and switched-off kinds skipped).
    ModulatorChainResult runModulatorChain (double step, int note, float velocity, int durationTick,
                                            ModulatorMetaInfo& meta);
    void fillModulatorMetaInfo (int step, ModulatorMetaInfo& meta) const;

    // Undo and redo of a modifier gesture.
    void restoreModulatorState (const juce::String& modulatorUuid, const juce::XmlElement& state);

    // group 0 velocity, 1 timing, 2 generic modifiers; all sets the three. Rebuilds and tells
    // the listeners 4; always false.
    bool setBypassGroup (int group, bool on, bool all);
    bool getBypassGroup (int group) const noexcept;

    bool muteSelectedNotes();
    bool unmuteSelectedNotes();
    void fillNoteRandomly (int note, float chance);

    const juce::OwnedArray<Modulator>& getModulators() const noexcept { return modulators; }

    // The cycle markers and the flashing lane's chain curve over the piano roll.
    void paintModulatorOverlay (juce::Graphics& g, juce::Rectangle<float> area, int firstStep, int lastStep);

    // A copy of the schedule, in time order, taken under its lock.
    std::vector<ScheduledNote> getScheduleCopy() const;
    // The times of the schedule's first and last entries, in beats; none for an empty schedule.
    std::optional<std::pair<double, double>> getScheduledSpan() const noexcept;
    int getScheduleSize() const;

    // The live schedule entries of a cell (0 when it has none) and a copy of one of them.
    int getNumScheduleEntries (int step, int note) const noexcept;
    ScheduledNote getScheduleEntry (int step, int note, int subNote) const;

    // ModulatorChangeStateListener
    void modulatorStateChanged (Modulator* modulator, int flags, int phase) override;
    void modulatorDeleted (Modulator*) override {}
    void modulatorTouched (Modulator* modulator) override;
    void showCycleMarkers (int offset, int interval) override;

    //==============================================================================
    // Flashes of the piano roll's overlay.

    // Ages both flashes; true when the piano roll must repaint.
    bool updateFlashState();
    bool updateFlashState (juce::int64 nowMs);

    bool isLaneFlashActive() const noexcept { return laneFlashActive; }
    int getFlashedLane() const noexcept { return flashedLane; }
    bool areCycleMarkersActive() const noexcept { return cycleMarkersActive; }
    int getCycleMarkerOffset() const noexcept { return cycleMarkerOffset; }
    int getCycleMarkerInterval() const noexcept { return cycleMarkerInterval; }

    //==============================================================================
    // Note editing. None tells the listeners; the callers notify and record undo steps.

    // Writes the cell (present, the data, chain results reset); lists it when inside the note
    // range; rebuilds; notify marks the document changed.
    void setNote (int step, int note, const NoteData& data, bool notify);
    // The same without the rebuild; always marks the document changed.
    void setNoteWithoutUpdate (int step, int note, const NoteData& data);
    void removeNote (int step, int note, bool notify);
    void putChord (int step, const std::vector<int>& notes, int durationTick);
    void fillNotesEvery (int note, int interval, int offset);
    bool removeNotesOfPitch (int note);
    bool clearSteps (int firstStep, int count);

    void setVelocityOfPitch (int note, float velocity);
    void setVelocityOfAllNotes (float velocity);
    void setNoteProbability (int step, int note, float probability);
    void setSubNoteVelocityOffset (int step, int note, int index, float delta);
    void setSubstepCount (int step, int note, int count);
    void cycleSubstepCount (int step, int note);

    void selectNote (int step, int note);
    void selectNotesEvery (int interval, int offset, int note);
    void clearNoteSelection();
    void invertNoteSelection();
    bool isNoteSelected (int step, int note) const;
    void forEachSelectedNote (const std::function<void (int step, int note, NoteEvent& cell)>& function);

    bool deleteSelectedNotes();
    bool toggleMuteOfSelectedNotes();
    bool combineSelectedNotes();

    void beginNoteDrag (bool resize, int anchorNote);
    bool dragSelectedNotes (float deltaSteps, float deltaNotes, bool snap);
    NoteEvent* findDragOrigin (int step, int note);
    bool commitNoteDrag (bool keepOriginals);
    bool repeatSelectedNotes();
    void nudgeSelectedNotes (int deltaSteps, int deltaNotes, bool keepOriginals);

    //==============================================================================
    // Structure and settings.
    void setNumBeats (int numBeats);
    void setSubdivision (int stepsPerBeat);

    // Copies with a fresh uuid, in no pattern; the caller owns them.
    std::unique_ptr<Track> clone() const;
    std::unique_ptr<Track> extractPitchToNewTrack (int note);
    std::vector<std::unique_ptr<Track>> splitByPitch();

    void setNoteRange (int rangeStart, int rangeEnd);

    void lockScale (int key, const Scale& scale, bool notify);
    void unlockScale (bool notify);
    bool isInLockedScale (int note) const;
    bool getLockedScaleName (juce::String* out) const;
    int getLockedScaleKey() const noexcept { return lockedScaleKey; }
    const Scale* getLockedScale() const noexcept { return lockedScale.get(); }

    void setName (const juce::String& newName);
    void setMidiOutChannel (int channel);

    // Two events per schedule entry, in whole ticks of 960 per beat (nearest, halves to even),
    // the schedule's own times plus the offset.
    void addNotesToMidiSequence (juce::MidiMessageSequence& sequence, double offsetBeats) const;

    //==============================================================================
    // The "Track" element; withoutNotes leaves "Notes" empty. An undo step's snapshot takes
    // withNoteIdentities: each note also names its identity (which no file holds), and a track
    // built from the element has the same notes, not only notes in the same places.
    std::unique_ptr<juce::XmlElement> createXml (bool withoutNotes, bool withNoteIdentities = false) const;

    // The attribute of a note's identity in a snapshot.
    static constexpr const char* noteIdentityAttribute = "identity";

    // The same element, with its notes, as text (as XmlText::toText writes the tree).
    void writeXml (XmlTextWriter& writer) const;

    // Writes into a "Track" element this track's settings that no undo step records: name,
    // mute, solo, record arming, selection, row height, the roll's view (step or piano roll,
    // zoom, lanes, folding) and the locked scale. An undo or redo that rebuilds the track from
    // an element keeps them as they are now. Given the element of the step's other side, only
    // the settings the step itself left alone (the same on both sides) are written, into both:
    // one the step changed (a command that moves the selection) comes back with it. So are the
    // selection flags of the notes the track holds now, note by note, each note matched as
    // itself where it stands (the element needs the identities of a snapshot), except that a
    // flag the step changed and the person changed since stays as the person left it; a note the
    // step adds, removes or moves comes back as it was when it went.
    void putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide = nullptr) const;

    // At least the length of the text writeXml writes where tracks stand in a song file, with
    // the line it starts, counted without writing it: its notes to the byte (the texts of their
    // real numbers, few of them different in a song, are made once each), the rest from the
    // longest its values can be written.
    class NumberTextLengths
    {
    public:
        size_t of (double value);

    private:
        std::unordered_map<juce::uint64, size_t> lengths;
    };

    size_t textBytesBound (NumberTextLengths& lengths) const;

    // The longest text of a real number (XmlElement's double text) and of an int.
    static constexpr size_t longestNumberText = 32;
    // What the bound takes a modifier's element to have at most, besides its uuid: attributes,
    // each a name of at most this length and a value no longer than a number's text (the
    // cycle's curves are counted apart).
    static constexpr size_t maxModulatorAttributes = 16;
    static constexpr size_t longestModulatorAttributeName = 16;

    //==============================================================================
    // Engine thread, modelLock held: records and picks the block's notes into the queue.
    void processBlock (const TrackBlockContext& context, ReservedEventQueue& queue);

    // Message thread: writes the notes recorded by the engine.
    void handleAsyncUpdate() override;

    //==============================================================================
    // Hand audition.

    // A set of notes to sound or release by hand.
    struct MonitorEntry
    {
        int count = 0;          // 0..128
        float velocity = 0.0f;  // 0.7 for sets made by auditionNotes
        int notes[128] = {};
    };

    // Message thread: sounds the notes (velocity 0.7) after releasing the set sounding now;
    // nothing for an empty list or the set already sounding.
    void auditionNotes (const std::vector<int>& notes);

    // Message thread: releases the set sounding now, on the output and channel it sounds on.
    void stopAudition();

    // Message thread: the track leaves the model (removed, replaced, undone away, its song
    // replaced), with modelLock held while a block may still reach it, or once it is out of
    // every list a block walks. What it sounds by hand is released where it sounds (in the
    // plug-in with the document's next block), and it lets go of its output.
    void leaveModel();

    // What the notes by hand of one host block go by: where their identities come from, and
    // the keys (per channel) struck on the block's first sample, by the song or by hand. A key
    // struck there is not struck or ended again by hand in that block: a note ended on the sample
    // it was struck is heard first, as a host orders the two, and then never ends.
    class HandBlock
    {
    public:
        explicit HandBlock (ReservedEventQueue& noteIds, bool strikesGoOut = true) noexcept
            : ids (noteIds), strikes (strikesGoOut) {}

        ReservedEventQueue& ids;
        // False while nothing may be struck (a bypassed block): strikes asked for are let go.
        const bool strikes;

        bool isStruck (int channel, int note) const noexcept { return struck[keyOf (channel, note)]; }
        void markStruck (int channel, int note) noexcept { struck.set (keyOf (channel, note)); }

    private:
        static size_t keyOf (int channel, int note) noexcept
        {
            return (size_t) (juce::jlimit (1, 16, channel) - 1) * (size_t) numNotes + (size_t) (note & 0x7f);
        }

        std::bitset<16 * numNotes> struck;
    };

    // Plug-in audio thread, modelLock held: the note-offs and note-ons asked for since the last
    // block, at the block's first sample, in the order they were asked for (a note shared by the
    // old and the new set is ended and struck again), through the sink that keeps to what sounds
    // there, each note by hand with an identity of its own. What must not go in this block (see
    // HandBlock), or does not fit, waits for the next with all that was asked for after it.
    void renderAuditionMidi (EventSink& sink, HandBlock& block);

    // Plug-in audio thread, modelLock held: whether renderAuditionMidi has anything to write.
    bool hasAuditionChanges() const noexcept;

    // Copies of a spin-locked entry, taken and stored whole under its lock word.
    static MonitorEntry readAuditionSlot (std::atomic<int>& lock, const MonitorEntry& entry) noexcept;
    static void writeAuditionSlot (std::atomic<int>& lock, MonitorEntry& entry, const MonitorEntry& value) noexcept;

    MonitorEntry getSoundingAudition() noexcept { return readAuditionSlot (soundingAuditionLock, soundingAudition); }

    //==============================================================================
    // Flags shared with the engine thread.
    std::atomic<int> mute { 0 };
    std::atomic<int> solo { 0 };
    std::atomic<int> rec { 0 };
    std::atomic<int> anySolo { 0 };
    std::atomic<int> midiOutChannel { 1 };

    // View state of the editors (message thread).
    int trackHeight = 108;
    bool stepView = true;
    double verticalZoom = 1.0;
    bool showDetailView = false;
    juce::Colour trackColour;
    bool foldMidiNote = false;

private:
    // The track's settings and chain from settings, its notes from notes (when it has any).
    struct Reading {};
    template <typename Notes>
    Track (Reading, TrevantDocument* document, Pattern* pattern, const juce::XmlElement& settings, const Notes* notes);
    template <typename Notes>
    void readNotes (const Notes& notesXml, int numSteps);
    friend class Pattern;

    using EntryRefs = std::vector<ScheduledNoteSet::iterator>;

    struct RecordSlot
    {
        double startBeat = 0.0;
        float velocity = 0.0f;
    };

    // A note the engine finished recording, waiting for the message thread.
    struct RecordedNote
    {
        int step = 0;
        int note = 0;
        float velocity = 0.0f;
        int durationTick = 0;
    };

    static constexpr int recordQueueSize = 1024;

    // The attributes of the "Track" element in the order they are written, as (name, value).
    template <typename Put>
    void putAttributes (Put&& put) const;

    void buildDefaultChain();
    void listenToModulators();
    void resizeGrid (int steps);
    void markDocumentChanged();

    // The stored cell, or null (no bounds test beyond the step's own).
    NoteEvent* storedCell (int step, int note) noexcept;
    const NoteEvent* storedCell (int step, int note) const noexcept;
    // A cell with no note and no selection flag has nothing to keep: it is dropped.
    void dropCellIfEmpty (int step, int note);

    // The cell written, listed when inside the range; no rebuild, no modified mark. The note
    // takes the identity given; without one, a note written over a note keeps that note's, and
    // a note written into an empty cell gets a new one.
    void writeCell (int step, int note, const NoteData& data, uint32_t identity = 0);
    // The cell cleared and unlisted; no rebuild, no modified mark. False when it was empty.
    // A selection flag stays on the cleared cell.
    bool clearCell (int step, int note);
    void relistAllNotes();
    // A note identity no note of this program has had yet (after four billion notes, one that
    // none has had for that long).
    static uint32_t newNoteIdentity() noexcept;

    // Schedule internals.
    bool hasLiveEntries (const NoteEvent& cell) const noexcept;
    void replaceSchedule (ScheduledNoteSet& newSet, EntryRefs& newRefs);
    void emptySchedule();
    ModulatorBypassSwitches getBypassSwitches() const noexcept;
    float subNoteVelocity (const NoteEvent& cell, int subNote) const noexcept;

    // Playback internals (engine thread).
    void recordInput (const TrackBlockContext& context);
    void playSchedule (const TrackBlockContext& context, ReservedEventQueue& queue);

    // Plays the schedule's entries in one window of the block (BlockContinuation::forEachWindow).
    void playWindow (const BlockContinuation::Window& window, const TrackBlockContext& context,
                     ReservedEventQueue& queue, int channel, MidiOutputPort* output);
    // Plays an entry the window holds, origin being the window's start in the schedule's beats.
    void scheduleEntry (const ScheduledNote& entry, const BlockContinuation::Window& window, double origin,
                        const TrackBlockContext& context, ReservedEventQueue& queue, int channel,
                        MidiOutputPort* output);
    // A note struck late is struck struckLateBy beats past its place; one that keeps its length
    // ends endsLateBy beats past its place.
    void emitScheduledNote (const ScheduledNote& entry, double start, double end, const TrackBlockContext& context,
                            ReservedEventQueue& queue, int channel, MidiOutputPort* output, double struckLateBy = 0.0,
                            double endsLateBy = 0.0);

    void applyRecordedNotes();

    juce::String uuid;
    NoteGrid noteGrid;
    juce::OwnedArray<Modulator> modulators;
    std::atomic<int> subdiv { defaultSubdiv };
    std::atomic<int> numSteps { 0 };
    juce::String name;
    juce::String midiOutID;
    bool selected = false;
    int numbering = 0;
    int lockedScaleKey = -1;
    std::unique_ptr<Scale> lockedScale;
    std::atomic<int64_t> noteRange;
    std::atomic<MidiOutputPort*> midiOutput { nullptr };
    uint64_t audibleAskedInBlock = ~(uint64_t) 0;
    bool audibleInAskedBlock = false;
    std::vector<TrackInfoUpdateListener*> infoListeners;

    std::map<int, DraggedNote> dragNotes;
    bool dragMoving = false;
    bool dragResizing = false;
    int dragDeltaSteps = 0;
    int dragDeltaNotes = 0;
    int dragAnchorNote = 0;

    // The schedule, read by the engine under scheduleLock. A spin lock, so the engine never
    // sleeps on it: rebuilds make the new set outside it and only swap it in under it.
    ScheduledNoteSet schedule;
    mutable std::atomic<int> scheduleLock { 0 };
    // The cells' references into the schedule (message thread), and the generation that
    // tells which cells still refer to the live set.
    EntryRefs entryRefs;
    uint32_t scheduleGeneration = 1;

    // Audition: what the user hears by hand (message thread only, under its lock word), and the
    // sets to sound or release on the audio thread, in the order they were asked for.
    struct AuditionChange
    {
        bool sound = false;
        int channel = 1;
        MonitorEntry entry;
    };
    std::atomic<int> soundingAuditionLock { 0 };
    MonitorEntry soundingAudition;
    // Where the sounding set went (message thread): its release goes there too.
    int soundingChannel = 1;
    MidiOutputPort* soundingOutput = nullptr;
    // Starts without blocks (the default keeps about 100 KB ready per track); the message
    // thread allocates them on its first audition, the audio thread never does.
    moodycamel::ConcurrentQueue<AuditionChange> auditionChanges { 0 };
    // A change taken from the queue that waits for a later host block, and how many of its
    // notes went already (audio thread, or under modelLock).
    AuditionChange waitingAuditionChange;
    bool auditionChangeWaits = false;
    int auditionNotesDone = 0;
    // What the hand's notes sound in the host's stream (audio thread, or under modelLock): per
    // key, the note's identity and its channel (handNoteOf), 0 when none.
    std::array<uint32_t, numNotes> handNotesSounding {};

    bool isHostedAudition() const noexcept;
    void releaseSoundingAudition (const MonitorEntry& sounding);

    // Recording (engine thread), and the notes it hands to the message thread.
    std::array<RecordSlot, numNotes> recordSlots {};
    juce::AbstractFifo recordFifo { recordQueueSize };
    std::vector<RecordedNote> recordQueue;
    std::atomic<bool> recorded { false };

    TrevantDocument* document = nullptr;
    Pattern* pattern = nullptr;

    juce::int64 flashDurationMs = defaultFlashDurationMs;
    std::optional<WrittenNotes> notesToShow;
    bool laneFlashActive = false;
    juce::int64 laneFlashStartMs = 0;
    int flashedLane = 0;
    juce::int64 cycleMarkersStartMs = 0;
    bool cycleMarkersActive = false;
    int cycleMarkerInterval = -1;
    int cycleMarkerOffset = 0;

    std::map<juce::String, std::unique_ptr<ModulationStateChangeAction>> pendingModulatorActions;

    // Probability draws (engine thread): the last outcome per note serial. Starts at "played",
    // so a later sub-note reached before its first one was ever drawn plays.
    juce::Random random { makeRandomSeed() };
    std::array<uint8_t, ScheduledNote::numSerials> probabilityDraws;

    bool bypassVelMod = false;
    bool bypassTimMod = false;
    bool bypassGenMod = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};


// A colour of the hue wheel blue, cyan, green, yellow, red, magenta for value in [min, max).
juce::Colour hueWheelColour (double value, double min, double max);

// A track's default colour: one of the sixteen of the hue wheel, by its numbering (negative
// numberings included).
juce::Colour defaultTrackColour (int numbering);

// "C", "C#/Db" ... "B" for 0..11; empty for anything else.
juce::String getPitchClassName (int pitchClass);
