#include "core/TrevantDocument.h"

#include "core/Globals.h"
#include "core/files/XmlText.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/TrevantDefaultLaF.h"

namespace
{
// Room for the note-off of every event the queue can hold, as a purge of a full queue leaves,
// and for a host block of three-byte messages.
constexpr int orphanNoteOffCapacity = ReservedEventQueue::defaultCapacity;
constexpr int hostBlockOutputBytes = HostBlockWriter::maxEvents * 12;
// Thru copies of 16 full host blocks of three-byte messages.
constexpr int thruCopyBytes = 16 * HostBlockWriter::maxEvents * 9;
}

TrevantDocument::TrevantDocument (bool isHosted)
    : hosted (isHosted)
{
    SharedLog::acquire();

    lookAndFeel = std::make_unique<TrevantDefaultLaF>();

    // A plug-in's document is built on the host's thread while the plug-in's own message thread
    // runs: the process-wide look is then set by the editor, on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    thruTargets.reserve (10);
    orphanNoteOffs.reserve (orphanNoteOffCapacity);
    if (hosted)
    {
        hostBlockOutput.ensureSize (hostBlockOutputBytes);
        thruCopies.reserve (thruCopyBytes);
        reservedEvents.setRoomMaker (&TrevantDocument::makeRoomInQueue, this);
    }
    engineMailTimer.startTimer (10);

    readSettings();

    song = std::make_unique<Song> (this);
    resetToNewSong();

    chordGenerator = std::make_unique<DefaultTimingGenerator>();
    arpeggiatorGenerator = std::make_unique<DefaultTimingGenerator>();
    arpeggiatorGenerator->centreNoteSource = [this] { return getArpeggiatorCentreNote(); };
    arpeggiatorGenerator->rowNotesSource = [this] { return getArpeggiatorRowNotes(); };
    arpeggiatorGenerator->onPutSequence = [this] { putArpeggiatorSequence(); };
}

TrevantDocument::~TrevantDocument()
{
    engineMailTimer.stopTimer();

    // Dialogs still open borrow the chooser and the look-and-feel: they go first.
    delete settingDialog.getComponent();
    if (fileChooser != nullptr)
        if (auto* dialog = fileChooser->findParentComponentOfClass<juce::DialogWindow>())
            delete dialog;

    arpeggiatorGenerator.reset();
    chordGenerator.reset();

    if (juce::MessageManager::existsAndIsCurrentThread()
        && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    {
        // The song is freed without the model lock, which a block still running takes: under it
        // the model is only exchanged for an empty one.
        ModelParts former;
        exchangeModel (former);
    }

    writeSettings();
    actionManager.clear();
    engineLog.drainToLog();
    cancelPendingUpdate();
    SharedLog::release();
}

const juce::CriticalSection& TrevantDocument::modelLockOf (const TrevantDocument* document) noexcept
{
    static const juce::CriticalSection ofNoDocument;
    return document != nullptr ? document->modelLock : ofNoDocument;
}

//==============================================================================
void TrevantDocument::addDocInfoListener (DocInfoUpdateListener* listener)
{
    listeners.add (listener);
}

void TrevantDocument::removeDocInfoListener (DocInfoUpdateListener* listener)
{
    listeners.remove (listener);
}

void TrevantDocument::notifyListeners (int flags, bool async)
{
    if (async)
    {
        postToListeners (flags);
        return;
    }

    listeners.call ([flags] (DocInfoUpdateListener& l) { l.docInfoUpdated (flags); });
}

void TrevantDocument::postToListeners (int flags)
{
    juce::WeakReference<TrevantDocument> weak (this);

    juce::MessageManager::callAsync ([weak, flags]
    {
        if (auto* document = weak.get())
            document->notifyListeners (flags, false);
    });
}

void TrevantDocument::markChanged()
{
    // A change of the song ends the standing of a refused plug-in state: the song is now one
    // the user made, and the host gets it again.
    const bool refusalEnds = stateRefused.exchange (false);

    if (modified && ! refusalEnds)
        return;

    modified = true;
    postToListeners (DocInfoFlag::modifiedState);
}

void TrevantDocument::markViewChanged()
{
    if (modified)
        return;

    modified = true;
    postToListeners (DocInfoFlag::modifiedState);
}

void TrevantDocument::collectEngineMail()
{
    engineLog.drainToLog();

    if (hostTransportChanged.load())
        handleAsyncUpdate();

    if (recordedNotesWaiting.exchange (false))
    {
        // Copies of the handles: writing notes may tell listeners who change the lists.
        auto snapshot = patterns;
        for (auto& pattern : snapshot)
        {
            auto tracks = pattern->getTracks();
            for (auto& track : tracks)
                track->handleAsyncUpdate();
        }
    }
}

void TrevantDocument::handleAsyncUpdate()
{
    if (hostTransportChanged.exchange (false))
        notifyListeners (DocInfoFlag::refresh, false);
}

//==============================================================================
bool TrevantDocument::isAcceptableFile (const juce::File& file)
{
    // The root element's tag, read from the file's start: the chooser asks about every song
    // file of a folder, and a whole parse of each would make a folder change slow.
    const auto tag = XmlText::readRootTagName (file);
    return tag == "Tolvane" || tag == "Trevant";
}

// As Ctrl+Z and Ctrl+Y: the song counts as changed, so an undo after a save is not lost on quit.
void TrevantDocument::undoClicked (juce::Component*)
{
    if (closeOpenGestures)
        closeOpenGestures();

    // With nothing to undo the press still counts as a change, as every press does, but it
    // changes nothing of the song: a refused plug-in state stands.
    if (! actionManager.canUndo())
    {
        markViewChanged();
        return;
    }

    actionManager.undo();
    markChanged();
}

void TrevantDocument::redoClicked (juce::Component*)
{
    if (closeOpenGestures)
        closeOpenGestures();

    if (! actionManager.canRedo())
    {
        markViewChanged();
        return;
    }

    actionManager.redo();
    markChanged();
}

//==============================================================================
void TrevantDocument::resetToNewSong()
{
    stateRefused = false;
    filePath.clear();
    modified = false;
    on.exchange (true);
    mainWindowWidth = 880;
    mainWindowHeight = 600;

    // Built before the engine is locked out, its schedule following the new song's bypass
    // switch; the empty song is placed as it is.
    ModelParts parts;

    {
        bypassAllOfSongBeingRead = false;
        const juce::ScopeGuard built { [this] { bypassAllOfSongBeingRead.reset(); } };
        parts.currentPattern = makeStarterPattern ("Pattern1");
    }

    parts.currentPattern->getTracks().front()->setRec (1);
    parts.patterns.push_back (parts.currentPattern);

    {
        const juce::ScopedLock lock (modelLock);
        bypassAllMod.exchange (false);
        bpm.exchange (80.0);
        shiftPpq.exchange (0.0);
        patternMode.exchange (true);
        exchangeModel (parts);
    }

    // What the old song sounds by hand is released; it is freed after the lock.
    modelLeft (parts);
    parts = {};

    song->notifySongListeners();
    notifyListeners (DocInfoFlag::currentPattern, false);
    actionManager.clear();
    notifyListeners (DocInfoFlag::all, false);
}

bool TrevantDocument::isBypassingAllModifiers() const noexcept
{
    return bypassAllOfSongBeingRead.value_or (bypassAllMod.load());
}

bool TrevantDocument::isEngineHeld() const noexcept
{
    return ! engineStarted.load() || holdWord.load() > 255;
}

//==============================================================================
float TrevantDocument::convertPosition (float value, bool toBeat) const
{
    const float pixelsPerBeat = (float) (zoom * 4.0);

    if (toBeat)
        return (horizontalScroll + value + 0.5f - 20.0f) / pixelsPerBeat;

    return pixelsPerBeat * value - horizontalScroll - 0.5f + 20.0f;
}

void TrevantDocument::setHorizontalScroll (float newScroll)
{
    horizontalScroll = newScroll;

    for (auto* component : pianoRollsToRepaint)
        component->repaint();
}

void TrevantDocument::repaintLanes()
{
    for (auto* component : lanesToRepaint)
        component->repaint();
}
