// The song file and the document's file commands: writing and reading the song, saving,
// opening and starting anew, the "File" and "Setting" dialogs and their questions.

#include "core/TrevantDocument.h"

#include "core/Globals.h"
#include "core/XmlText.h"
#include "ui/SettingView.h"
#include "ui/TrevantDefaultLaF.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
// findMainComponentFrom walks up the parents until it finds a component with this name.
const juce::String mainComponentName { "TrevantMainComponent" };
// Only a file with this xmlver replaces the patterns and song; any other version applies just the
// header settings.
constexpr int songFormatVersion = 1;
constexpr int maxWindowSize = 10000;
// The chooser mode newFile uses to ask an unnamed song to be saved or discarded.
constexpr ChooserMode saveOrDiscardMode = 1;

// Everything up to the first zero byte or the end, as InputStream::readString reads it, but in
// blocks; a seekable stream is left just after the zero byte.
juce::String readSongText (juce::InputStream& in)
{
    // The stream is read in 16 KiB blocks. At a zero byte, only the bytes before it are kept, and
    // the stream is stepped back so the next read starts just after it. Example: a 100-byte read
    // with the zero at offset 40 keeps 40 bytes and moves back 100 - 40 - 1 = 59 bytes.
    juce::MemoryOutputStream bytes;
    char buffer[16384];

    for (;;)
    {
        const int count = in.read (buffer, (int) sizeof (buffer));

        if (count <= 0)
            break;

        if (auto* zero = static_cast<const char*> (std::memchr (buffer, 0, (size_t) count)))
        {
            const auto used = (int) (zero - buffer);
            bytes.write (buffer, (size_t) used);
            in.setPosition (in.getPosition() - (count - used - 1));
            break;
        }

        bytes.write (buffer, (size_t) count);
    }

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());
}

bool isSongRoot (const juce::XmlElement& root)
{
    const auto tag = XmlText::localTagName (root);
    // Both root tag names are accepted for reading; writeSong always writes "Tolvane".
    return tag == "Tolvane" || tag == "Trevant";
}

// A size the window could not have keeps the default.
int windowSize (const juce::XmlElement& root, const char* name, int fallback)
{
    const int value = root.getIntAttribute (name, fallback);
    // A size of 0, a negative size or one over 10000 gives the fallback.
    return value >= 1 && value <= maxWindowSize ? value : fallback;
}

const juce::XmlElement* firstChildElement (const juce::XmlElement* parent)
{
    // A null parent or a parent with only text children gives null.
    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            if (! child->isTextElement())
                return child;

    return nullptr;
}

juce::Component* findMainComponentFrom (juce::Component* from)
{
    // Returns null when no ancestor, the component itself included, has the main component's name.
    for (auto* c = from; c != nullptr; c = c->getParentComponent())
        if (c->getName() == mainComponentName)
            return c;

    return nullptr;
}

void ask (const juce::String& message, const juce::StringArray& buttons, juce::Component* over,
          std::function<void (int)> answered)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withMessage (message)
                       .withAssociatedComponent (over);

    for (auto& button : buttons)
        options = options.withButton (button);

    // JUCE passes the chosen button to answered: with two buttons the first is 1 and the second 0;
    // with three they are 1, 2 and 0. Escape gives 0.
    juce::AlertWindow::showAsync (options, std::move (answered));
}
}

//==============================================================================
bool TrevantDocument::writeSong (juce::OutputStream& out)
{
    // Always written as "Tolvane" with the current format version; flags are "1" or "0", and the
    // view mode is "pattern" or "song".
    juce::XmlElement root ("Tolvane");
    root.setAttribute ("on", on.load() ? "1" : "0");
    root.setAttribute ("bpm", bpm.load());
    root.setAttribute ("bypassAllMod", bypassAllMod.load() ? "1" : "0");
    root.setAttribute ("xmlver", songFormatVersion);
    root.setAttribute ("mainWindowWidth", mainWindowWidth);
    root.setAttribute ("mainWindowHeight", mainWindowHeight);
    root.setAttribute ("shiftPpq", shiftPpq.load());
    root.setAttribute ("viewMode", patternMode.load() ? "pattern" : "song");
    root.setAttribute ("shrinkModCtrl", shrinkModCtrl ? "1" : "0");

    root.createNewChildElement ("Memo")->addTextElement (memo);

    auto* patternsXml = root.createNewChildElement ("Patterns");
    for (auto& pattern : patterns)
        patternsXml->addChildElement (pattern->createXml().release());

    // prepareSong reads back only the first element child of "Songs".
    root.createNewChildElement ("Songs")->addChildElement (song->createXml().release());

    out << XmlText::toText (root);
    // Always reports success; saveToFile checks the stream's status and the written size itself.
    return true;
}

bool TrevantDocument::readSong (juce::InputStream& in)
{
    // Reading stops at the first zero byte.
    auto song = prepareSong (readSongText (in));

    if (song == nullptr)
        return false;

    applySong (*song);
    return true;
}

std::unique_ptr<TrevantDocument::PreparedSong> TrevantDocument::prepareSong (const juce::String& text)
{
    const auto root = XmlText::parse (text);

    if (root == nullptr || ! isSongRoot (*root))
        return nullptr;

    // Everything is read and checked before anything changes, so a file that does not read
    // leaves the document as it was.
    auto song = std::make_unique<PreparedSong>();
    song->on = root->getBoolAttribute ("on", true);
    // A missing xmlver reads as 0, which never equals the format version.
    song->version = root->getIntAttribute ("xmlver", 0);
    // Missing or impossible window sizes become 880 by 600.
    song->width = windowSize (*root, "mainWindowWidth", 880);
    song->height = windowSize (*root, "mainWindowHeight", 600);
    const auto* memoXml = XmlText::findChildIgnoringCase (*root, "Memo");
    song->memo = memoXml != nullptr ? memoXml->getAllSubText() : juce::String();

    // A tempo the transport cannot run at (missing, zero, negative, not finite) is the one
    // the engine plays such a tempo at; a shift that is not a number is none.
    song->bpm = sanitiseBpm (root->getDoubleAttribute ("bpm", 0.0));
    const double readShift = root->getDoubleAttribute ("shiftPpq", 0.0);
    song->shift = std::isfinite (readShift) ? readShift : 0.0;
    song->bypassAllMod = root->getBoolAttribute ("bypassAllMod", false);
    // Any viewMode other than "pattern" means song mode.
    song->patternMode = root->getStringAttribute ("viewMode", "pattern") == "pattern";
    song->shrinkModCtrl = root->getBoolAttribute ("shrinkModCtrl", false);

    song->replacesModel = song->version == songFormatVersion;

    if (! song->replacesModel)
        return song;

    try
    {
        // The tracks build their schedules with the song's own bypass switch.
        bypassAllOfSongBeingRead = song->bypassAllMod;
        // The guard clears the override even when a Pattern constructor throws.
        const juce::ScopeGuard readDone { [this] { bypassAllOfSongBeingRead.reset(); } };

        if (auto* patternsXml = XmlText::findChildIgnoringCase (*root, "Patterns"))
            for (auto* child : patternsXml->getChildIterator())
                if (! child->isTextElement())
                    song->patterns.push_back (std::make_shared<Pattern> (this, *child));
    }
    catch (const std::exception&)
    {
        // An unknown modifier type, or a song too large to hold.
        return nullptr;
    }

    // The document always has a pattern to show and play.
    if (song->patterns.empty())
        return nullptr;

    if (const auto* songXml = firstChildElement (XmlText::findChildIgnoringCase (*root, "Songs")))
    {
        // On duplicate UUIDs, emplace keeps the first pattern with that UUID.
        std::unordered_map<juce::String, std::shared_ptr<Pattern>> byUuid;

        for (auto& pattern : song->patterns)
            byUuid.emplace (pattern->getUuid(), pattern);

        // An instance must play a pattern of the file.
        for (auto* instanceXml : songXml->getChildIterator())
            if (byUuid.count (instanceXml->getStringAttribute ("patternUuid")) == 0)
                return nullptr;

        // Instances are resolved through the map; an unknown UUID would give null.
        song->songContents = Song::readContents (*songXml, [&byUuid] (const juce::String& uuid)
        {
            auto found = byUuid.find (uuid);
            return found != byUuid.end() ? found->second : nullptr;
        });
    }

    return song;
}

void TrevantDocument::applySong (PreparedSong& read)
{
    // on, the window size and the memo change outside the engine lock.
    on.exchange (read.on);
    mainWindowWidth = read.width;
    mainWindowHeight = read.height;
    memo = read.memo;

    {
        // Only the exchange happens under the engine's lock; the new model was built before and
        // the old one is released after it.
        const juce::ScopedLock lock (modelLock);
        bpm.exchange (read.bpm);
        bypassAllMod.exchange (read.bypassAllMod);
        shiftPpq.exchange (read.shift);
        patternMode.exchange (read.patternMode);
        shrinkModCtrl = read.shrinkModCtrl;

        // For another format version the current patterns and song stay; only the settings above
        // change.
        if (read.replacesModel)
        {
            // No waiting event may point at a track of the old song, and nothing it sounds by
            // hand is left sounding; the note-offs go out at the next block.
            wholeModelLeaves();
            patterns.swap (read.patterns);
            song->swapContents (read.songContents);
        }

        // The current pattern becomes the first pattern. The old pointer is parked in read, so it
        // too is released after the lock is dropped.
        read.formerCurrentPattern = std::exchange (currentPattern, patterns.front());
    }

    notifyFromAnyThread (DocInfoFlag::currentPattern);
}

void TrevantDocument::notifyFromAnyThread (int flags)
{
    // Tells notifyListeners whether the caller is off the message thread.
    notifyListeners (flags, ! juce::MessageManager::existsAndIsCurrentThread());
}

bool TrevantDocument::loadFromFile (const juce::File& file)
{
    bool read = false;

    {
        juce::FileInputStream in (file);
        // The scope closes the file before an error dialog shows or the document's state changes.
        read = in.openedOk() && readSong (in);
    }

    if (! read)
    {
        showReadError (file);
        return false;
    }

    filePath = file.getFullPathName();
    modified = false;
    // On success the document takes the file's path, is marked unmodified, loses its undo history
    // and notifies every listener with all flags.
    actionManager.clear();
    notifyListeners (DocInfoFlag::all, false);
    return true;
}

bool TrevantDocument::saveToFile (const juce::File& file, bool asBackup)
{
    // Written beside the target and moved over it, so a failed write leaves the old file.
    juce::TemporaryFile temp (file);

    {
        // Writes through a 16 KiB buffer into the temporary file beside the target.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return false;

        writeSong (out);
        // Flushing first makes the file size comparable to the stream position; a mismatch means
        // bytes were lost.
        out.flush();

        // A disk that fills up part way takes part of the song without reporting an error.
        if (out.getStatus().failed() || temp.getFile().getSize() != out.getPosition())
            return false;
    }

    // When the write fails or the move does not happen, TemporaryFile deletes its file and the
    // target stays as it was.
    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    // A backup leaves the document's path and modified state untouched.
    if (! asBackup)
    {
        filePath = file.getFullPathName();
        modified = false;
        notifyListeners (DocInfoFlag::fileName | DocInfoFlag::modifiedState, false);
    }

    return true;
}

//==============================================================================
juce::Component* TrevantDocument::findDialogParent() const
{
    // While the chooser shows, messages are placed over it; otherwise they go over the last main
    // component that opened a dialog.
    if (fileChooser->isShowing())
        return fileChooser.get();

    return dialogParent.getComponent();
}

void TrevantDocument::showSaveError (const juce::File& file)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Error")
                                      .withMessage ("The sequence could not be saved to "
                                                    + file.getFullPathName() + ". It is still open.")
                                      .withButton ("OK")
                                      .withAssociatedComponent (findDialogParent()),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

void TrevantDocument::showReadError (const juce::File& file)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Error")
                                      .withMessage (file.getFullPathName()
                                                    + " could not be read as a sequence. The open sequence is unchanged.")
                                      .withButton ("OK")
                                      .withAssociatedComponent (findDialogParent()),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

void TrevantDocument::showFileDialog (juce::Component* from, ChooserMode mode, std::function<void (int)> onClose)
{
    // One dialog at a time holds the chooser.
    if (auto* open = fileChooser->findParentComponentOfClass<juce::DialogWindow>())
    {
        // An open dialog is closed with the closed result and lets go of the chooser, which it
        // does not own, so the new dialog can hold it.
        open->exitModalState (FileDialogResult::closed);
        open->removeChildComponent (fileChooser.get());
    }

    fileChooser->setMode (mode);

    // Preselects the open file, or the unnamed-song row when the song has no path.
    if (filePath.isNotEmpty())
        fileChooser->selectFile (juce::File (filePath));
    else
        fileChooser->selectRowByTitle (unnamedSongName);

    auto* mainComponent = findMainComponentFrom (from);
    dialogParent = mainComponent;

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "File";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setNonOwned (fileChooser.get());
    options.componentToCentreAround = mainComponent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;

    auto* dialog = options.launchAsync();

    // Sets the document's look and feel only when the dialog does not already use it.
    if (&dialog->getLookAndFeel() != lookAndFeel.get())
        dialog->setLookAndFeel (lookAndFeel.get());

    // onClose receives the modal result the dialog exits with, such as saved or closed.
    if (onClose != nullptr)
        juce::ModalComponentManager::getInstance()->attachCallback (dialog, juce::ModalCallbackFunction::create (std::move (onClose)));
}

void TrevantDocument::closeFileDialog (int result)
{
    if (auto* dialog = fileChooser->findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void TrevantDocument::configClicked (juce::Component* source)
{
    auto* mainComponent = findMainComponentFrom (source);
    dialogParent = mainComponent;

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Setting";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setOwned (new SettingView (deviceManager, this));
    options.componentToCentreAround = mainComponent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    // Any earlier Setting dialog is deleted before a new one opens; deleting a null pointer does
    // nothing.
    delete settingDialog.getComponent();
    settingDialog = options.launchAsync();
    settingDialog->setLookAndFeel (lookAndFeel.get());
}

//==============================================================================
void TrevantDocument::saveSongFileAs (const juce::String& path)
{
    const juce::File file (path);
    // The callbacks do nothing when the document has gone by the time they run.
    juce::WeakReference<TrevantDocument> weak (this);

    auto save = [weak, file]
    {
        if (auto* document = weak.get())
        {
            if (document->saveToFile (file, false))
                document->closeFileDialog (FileDialogResult::saved);
            else
                document->showSaveError (file);   // the dialog stays open for another try
        }
    };

    // The question is asked only when an existing file other than the open song's file would be
    // overwritten; an unnamed song or the same path saves at once.
    const bool overwritesAnother = filePath.isNotEmpty() && path != filePath && file.existsAsFile();

    if (! overwritesAnother)
    {
        save();
        return;
    }

    ask ("You are about to overwrite a file that is different from the currently opened one. Continue ?",
         { "OK", "Cancel" }, findDialogParent(),
         [weak, save] (int answer)
         {
             // 1 is OK; Cancel or escape (0) closes the dialog without saving.
             if (answer == 1)
                 save();
             else if (auto* document = weak.get())
                 document->closeFileDialog (FileDialogResult::closed);
         });
}

void TrevantDocument::loadSongFile (const juce::String& path)
{
    // An unmodified song loads without asking.
    if (! modified)
    {
        loadSongWhenIdle (path);
        return;
    }

    juce::WeakReference<TrevantDocument> weak (this);

    ask ("Do you want to save changes ?", { "Yes", "No", "Cancel" }, findDialogParent(),
         [weak, path] (int answer)
         {
             auto* document = weak.get();

             // 1 is Yes, 2 is No, and 0 is Cancel or escape, which keeps everything as it is.
             if (document == nullptr || answer == 0)
                 return;

             if (answer == 2)
             {
                 document->loadSongWhenIdle (path);
                 return;
             }

             // Yes on a song without a file: the dialog stays open to name it.
             if (document->filePath.isEmpty())
             {
                 // The unnamed row is selected so the user can name the song in the open dialog.
                 document->fileChooser->selectRowByTitle (unnamedSongName);
                 return;
             }

             const juce::File current (document->filePath);

             // When the save fails, an error shows and the new file is not loaded.
             if (document->saveToFile (current, false))
                 document->loadSongWhenIdle (path);
             else
                 document->showSaveError (current);
         });
}

void TrevantDocument::newFile (juce::Component* from)
{
    if (! modified)
    {
        createNewSongWhenIdle();
        return;
    }

    juce::WeakReference<TrevantDocument> weak (this);
    juce::Component::SafePointer<juce::Component> source (from);

    // The question is placed over the main component that holds from.
    ask ("Do you want to save changes ?", { "Yes", "No", "Cancel" }, findMainComponentFrom (from),
         [weak, source] (int answer)
         {
             auto* document = weak.get();

             if (document == nullptr || answer == 0)
                 return;

             if (answer == 2)
             {
                 document->createNewSongWhenIdle();
                 return;
             }

             if (document->filePath.isEmpty())
             {
                 // Only a song that was saved or given up on purpose makes way for the new one.
                 document->showFileDialog (source.getComponent(), saveOrDiscardMode, [weak] (int result)
                 {
                     if (auto* d = weak.get())
                         if (result == FileDialogResult::discarded || ! d->isModified())
                             d->createNewSongWhenIdle();
                 });
                 return;
             }

             const juce::File current (document->filePath);

             if (document->saveToFile (current, false))
                 document->createNewSongWhenIdle();
             else
                 document->showSaveError (current);
         });
}

//==============================================================================
void TrevantDocument::loadSongWhenIdle (const juce::String& path)
{
    // holdWord is set to ask the engine to hold; waiter runs the load gated on isEngineHeld.
    holdWord.store (1);

    waiter.start ([this, path]
                  {
                      const bool loaded = loadFromFile (juce::File (path));
                      // The hold is released whether or not the load succeeded.
                      holdWord.store (0);

                      // A file that did not read leaves the dialog open for another choice.
                      if (loaded)
                          closeFileDialog (FileDialogResult::closed);
                  },
                  [this] { return isEngineHeld(); });
}

void TrevantDocument::createNewSongWhenIdle()
{
    holdWord.store (1);

    waiter.start ([this]
                  {
                      // The new song is built while the engine is held, then the hold is released
                      // and the dialog is closed.
                      resetToNewSong();
                      holdWord.store (0);
                      closeFileDialog (FileDialogResult::closed);
                  },
                  [this] { return isEngineHeld(); });
}
