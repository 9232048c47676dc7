#pragma once

// The document's methods are implemented by topic: TrevantDocument.cpp (construction, listeners,
// view state), core/model/DocumentPatternList.cpp and DocumentArpeggiator.cpp (model edits),
// core/engine/DocumentEngine.cpp and DocumentHostBlock.cpp (the engine blocks), and in core/files/
// DocumentFiles.cpp (song files and file commands), DocumentPluginState.cpp, DocumentSettings.cpp
// and MidiFileExport.cpp.

#include "chords/TimingPatternGenerator.h"
#include "core/model/ActionManager.h"
#include "core/DocInfoFlag.h"
#include "core/engine/EventSinks.h"
#include "core/FileDialogResult.h"
#include "core/FileGlancer.h"
#include "core/Globals.h"
#include "core/ListenerList.h"
#include "core/engine/MidiProcessor.h"
#include "core/model/Pattern.h"
#include "core/engine/PlayHead.h"
#include "core/engine/ReservedEvent.h"
#include "core/files/SharedLog.h"
#include "core/model/Song.h"
#include "core/Waiter.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class ReadTree;

class TrevantDefaultLaF;
class DeviceManager;

// The one document and engine of a program or plug-in instance: song model, transport,
// settings, view state, undo history, listener list and the per-block MIDI engine.
class TrevantDocument : public MidiProcessor,
                        public PlayHead,
                        public juce::AsyncUpdater,
                        public FileGlancer,
                        public CommonBarModel,
                        public CommonBar::Listener
{
public:
    explicit TrevantDocument (bool hosted = false);
    ~TrevantDocument() override;

    //==============================================================================
    // Listeners and notifications (message thread).
    void addDocInfoListener (DocInfoUpdateListener* listener);
    void removeDocInfoListener (DocInfoUpdateListener* listener);
    void notifyListeners (int flags, bool async);
    int getNumDocInfoListeners() const noexcept { return (int) listeners.size(); }
    void markChanged();
    // The document counts as modified, but the song is not changed (how it is shown, saved with
    // it: a roll's view and fold, its lanes, a row's height, the compact controls; record arming;
    // an undo with nothing to undo): a refused plug-in state stands.
    void markViewChanged();
    bool isModified() const noexcept { return modified; }
    juce::String getFilePath() const { return filePath; }
    void handleAsyncUpdate() override;

    //==============================================================================
    // FileGlancer
    bool isAcceptableFile (const juce::File& file) override;

    // CommonBarModel
    bool isBypassed() override { return ! on.load(); }
    // The switch is saved with the song: a change marks it changed.
    void setBypassed (bool bypassed) override
    {
        if (on.exchange (! bypassed) == bypassed)
            markChanged();
    }
    int getZoomPercent() override { return 100; }
    void setZoomPercent (int) override {}

    // CommonBar::Listener
    void configClicked (juce::Component* source) override;
    // Closes edit gestures the views still hold open (a wheel burst on a modifier waiting for its
    // quiet time), so their step is recorded before an undo or redo and is the one undone. The
    // main component sets it; the core knows nothing of the views.
    std::function<void()> closeOpenGestures;

    void undoClicked (juce::Component* source) override;
    void redoClicked (juce::Component* source) override;
    void spotHelpToggled (bool) override {}

    //==============================================================================
    // Engine (MidiProcessor).
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& input,
                       MidiOutputPairs& outputs) TOLVANE_NONBLOCKING override;
    void handleIncomingMidi (const juce::MidiMessage& message) override;
    const juce::CriticalSection& getModelLock() const noexcept override { return modelLock; }

    // The model lock of the document that holds a part of the model (pattern, track, song). A
    // part no document holds, built apart as a test or a benchmark builds one, is reached by no
    // block: it takes a lock of its own that no document's block takes.
    static const juce::CriticalSection& modelLockOf (const TrevantDocument* document) noexcept;

    // One engine block inside a host block (plug-in, audio thread): passes the host's MIDI
    // through to the record-armed tracks of the current pattern, renders and emits over the
    // samples of this host block with the hand audition, and leaves in midi only what the
    // plug-in sends. The first form runs in the transport state read now; the second in the
    // state the caller's transport step decided for this block. Both return the tempo the
    // block rendered at, which is the tempo its time advances by.
    double processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) TOLVANE_NONBLOCKING;
    double processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                             TransportState transportState) TOLVANE_NONBLOCKING;

    // A host block in which the plug-in is bypassed: every waiting note-off goes out at sample
    // 0 and the queue is emptied, so nothing hangs while the host's MIDI passes unchanged.
    void releaseHostNotes (juce::MidiBuffer& midi) TOLVANE_NONBLOCKING;

    // Block steps, called with modelLock held by processBlock and by the plug-in's block.
    // numSamples is the length of the block being rendered; a position up to the continuation's
    // tolerance from where the last block ended, or from where a host's tempo step put it, is
    // drift, further is a jump.
    void renderTracks (bool patternMode, bool on, bool playing, bool record, double bpm,
                       bool songLoop, bool hold, const juce::MidiBuffer& input,
                       const juce::String& currentPatternUuid, EventSink& flushSink,
                       int numSamples, const EnginePosition::Continuation& continuation);
    void emitDueEvents (ReservedEventQueue& queue, double sampleRate, int blockSize,
                        bool patternMode, bool on, bool playing, double bpm, bool hold,
                        const juce::String& currentPatternUuid, EventSink& emitSink);

    // End of a block: acknowledges the hold word read at the block's start, unless the message
    // thread changed it meanwhile (then the next block sees the new value).
    void acknowledgeHold (uint16_t valueReadAtBlockStart) noexcept;

    // Where the audible position lies in the current pattern; message thread, no lock.
    double getPositionInCurrentPattern (bool& inCurrentPattern);

    // Remove queued events before their track, pattern or output leaves the model, so no
    // event points at a deleted object. The note-offs among them go out at the start of the
    // next block, after anything already sent, so no note hangs. Take modelLock themselves.
    void purgeEventsOf (const Track* track);
    void purgeEventsOfPattern (const Pattern* pattern);
    void purgeAllEvents();
    // An output that goes away: its events and its waiting note-offs are dropped.
    void purgeEventsOfOutput (const MidiOutputPort* output);

    // A track leaves the model (removed, replaced): its queued events are purged and what it
    // sounds by hand is released, where it sounds. Takes modelLock itself.
    void trackLeavesModel (Track& track);

    // Tracks, or the tracks of patterns, that have left the model (a pattern removed or
    // restored, the song replaced): out of every list a block walks, their queued events purged,
    // both under modelLock. What they still sound by hand is released, where it sounds. Called
    // once the lock is let go: no block reaches them any more, and the document's blocks would
    // otherwise wait while a large pattern's tracks are walked.
    static void tracksLeft (const std::vector<std::shared_ptr<Track>>& tracks);
    static void patternsLeft (const std::vector<std::shared_ptr<Pattern>>& patterns);

    // The note-off goes out at the start of the next block, after anything already sent (ending
    // nothing when its note no longer sounds). Takes modelLock itself.
    void releaseAtNextBlock (const ReservedEvent& noteOff);

    // Engine anomalies are posted here by the engine thread and written to the log later.
    EngineLogMailbox& getEngineLog() noexcept { return engineLog; }

    // Engine thread: some track has recorded notes waiting for the message thread. The engine
    // only sets flags; the message thread picks them up within a few milliseconds, so the
    // engine never posts a message (which locks and writes to a pipe).
    void noteRecordedNotes() noexcept { recordedNotesWaiting.store (true); }

    // Message thread: what the engine left for it (recorded notes, host transport changes, log
    // lines). Runs on a short timer; tests may call it directly.
    void collectEngineMail();

    //==============================================================================
    // Song model and pattern list (message thread). Every change of the list or of the
    // current pattern happens under modelLock; list positions are passed as the uuid of the
    // pattern that follows, or "end".
    const std::vector<std::shared_ptr<Pattern>>& getPatterns() const noexcept { return patterns; }
    std::shared_ptr<Pattern> getCurrentPattern() const { return currentPattern; }
    Song& getSong() noexcept { return *song; }

    // Makes the pattern current and tells the listeners 256 at once; no modified mark.
    void setCurrentPattern (std::shared_ptr<Pattern> pattern);

    // The first pattern of the list with that uuid; empty when none.
    std::shared_ptr<Pattern> findPatternByUuid (const juce::String& uuid) const;
    std::shared_ptr<Pattern> findPatternSharedByUuid (const juce::String& uuid) const;
    // Position in the list, -1 when none.
    int indexOfPattern (const juce::String& uuid) const;

    // Appends "Pattern<count + 1>" with a starter track and makes it current.
    Pattern* addNewPattern();
    // Inserts a copy named "Copy of <name>" with a fresh uuid right after the source and makes it
    // current; the second value is the uuid of the pattern after the source. {null, ""} when
    // no pattern has that uuid.
    std::pair<Pattern*, juce::String> duplicatePattern (const juce::String& uuid);
    // Builds a pattern from a "Pattern" element, inserts it before beforeUuid (appends when no
    // pattern has it) and makes it current.
    void insertPatternFromXml (const juce::String& beforeUuid, const juce::XmlElement& element);
    // Takes the pattern out of the list and returns the uuid of the one that followed it ("end"
    // when it was last or none matched); "" and no change when it is the only pattern. The
    // song's instances are left alone. notifyLater posts the 512 instead of sending it.
    juce::String removePattern (const juce::String& uuid, bool notifyLater);
    // Moves the pattern to newIndex; nothing when the index is outside the list or unchanged.
    void movePattern (const juce::String& uuid, int newIndex);
    // The first selected instance of the pattern in song order, else its first instance.
    const PatternInstance* findInstanceOfPattern (const juce::String& patternUuid) const;

    // Purges the events of a pattern that is in neither the list nor the song any more, so
    // none outlives its tracks, under modelLock; true when it did, and the caller lets the
    // pattern's tracks go (patternsLeft) once the lock is let go.
    bool purgeEventsIfDetached (const Pattern* pattern);

    // A new song: one pattern with one track, no file, not modified.
    void resetToNewSong();

    // Limits of what is read from outside: a song file or state chunk of at most maxSongBytes,
    // whose model takes at most songMemoryBudget; larger ones are refused before anything is
    // built or changed.
    static constexpr juce::int64 maxSongBytes = (juce::int64) 128 << 20;
    static constexpr size_t songMemoryBudget = (size_t) 2 << 30;

    // About the memory the model of these elements would take: what the reader holds against
    // songMemoryBudget.
    // For elements of JUCE's tree or of a ReadTree.
    template <typename Element>
    static size_t bytesToRead (const Element* patternsXml, std::common_type_t<const Element*> songXml);

    // The whole song as XML text; false when the stream refused some of it.
    bool writeSong (juce::OutputStream& out);

    // Writes the song only as far as it could be opened again: its model, as the reader reckons
    // it, within songMemoryBudget (checked before anything is written) and its text within
    // maxSongBytes (counted as it is written, in one pass; past the cap nothing more reaches
    // out). False with the reason in problem, also when out refuses a write; out then holds a
    // beginning that must not be used.
    bool writeSongWithin (juce::OutputStream& out, juce::String& problem);

    // What bytesToRead reckons for the song once it is written; without seeds, all of it but
    // the modifiers' shared random tables, counted many times faster.
    size_t bytesToKeep (bool withSeeds = true) const;

    // At least the length of the text writeSong writes, counted without writing the tracks (a
    // read checks what it takes against the cap with it).
    juce::int64 textBytesBound() const;

    // Reads a song document (the rest of the stream up to a zero byte) and applies it, all or
    // nothing: false when the text is not a song document or does not read, and the document
    // is then unchanged. Leaves the path, the modified flag and the undo history alone.
    bool readSong (juce::InputStream& in);

    // Reads the file as the song: on success the path is the file's, the song unmodified and
    // the undo history empty. On failure nothing changes and the user is told why: a file that
    // is not a regular file or is larger than maxSongBytes, a song of another format version,
    // one whose model would need more than songMemoryBudget. Only while the engine holds or has
    // never run.
    bool loadFromFile (const juce::File& file);

    // Writes the song file; false when it could not be written (the old file then stays): a
    // song that could not be opened again (writeSongWithin) is not written at all.
    // A backup only writes the file: path, modified flag and listeners are left alone. A path
    // in the song folders is written only while its folder, links followed, still lies in them.
    bool saveToFile (const juce::File& file, bool asBackup);

    // What to tell the user when saveToFile failed, with its reason when it knows one.
    juce::String getSaveErrorText (const juce::File& file) const;
    // Why the last save or state did not write the song; empty when it did, or did not know.
    juce::String getSaveProblem() const { return saveProblem; }

    // The folders songs are kept in: the user's songs ("userdata") and the plug-in's backups
    // ("backup"), in the program's data folder.
    static juce::Array<juce::File> getSongFolders();

    // The plug-in's state chunk: the file path (text and a zero byte), the modified flag (one
    // byte), then the song as writeSong writes it, up to the end. False for a song that could
    // not be read back (writeSongWithin; getSaveProblem says why): what was written then is no
    // chunk to give anyone.
    bool writePluginState (juce::OutputStream& out);

    // Reads a state chunk back, all or nothing: when its song reads, the song, path and
    // modified flag become those of the chunk and no waiting event is left pointing at a
    // replaced track; otherwise nothing changes and the result is false. A song of another
    // format version gives its settings only: the path and the flag stay, and the document
    // counts as modified. Every listener is refreshed either way (at once on the message
    // thread, else posted to it).
    bool readPluginState (juce::InputStream& in);

    // Why the song of the last plug-in state was not read, while the document still holds the
    // song that state left it, unchanged by the user since: a state that holds a song the
    // plug-in would not take (too large, or of a kind it does not know) or text that does not
    // read as a song. Empty otherwise (the last state read or held no text at all, or the song
    // was changed, opened or started anew since).
    juce::String getStateRefusal() const { return stateRefused ? stateRefusal : juce::String(); }

    //==============================================================================
    // File commands (message thread).

    // The modal "File" dialog holding the song file chooser, centred on the main component
    // found from `from`; onClose gets the dialog's result (FileDialogResult).
    void showFileDialog (juce::Component* from, ChooserMode mode, std::function<void (int)> onClose);
    // Ends the "File" dialog holding the chooser with that result; nothing when none is open.
    void closeFileDialog (int result = FileDialogResult::closed);

    // The chooser's callbacks: save under a path (asking before it overwrites a file other
    // than the current one), load a path (asking to save unsaved changes first), discard.
    void saveSongFileAs (const juce::String& path);
    void loadSongFile (const juce::String& path);

    // The chooser renamed (to) or deleted (to is empty) a song file or a folder: the song's own
    // file follows. A song whose file was deleted has none any more and counts as unsaved.
    void songFileMoved (const juce::File& from, const juce::File& to);

    // The New command: asks to save unsaved changes, then replaces the song by a new one once
    // the engine holds. Unsaved changes are given up only when the user says so.
    void newFile (juce::Component* from);

    // Song replacements while the engine may run: the hold is requested and the Waiter runs the
    // replacement once the engine has acknowledged it (at once when no block ever ran, at the
    // latest after its time-out), then the hold is released.
    void loadSongWhenIdle (const juce::String& path);
    void createNewSongWhenIdle();

    // True when the engine has acknowledged a hold, or never ran.
    bool isEngineHeld() const noexcept;

    //==============================================================================
    // Writes the notes of the current pattern (pattern mode) or of the whole song (song mode)
    // as "file.mid" in the program's private export folder, for dragging out of the window.
    // Returns that file, or an empty File when it could not be written.
    juce::File exportMidiFile();

    //==============================================================================
    // The arpeggiator generator's hooks (message thread).

    // The note nearest to the generator's requested centre that the selected track's locked
    // scale accepts, a tie going up; -1 without a current pattern, a selected track or such a note.
    int getArpeggiatorCentreNote();

    // The 16 row notes around that centre in the scale, ascending (the ends may lie outside
    // 0..127); empty without a selected track or when the centre is outside 0..127.
    std::vector<int> getArpeggiatorRowNotes();

    // Writes a generated run into the selected track of the current pattern with the
    // generator's insertion options, as one undo step. Changes nothing without a selected
    // track, without row notes, or in song mode when the pattern is in no instance.
    void putArpeggiatorSequence();

    // The same for any generator (the chord panel's too), its rows from its own hook, the play
    // head's step taken at playPosition (beats, song beats in song mode).
    void putGeneratedSequence (DefaultTimingGenerator& generator, double playPosition);

    //==============================================================================
    // Settings file "ApplicationSetting.xml". One that exists but does not read (not XML, not a
    // regular file, larger than maxSettingsBytes) is kept aside and the log says so; the
    // defaults stay and are written at the end. Kept files are never replaced, so the first
    // stays to be recovered: "ApplicationSetting.bad.xml", then ".bad-2.xml" up to
    // ".bad-<maxBadSettingsFiles>.xml", the last of which the newest replaces once all are taken.
    void readSettings();
    void writeSettings();
    static juce::File getSettingsFile();
    static constexpr int maxBadSettingsFiles = 10;
    static juce::File getBadSettingsFile (int number = 1);
    static constexpr juce::int64 maxSettingsBytes = (juce::int64) 16 << 20;

    //==============================================================================
    // View state of the editors.
    float convertPosition (float value, bool toBeat) const;
    void setHorizontalScroll (float newScroll);
    void repaintLanes();

    ActionManager& getActionManager() noexcept { return actionManager; }
    // The document's look-and-feel; views of this document draw with it.
    TrevantDefaultLaF& getLookAndFeel() const noexcept { return *lookAndFeel; }
    Waiter& getWaiter() noexcept { return waiter; }
    CategorizedFileChooserSaver* getFileChooser();   // message thread

    // Whether tracks build their schedules without the modifier chain: the document's switch,
    // or, while a song is being read, the switch of that song (its tracks are built before
    // the document takes its settings).
    bool isBypassingAllModifiers() const noexcept;

    //==============================================================================
    // The lock of this document's song model: pattern list, current pattern, patterns, tracks
    // and song. Held by the engine for a whole block, by live MIDI thru, and by the message
    // thread for every structural edit; re-entrant for its holder. Each document has its own, so
    // the blocks of instances in one process never wait for each other. Declared before the
    // model, whose parts take it until the last of them is gone.
    juce::CriticalSection modelLock;

    std::atomic<bool> on { true };
    std::atomic<bool> bypassAllMod { false };
    bool shrinkModCtrl = false;
    ReservedEventQueue reservedEvents;
    // Note-ons a flush takes from the queue before they went out, while it looks for their offs.
    UnsentNoteOns unsentNoteOns;
    BlockContinuation::OverdueNotes overdueNotes;

    int mainWindowWidth = 880;
    int mainWindowHeight = 600;
    DeviceManager* deviceManager = nullptr;
    float defaultVelocity = 90.0f / 127.0f;
    int centreNoteNo = 36;
    bool ignoreTrackWithoutNoteOnImport = true;
    bool dissolveByChannelOnImport = false;
    int channelAssignmentOnImport = 0;
    int fixedChannelOnImport = 1;
    int startChannelOnImport = 1;

    const bool hosted;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::atomic<bool> patternMode { true };
    juce::String memo;
    std::atomic<bool> record { false };
    std::atomic<bool> hostTransportChanged { false };
    std::atomic<bool> engineStarted { false };
    std::atomic<uint16_t> holdWord { 0 };

    int editTool = 0;
    std::vector<CopiedNote> noteClipboard;
    std::unique_ptr<DefaultTimingGenerator> chordGenerator;
    std::unique_ptr<DefaultTimingGenerator> arpeggiatorGenerator;
    bool autoScroll = true;
    std::atomic<double> nudgeOffsetMs { 0.0 };
    float horizontalScroll = 0.0f;
    float zoom = 20.0f;
    juce::Array<juce::Component*> pianoRollsToRepaint;
    juce::Array<juce::Component*> lanesToRepaint;
    double songZoom = 10.0;
    std::vector<std::pair<juce::int64, double>> playCursorTrail;
    double playCursorTrailMinX = 0.0;
    double playCursorTrailMaxX = 0.0;
    bool playCursorTrailWrapped = true;

    uint64_t blockCounter = 0;
    double endOfBlockBeat = 0.0;
    // Beats past the next block's start that blocks already played: a fall of the host's tempo
    // inside a block it did not split can leave more of the song played than the next block
    // reaches. Engine thread.
    double playedAhead = 0.0;
    // The last block whose windows played up to their end, as its start and the beats its tracks
    // played: where playing had reached while later blocks lie wholly behind it, in any loop's
    // beats exactly as those windows ended (EnginePosition::blockEnd). Engine thread.
    double playedUpToStart = 0.0;
    double playedUpToBeats = 0.0;

    void notePlayedUpTo (double start, double beats) noexcept
    {
        playedUpToStart = start;
        playedUpToBeats = beats;
    }

    double playedUpToIn (double loopLength) const noexcept
    {
        return EnginePosition::blockEnd (playedUpToStart, playedUpToBeats, loopLength);
    }

private:
    void renderPatternMode (bool on, bool playing, bool record, double bpm, bool hold,
                            const juce::MidiBuffer& input, const juce::String& currentPatternUuid,
                            EventSink& flushSink, int numSamples, const EnginePosition::Continuation& continuation);
    void renderSongMode (bool on, bool playing, bool record, double bpm, bool songLoop, bool hold,
                         const juce::MidiBuffer& input, EventSink& flushSink, int numSamples,
                         const EnginePosition::Continuation& continuation);
    // Calls play for each song instance whose notes may fall into a block of blockBeats from
    // position in a song of length beats, before and after beats around it included, in the
    // order the stretch meets them: a block's cost does not grow with the instances it does not
    // reach.
    template <typename Play>
    void forEachInstanceNear (double position, double blockBeats, double length, double before, double after,
                              Play&& play);
    void addMidiThru (const juce::MidiBuffer& input, ThruCopies& copies,
                      const juce::String& currentPatternUuid);
    static void makeRoomInQueue (void* document) noexcept;
    // Drops note-ons that never went out, with their offs, to free about this many events;
    // only those that waited for a block before, if asked. Returns the note-ons dropped.
    int dropUnsentNotes (int events, bool onlyLate) noexcept;
    // What a block reads of the transport once, at its start, with modelLock held.
    struct BlockSnapshot
    {
        uint16_t holdValue = 0;
        bool hold = false, playing = false, record = false, on = true, patternMode = true, songLoop = true;
        double bpm = defaultBpm;
        // Positions of the own clocks are exact; a host's may be rounded to its ticks, and may
        // follow a tempo change inside the last block.
        EnginePosition::Continuation continuation;
        juce::String currentUuid;
    };

    BlockSnapshot takeBlockSnapshot (TransportState state) const;

    // The part of a track's block context that is the same for every track of the block.
    TrackBlockContext makeTrackBlockContext (bool isOn, bool isPlaying, bool isRecording, double blockBpm,
                                             bool hold, const juce::MidiBuffer& input, int numSamples) const;

    // The steps every block shares: render, emit, and note where the block ends. In the plug-in
    // the notes by hand go first, on the block's first sample.
    void renderAndEmit (const BlockSnapshot& block, const juce::MidiBuffer& input,
                        EventSink& flushSink, EventSink& emitSink, int numSamples);

    // Plug-in: the notes asked for by hand since the last host block, on its first sample,
    // through the sink; with strikes false (a bypassed block) only their ends. Called once the
    // block's events are queued and before any is emitted.
    void renderHandNotes (EventSink& sink, double blockBpm, bool strikes);

    // Acknowledges the hold read at the block's start and counts the block.
    void finishBlock (const BlockSnapshot& block) noexcept;

    bool passesEmitTest (const ReservedEvent& event, bool patternMode, bool on, bool playing,
                         bool hold, const juce::String& currentPatternUuid) const;
    template <typename Predicate>
    void purgeEventsWhere (Predicate&& shouldGo);
    void flushOrphanNoteOffs (EventSink& flushSink);
    // A removed event's note-off to the flush sink; kept for the next block when it has no room.
    void flushNoteOff (EventSink& flushSink, const ReservedEvent& event);
    void postToListeners (int flags);

    // A song model: pattern list, current pattern and song.
    struct ModelParts
    {
        std::vector<std::shared_ptr<Pattern>> patterns;
        std::shared_ptr<Pattern> currentPattern;
        Song::Contents song;
    };

    // Every queued event goes (the note-offs at the next block) and the document's model is
    // exchanged with parts, under modelLock: parts' song is placed before (Song::place), so the
    // exchange takes the same short time whatever either model holds. parts then holds the
    // model the document had, which the caller lets go (modelLeft) and frees once the lock is let
    // go. The song's listeners are not told.
    void exchangeModel (ModelParts& parts);
    // Every track of a model that left the document, each once (patternsLeft); without the lock.
    static void modelLeft (const ModelParts& former);

    // A song document read and checked before anything of the document changes. After
    // applySong its model is the one that was replaced, to be freed outside modelLock.
    struct PreparedSong
    {
        bool on = true;
        int version = 0;
        int width = 880, height = 600;
        juce::String memo;
        double bpm = defaultBpm, shift = 0.0;
        bool bypassAllMod = false, patternMode = true, shrinkModCtrl = false;

        // Only a song of our format version replaces the model; others give their settings.
        bool replacesModel = false;
        ModelParts model;
    };

    // Null, with the reason in problem, when the text is not a song document, does not read,
    // or is beyond the limits of size and memory.
    // textBytes, when given, is set to the length of the text read; heapBytes to what the read
    // held in the heap while it ran (a copy of the text, the largest part of the tree it made
    // JUCE's elements of at once), given up by the time it returns.
    std::unique_ptr<PreparedSong> prepareSong (juce::InputStream& in, juce::String& problem, size_t* textBytes = nullptr,
                                               size_t* heapBytes = nullptr);
    std::unique_ptr<PreparedSong> prepareSong (const ReadTree& tree, juce::String& problem, size_t& heapBytes);
    void applySong (PreparedSong& song);
    // What a read lets go in the heap once it is over: what prepareSong held there (heapBytes)
    // and the model it replaced when it replaces one. Only reckoned where the process gives
    // memory back at all (zero elsewhere).
    size_t bytesLeftByRead (size_t heapBytes, bool replacesModel) const;
    // After a song was read (taken or not): gives the memory back to the system when the read
    // let go of much more of it than the song now held takes. Never in a plug-in
    // (Platform::mayReleaseFreeMemory).
    void releaseMemoryOfRead (size_t bytesLeft, bool songTaken) const;
    static constexpr size_t largeReadLeftover = (size_t) 64 << 20;

    // The read song, or null with the reason when the document it would make could not be
    // written within maxSongBytes.
    std::unique_ptr<PreparedSong> checkedForWriting (std::unique_ptr<PreparedSong> read, juce::String& problem) const;

    // The least the notes of these elements would be written as.
    template <typename Element>
    static juce::int64 smallestTextToRead (const Element* patternsXml);

    // What a song file holds: the song-wide settings, the memo, the patterns and the song, of
    // the document as it is or as it would be once a read song is applied.
    struct SongParts
    {
        bool on = true;
        double bpm = defaultBpm, shift = 0.0;
        bool bypassAllMod = false, patternMode = true, shrinkModCtrl = false;
        int width = 880, height = 600;
        const juce::String* memo = nullptr;
        const std::vector<std::shared_ptr<Pattern>>* patterns = nullptr;
        std::unique_ptr<juce::XmlElement> song;
    };

    SongParts currentSongParts() const;
    SongParts songPartsAfter (const PreparedSong& read) const;
    // False when the stream refused some of it.
    static bool writeSongParts (juce::OutputStream& out, const SongParts& parts, bool withoutTracks = false);
    // The length of the text writeSongParts writes, counted without keeping it.
    static juce::int64 songTextBytes (const SongParts& parts);
    // At least that length, counted without writing the tracks.
    static juce::int64 songTextBound (const SongParts& parts);

    // Keeps a settings file that is not used aside, and says so in the log.
    void keepSettingsFileAside (const juce::File& file, const juce::String& reason);
    // The settings file's element as writeSettings writes it, from the file's root (or none);
    // with these inputs open instead of those that are, when given.
    std::unique_ptr<juce::XmlElement> makeSettingsElement (std::unique_ptr<juce::XmlElement> root,
                                                           const juce::StringArray* inputs = nullptr) const;

    std::shared_ptr<Pattern> makeStarterPattern (const juce::String& name);
    // Tells the listeners at once on the message thread, else posts to it.
    void notifyFromAnyThread (int flags);
    void saveThen (juce::Component* from, std::function<void()> next);
    void showSaveError (const juce::File& file);
    void showReadError (const juce::File& file, const juce::String& problem);
    juce::Component* findDialogParent() const;

    std::vector<std::shared_ptr<Pattern>> patterns;
    std::unique_ptr<Song> song;
    // The bypass-all switch of the song being read, while its tracks are built (message thread).
    std::optional<bool> bypassAllOfSongBeingRead;
    ListenerList<DocInfoUpdateListener> listeners;
    std::unique_ptr<CategorizedFileChooserSaver> fileChooser;
    // The main component the last dialog was centred on; alerts are placed over it.
    juce::Component::SafePointer<juce::Component> dialogParent;
    juce::Component::SafePointer<juce::DialogWindow> settingDialog;
    Waiter waiter;
    std::unique_ptr<TrevantDefaultLaF> lookAndFeel;
    std::shared_ptr<Pattern> currentPattern;
    ActionManager actionManager;
    EngineLogMailbox engineLog;
    std::atomic<bool> recordedNotesWaiting { false };

    // See getStateRefusal.
    static constexpr const char* notASongProblem = "it is not a sequence file";
    std::atomic<bool> stateRefused { false };
    juce::String stateRefusal;

    struct EngineMailTimer : juce::Timer
    {
        explicit EngineMailTimer (TrevantDocument& d) : document (d) {}
        void timerCallback() override { document.collectEngineMail(); }
        TrevantDocument& document;
    };
    EngineMailTimer engineMailTimer { *this };
    // Note-offs of purged events, waiting for the next block; storage reserved up front.
    std::vector<ReservedEvent> orphanNoteOffs;
    // What the engine's notes sound, per key of the host's stream, or of each MIDI output.
    static constexpr int maxOutputsFollowed = 64;
    SoundingNotes soundingNotes { hosted ? 1 : maxOutputsFollowed };
    // What a host block sends, built here and then copied into the host's buffer; sized up
    // front so that steady blocks do not allocate.
    juce::MidiBuffer hostBlockOutput;
    // Host MIDI copied through, waiting for room in a host block.
    ThruCopies thruCopies;
    // Note-ons passed over by dropUnsentNotes, so each drop starts where the last one left off.
    uint32_t unsentNoteOnsCounted = 0;
    // The queue's insertions when the last host block ended.
    uint64_t insertionsBefore = 0;
    bool modified = false;
    juce::String filePath;
    juce::String saveProblem;
    std::vector<std::pair<MidiOutputPort*, int>> thruTargets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrevantDocument)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantDocument)
};
