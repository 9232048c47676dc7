// The song file and the document's file commands: writing and reading the song, saving,
// opening and starting anew, the "File" dialog, the "Setting" dialog's opening and the questions.

#include "core/TrevantDocument.h"

#include "core/Globals.h"
#include "core/files/ReadTree.h"
#include "core/files/XmlReader.h"
#include "core/files/XmlText.h"
#include "core/files/XmlTextWriter.h"
#include "core/platform/DialogOwner.h"
#include "core/platform/Platform.h"
#include "modifiers/ModulatorFactory.h"
#include "modifiers/SeededRandomTable.h"
#include "ui/SettingDialog.h"
#include "ui/TrevantDefaultLaF.h"

#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

namespace
{
const juce::String mainComponentName { "TrevantMainComponent" };
constexpr int songFormatVersion = 1;
constexpr int maxWindowSize = 10000;
constexpr ChooserMode saveOrDiscardMode = 1;

// What the reader reckons a pattern, an instance of the song and a random table of the
// modifiers take, beside the tracks.
constexpr size_t patternBytes = sizeof (Pattern) + 256, instanceBytes = 256;
constexpr size_t randomTableBytes = SeededRandomTable::size * sizeof (float) + 64;

// Everything up to the first zero byte or the end, in blocks; a seekable stream is left just
// after the zero byte. False for text longer than a song may be.
bool readSongBlocks (juce::InputStream& in, juce::MemoryOutputStream& bytes)
{
    char buffer[16384];

    // Room for all of it at once where the length is known: the block otherwise grows a
    // megabyte at a time, copying what it holds each time, which made reading a long song
    // take time growing with the square of its length.
    if (const auto total = in.getTotalLength(); total >= 0)
        bytes.preallocate ((size_t) juce::jlimit ((juce::int64) 0, TrevantDocument::maxSongBytes, total - in.getPosition()) + 1);

    for (;;)
    {
        const int count = in.read (buffer, (int) sizeof (buffer));

        if (count <= 0)
            break;

        size_t used = (size_t) count;
        const auto* zero = static_cast<const char*> (std::memchr (buffer, 0, (size_t) count));

        if (zero != nullptr)
            used = (size_t) (zero - buffer);

        if ((juce::int64) (bytes.getDataSize() + used) > TrevantDocument::maxSongBytes)
            return false;

        bytes.write (buffer, used);

        if (zero != nullptr)
        {
            in.setPosition (in.getPosition() - (count - (int) used - 1));
            break;
        }
    }

    return true;
}

// The song's bytes: everything up to the first zero byte or the end, as InputStream::readString
// reads it, but in blocks; a seekable stream is left just after the zero byte. Bytes that are
// in memory already are used where they are, others are read into storage. False, with nothing
// kept, for text longer than a song may be.
bool readSongBytes (juce::InputStream& in, juce::MemoryBlock& storage, const char*& data, size_t& size)
{
    if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (&in))
    {
        const auto position = (size_t) memory->getPosition();
        const auto available = memory->getDataSize() - juce::jmin (position, memory->getDataSize());
        // An empty stream has no data at all: nothing to search.
        const auto* base = static_cast<const char*> (memory->getData());
        const auto* start = base != nullptr ? base + juce::jmin (position, memory->getDataSize()) : "";
        const auto* zero = available > 0 ? static_cast<const char*> (std::memchr (start, 0, available)) : nullptr;
        const auto length = zero != nullptr ? (size_t) (zero - start) : available;

        if ((juce::int64) length > TrevantDocument::maxSongBytes)
            return false;

        memory->setPosition ((juce::int64) (position + length + (zero != nullptr ? 1 : 0)));
        data = start;
        size = length;
        return true;
    }

    // The stream trims the block when it goes, which may move it.
    {
        juce::MemoryOutputStream bytes (storage, false);

        if (! readSongBlocks (in, bytes))
            return false;
    }

    data = static_cast<const char*> (storage.getData());
    size = storage.getSize();
    return true;
}

// The element of the song's memo: its text is the memo, whitespace alone included.
constexpr const char* memoTag = "Memo";

// The bytes parsed as XmlText::documentText reads them, UTF-8 without a copy. The text's tree may
// take only its budget (at most songMemoryBudget): treeTooLarge tells a text refused for it.
std::unique_ptr<ReadTree> parseSongBytes (const char* data, size_t size, bool& treeTooLarge, size_t& heapCopy)
{
    const auto budget = juce::jmin (XmlText::treeBudget (size), TrevantDocument::songMemoryBudget);
    const auto text = XmlText::documentText (data, size);
    juce::String error;

    if (text.converted.isNotEmpty())
        heapCopy = text.size;

    auto tree = XmlReader::parseTree (text.data, text.size, &error, budget, memoTag);
    treeTooLarge = tree == nullptr && error == XmlReader::treeTooLarge;
    return tree;
}

juce::String megabytes (juce::int64 bytes)
{
    return juce::String ((bytes + (1 << 20) - 1) >> 20) + " MB";
}

const juce::String tooLargeText { "it is larger than the " + megabytes (TrevantDocument::maxSongBytes) + " a sequence may have" };

bool isSongRoot (const ReadTree::Element& root)
{
    const auto tag = XmlText::localTagName (root);
    return tag == "Tolvane" || tag == "Trevant";
}

// A size the window could not have keeps the default.
int windowSize (const juce::XmlElement& root, const char* name, int fallback)
{
    const int value = XmlText::getInt (root, name, fallback);
    return value >= 1 && value <= maxWindowSize ? value : fallback;
}

const ReadTree::Element* firstChildElement (const ReadTree::Element* parent)
{
    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            if (! child->isTextElement())
                return child;

    return nullptr;
}

juce::Component* findMainComponentFrom (juce::Component* from)
{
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

    juce::AlertWindow::showAsync (options, std::move (answered));
}
}

//==============================================================================
TrevantDocument::SongParts TrevantDocument::currentSongParts() const
{
    SongParts parts;
    parts.on = on.load();
    parts.bpm = bpm.load();
    parts.bypassAllMod = bypassAllMod.load();
    parts.width = mainWindowWidth;
    parts.height = mainWindowHeight;
    parts.shift = shiftPpq.load();
    parts.patternMode = patternMode.load();
    parts.shrinkModCtrl = shrinkModCtrl;
    parts.memo = &memo;
    parts.patterns = &patterns;
    parts.song = song->createXml();
    return parts;
}

TrevantDocument::SongParts TrevantDocument::songPartsAfter (const PreparedSong& read) const
{
    SongParts parts;
    parts.on = read.on;
    parts.bpm = read.bpm;
    parts.bypassAllMod = read.bypassAllMod;
    parts.width = read.width;
    parts.height = read.height;
    parts.shift = read.shift;
    parts.patternMode = read.patternMode;
    parts.shrinkModCtrl = read.shrinkModCtrl;
    parts.memo = &read.memo;

    // The model is the song read, or the one it leaves in place.
    parts.patterns = read.replacesModel ? &read.model.patterns : &patterns;
    parts.song = read.replacesModel ? Song::createXml (read.model.song) : song->createXml();
    return parts;
}

bool TrevantDocument::writeSongParts (juce::OutputStream& out, const SongParts& parts, bool withoutTracks)
{
    XmlTextWriter writer (out);
    writer.startElement ("Tolvane");
    writer.attribute ("on", parts.on ? "1" : "0");
    writer.attribute ("bpm", parts.bpm);
    writer.attribute ("bypassAllMod", parts.bypassAllMod ? "1" : "0");
    writer.attribute ("xmlver", songFormatVersion);
    writer.attribute ("mainWindowWidth", parts.width);
    writer.attribute ("mainWindowHeight", parts.height);
    writer.attribute ("shiftPpq", parts.shift);
    writer.attribute ("viewMode", parts.patternMode ? "pattern" : "song");
    writer.attribute ("shrinkModCtrl", parts.shrinkModCtrl ? "1" : "0");

    writer.startElement (memoTag);
    writer.text (*parts.memo);
    writer.endElement();

    writer.startElement ("Patterns");
    for (auto& pattern : *parts.patterns)
        pattern->writeXml (writer, withoutTracks);
    writer.endElement();

    writer.startElement ("Songs");
    writer.element (*parts.song);
    writer.endElement();

    writer.endElement();
    return writer.finish();
}

juce::int64 TrevantDocument::songTextBytes (const SongParts& parts)
{
    CountingOutputStream counter;
    [[maybe_unused]] const bool counted = writeSongParts (counter, parts);   // a counter takes everything
    return counter.getPosition();
}

juce::int64 TrevantDocument::songTextBound (const SongParts& parts)
{
    // Everything but the tracks written and counted; the tracks counted from their values, and
    // what a pattern adds for holding them (its end tag on a line of its own).
    CountingOutputStream counter;
    writeSongParts (counter, parts, true);
    auto bytes = (size_t) counter.getPosition();
    Track::NumberTextLengths lengths;

    for (auto& pattern : *parts.patterns)
    {
        if (! pattern->getTracks().empty())
            bytes += std::char_traits<char>::length ("></Pattern>") + 2 + 4;

        for (auto& track : pattern->getTracks())
            bytes += track->textBytesBound (lengths);
    }

    return (juce::int64) bytes;
}

juce::int64 TrevantDocument::textBytesBound() const
{
    return songTextBound (currentSongParts());
}

bool TrevantDocument::writeSong (juce::OutputStream& out)
{
    // Written as it goes: a long song never stands as a tree and a text in memory at once.
    return writeSongParts (out, currentSongParts());
}

bool TrevantDocument::writeSongWithin (juce::OutputStream& out, juce::String& problem)
{
    if (const auto needed = bytesToKeep(); needed > songMemoryBudget)
    {
        problem = "opening it again would need about " + megabytes ((juce::int64) needed) + " of memory, more than the "
                + megabytes ((juce::int64) songMemoryBudget) + " a sequence may use";
        return false;
    }

    CappedOutputStream capped (out, maxSongBytes);
    const bool written = writeSong (capped);

    if (capped.isOverCap())
    {
        problem = "it would take " + megabytes (capped.getPosition()) + ", more than the " + megabytes (maxSongBytes)
                + " a sequence may have";
        return false;
    }

    // A refused write leaves a text with its end missing, never to be taken for the song.
    if (! written)
    {
        problem = "it could not be written";
        return false;
    }

    problem.clear();
    return true;
}

size_t TrevantDocument::bytesToKeep (bool withSeeds) const
{
    // As bytesToRead counts the song once written.
    std::set<int> seeds;
    size_t bytes = 0;

    for (auto& pattern : patterns)
    {
        bytes += patternBytes;

        for (auto& track : pattern->getTracks())
            bytes += track->bytesToKeep (withSeeds ? &seeds : nullptr);
    }

    return bytes + instanceBytes * (size_t) song->getNumInstances() + seeds.size() * randomTableBytes;
}

bool TrevantDocument::readSong (juce::InputStream& in)
{
    juce::String problem;
    size_t heapBytes = 0;
    auto song = prepareSong (in, problem, nullptr, &heapBytes);

    if (song == nullptr)
    {
        releaseMemoryOfRead (bytesLeftByRead (heapBytes, false), false);
        return false;
    }

    const auto bytesLeft = bytesLeftByRead (heapBytes, song->replacesModel);
    applySong (*song);
    song.reset();   // the model it replaced
    releaseMemoryOfRead (bytesLeft, true);
    return true;
}

size_t TrevantDocument::bytesLeftByRead (size_t heapBytes, bool replacesModel) const
{
    if (! Platform::mayReleaseFreeMemory())
        return 0;

    // A few tables of the old model's modifiers make no difference here.
    return heapBytes + (replacesModel ? bytesToKeep (false) : 0);
}

void TrevantDocument::releaseMemoryOfRead (size_t bytesLeft, bool songTaken) const
{
    // What the read held in the heap (and the old model) is gone, but its memory lies between
    // the new model's and would stay with the process. Decided from what this read held: the
    // heap's own count of free memory still counts memory given back before. As much as the
    // song taken holds stays: the next song read as large takes that much again, and what was
    // given back is taken again a page at a time, each page costing more than its share of
    // the read.
    if (bytesLeft < largeReadLeftover)
        return;

    if (bytesLeft >= largeReadLeftover + (songTaken ? bytesToKeep (false) : 0))
        Platform::releaseFreeMemory();
}

std::unique_ptr<TrevantDocument::PreparedSong> TrevantDocument::prepareSong (juce::InputStream& in, juce::String& problem,
                                                                          size_t* textBytes, size_t* heapBytes)
{
    juce::MemoryBlock storage;
    const char* data = nullptr;
    size_t size = 0;

    if (! readSongBytes (in, storage, data, size))
    {
        problem = tooLargeText;
        return nullptr;
    }

    if (textBytes != nullptr)
        *textBytes = size;

    bool treeTooLarge = false;
    size_t held = storage.getSize();
    size_t converted = 0;
    const auto tree = parseSongBytes (data, size, treeTooLarge, converted);
    storage.reset();
    held += converted;
    const juce::ScopeGuard tellHeld { [&] { if (heapBytes != nullptr) *heapBytes = held; } };

    if (treeTooLarge)
    {
        problem = "its text holds more elements than a sequence of its size may: reading it would need more than "
                + megabytes ((juce::int64) juce::jmin (XmlText::treeBudget (size), songMemoryBudget)) + " of memory";
        return nullptr;
    }

    if (tree == nullptr)
    {
        problem = notASongProblem;
        return nullptr;
    }

    size_t partBytes = 0;
    auto song = prepareSong (*tree, problem, partBytes);
    held = juce::jmax (held, partBytes);
    return song;
}

std::unique_ptr<TrevantDocument::PreparedSong> TrevantDocument::prepareSong (const ReadTree& tree, juce::String& problem,
                                                                          size_t& heapBytes)
{
    const auto* rootNode = tree.getRoot();

    if (rootNode == nullptr || ! isSongRoot (*rootNode))
    {
        problem = notASongProblem;
        return nullptr;
    }

    // The root's own settings are read from its attributes alone.
    const auto root = rootNode->toXmlElement (false);

    // Everything is read and checked before anything changes, so a file that does not read
    // leaves the document as it was.
    auto song = std::make_unique<PreparedSong>();
    song->on = root->getBoolAttribute ("on", true);
    song->version = XmlText::getInt (*root, "xmlver", 0);
    song->width = windowSize (*root, "mainWindowWidth", 880);
    song->height = windowSize (*root, "mainWindowHeight", 600);
    const auto* memoXml = XmlText::findChildIgnoringCase (*rootNode, memoTag);
    song->memo = memoXml != nullptr ? memoXml->getAllSubText() : juce::String();

    // A tempo the transport cannot run at (missing, zero, negative, not finite) is the one
    // the engine plays such a tempo at; a shift that is not a number or lies beyond the
    // shift's range is none.
    song->bpm = sanitiseBpm (XmlText::getDouble (*root, "bpm", 0.0));
    const double readShift = XmlText::getDouble (*root, "shiftPpq", 0.0);
    song->shift = std::abs (readShift) <= maxShift ? readShift : 0.0;
    song->bypassAllMod = root->getBoolAttribute ("bypassAllMod", false);
    song->patternMode = root->getStringAttribute ("viewMode", "pattern") == "pattern";
    song->shrinkModCtrl = root->getBoolAttribute ("shrinkModCtrl", false);

    song->replacesModel = song->version == songFormatVersion;

    if (! song->replacesModel)
        return checkedForWriting (std::move (song), problem);

    const auto* patternsXml = XmlText::findChildIgnoringCase (*rootNode, "Patterns");
    const auto* songNode = firstChildElement (XmlText::findChildIgnoringCase (*rootNode, "Songs"));

    // A small file can still ask for a great deal of memory (tracks, steps, notes): what the
    // new model needs is added up before any of it is built.
    const auto needed = bytesToRead (patternsXml, songNode);

    if (needed > songMemoryBudget)
    {
        problem = "it would need about " + megabytes (needed) + " of memory, more than the "
                + megabytes (songMemoryBudget) + " a sequence may use";
        return nullptr;
    }

    // A short text can also hold more notes than a song's text may, once every attribute of
    // every note is written: such a file is refused before it is built too (the exact length
    // of what it would write is checked once it is).
    if (const auto leastText = smallestTextToRead (patternsXml); leastText > maxSongBytes)
    {
        problem = "saved again it would take at least " + juce::String (leastText >> 20) + " MB, more than the "
                + megabytes (maxSongBytes) + " a sequence may have";
        return nullptr;
    }

    try
    {
        // The tracks build their schedules with the song's own bypass switch.
        bypassAllOfSongBeingRead = song->bypassAllMod;
        const juce::ScopeGuard readDone { [this] { bypassAllOfSongBeingRead.reset(); } };

        // A pattern at a time: its tracks' notes are read where they are, the rest is made
        // JUCE's elements, read and let go, their memory taken again by the next pattern's.
        if (patternsXml != nullptr)
            for (auto* child : patternsXml->getChildIterator())
                if (! child->isTextElement())
                    song->model.patterns.push_back (std::make_shared<Pattern> (this, *child, heapBytes));
    }
    catch (const InvalidModulatorError& error)
    {
        problem = "it uses a modifier this version does not know (\"" + error.getTypeName() + "\")";
        return nullptr;
    }
    catch (const std::exception&)
    {
        problem = "there is not enough memory to hold it";
        return nullptr;
    }

    // The document always has a pattern to show and play.
    if (song->model.patterns.empty())
    {
        problem = "it holds no pattern";
        return nullptr;
    }

    if (songNode != nullptr)
    {
        const auto songXml = songNode->toXmlElement();
        std::unordered_map<juce::String, std::shared_ptr<Pattern>> byUuid;

        for (auto& pattern : song->model.patterns)
            byUuid.emplace (pattern->getUuid(), pattern);

        // An instance must play a pattern of the file.
        for (auto* instanceXml : songXml->getChildIterator())
        {
            if (byUuid.count (instanceXml->getStringAttribute ("patternUuid")) == 0)
            {
                problem = "its song plays a pattern it does not hold";
                return nullptr;
            }
        }

        song->model.song = Song::readContents (*songXml, [&byUuid] (const juce::String& uuid)
        {
            auto found = byUuid.find (uuid);
            return found != byUuid.end() ? found->second : nullptr;
        });
    }

    return checkedForWriting (std::move (song), problem);
}

std::unique_ptr<TrevantDocument::PreparedSong> TrevantDocument::checkedForWriting (std::unique_ptr<PreparedSong> read,
                                                                                  juce::String& problem) const
{
    // What is taken must save and open again: a song whose text would grow past what a song
    // may have when it is written (every attribute written, with its full number, and every
    // character outside plain ASCII as a reference) is refused now, not at its next opening.
    // The tracks, most of a song, are counted without writing them, at least as long as they
    // would be written; only a song whose count passes the cap is written once to measure it.
    const auto parts = songPartsAfter (*read);
    auto bytes = songTextBound (parts);

    if (bytes > maxSongBytes)
        bytes = songTextBytes (parts);

    if (bytes > maxSongBytes)
    {
        problem = "saved again it would take " + megabytes (bytes) + ", more than the " + megabytes (maxSongBytes)
                + " a sequence may have";
        return nullptr;
    }

    return read;
}

template <typename Element>
size_t TrevantDocument::bytesToRead (const Element* patternsXml, std::common_type_t<const Element*> songXml)
{
    // A pattern or an instance is small next to a track; a random table of the modifiers is
    // shared by all of them with its seed.
    std::set<int> seeds;
    size_t bytes = 0;

    if (patternsXml != nullptr)
    {
        for (auto* patternXml : patternsXml->getChildIterator())
        {
            bytes += patternBytes;

            for (auto* trackXml : patternXml->getChildIterator())
                bytes += Track::bytesToRead (*trackXml, seeds);
        }
    }

    if (songXml != nullptr)
        bytes += instanceBytes * (size_t) songXml->getNumChildElements();

    return bytes + seeds.size() * randomTableBytes;
}

template size_t TrevantDocument::bytesToRead (const juce::XmlElement*, const juce::XmlElement*);
template size_t TrevantDocument::bytesToRead (const ReadTree::Element*, const ReadTree::Element*);

template <typename Element>
juce::int64 TrevantDocument::smallestTextToRead (const Element* patternsXml)
{
    juce::int64 notes = 0, tracks = 0;

    if (patternsXml != nullptr)
    {
        for (auto* patternXml : patternsXml->getChildIterator())
        {
            const int beats = Pattern::numBeatsToRead (*patternXml);

            // A track's own text (its attributes, its chain of modifiers) is most of a track
            // that holds few notes.
            for (auto* trackXml : patternXml->getChildIterator())
            {
                notes += (juce::int64) Track::notesToRead (*trackXml, beats);
                tracks += Track::smallestTextToRead (*trackXml);
            }
        }
    }

    return notes * Track::smallestNoteText() + tracks;
}

template juce::int64 TrevantDocument::smallestTextToRead (const juce::XmlElement*);
template juce::int64 TrevantDocument::smallestTextToRead (const ReadTree::Element*);

void TrevantDocument::applySong (PreparedSong& read)
{
    stateRefused = false;
    on.exchange (read.on);
    mainWindowWidth = read.width;
    mainWindowHeight = read.height;
    memo = read.memo;

    if (read.replacesModel)
    {
        read.model.currentPattern = read.model.patterns.front();
        Song::place (read.model.song);
    }

    {
        // Only the exchange happens under the model lock, which the document's blocks take: the
        // new model was built and placed before, and the old one is let go and freed after it.
        const juce::ScopedLock lock (modelLock);
        bpm.exchange (read.bpm);
        bypassAllMod.exchange (read.bypassAllMod);
        shiftPpq.exchange (read.shift);
        patternMode.exchange (read.patternMode);
        shrinkModCtrl = read.shrinkModCtrl;

        if (read.replacesModel)
            exchangeModel (read.model);
        else
            read.model.currentPattern = std::exchange (currentPattern, patterns.front());
    }

    // No waiting event points at a track of the old song any more, and nothing it sounds by
    // hand is left sounding: the note-offs go out at the next block.
    if (read.replacesModel)
    {
        modelLeft (read.model);
        song->notifySongListeners();
    }

    notifyFromAnyThread (DocInfoFlag::currentPattern);
}

void TrevantDocument::notifyFromAnyThread (int flags)
{
    notifyListeners (flags, ! juce::MessageManager::existsAndIsCurrentThread());
}

bool TrevantDocument::loadFromFile (const juce::File& file)
{
    juce::String problem;
    size_t heapBytes = 0;
    std::unique_ptr<PreparedSong> song;
    auto content = Platform::readRegularFile (file, maxSongBytes);

    switch (content.status)
    {
        case Platform::FileRead::read:
        {
            juce::MemoryInputStream in (content.data, false);
            song = prepareSong (in, problem, nullptr, &heapBytes);

            // A song of another format version would give only its settings: nothing of it is
            // taken, so a later Save cannot overwrite that file with the song open now.
            if (song != nullptr && ! song->replacesModel)
            {
                problem = "it was written in another format (version " + juce::String (song->version) + ")";
                song.reset();
            }
            break;
        }

        case Platform::FileRead::missing:     problem = "it does not exist"; break;
        case Platform::FileRead::notRegular:  problem = "it is not a regular file"; break;
        case Platform::FileRead::tooLarge:    problem = tooLargeText; break;
        case Platform::FileRead::unreadable:  problem = "it cannot be read"; break;
    }

    heapBytes += content.data.getSize();

    if (song == nullptr)
    {
        content.data.reset();
        releaseMemoryOfRead (bytesLeftByRead (heapBytes, false), false);
        showReadError (file, problem);
        return false;
    }

    const auto bytesLeft = bytesLeftByRead (heapBytes, true);
    applySong (*song);
    song.reset();
    content.data.reset();
    releaseMemoryOfRead (bytesLeft, true);

    filePath = file.getFullPathName();
    modified = false;
    actionManager.clear();
    notifyListeners (DocInfoFlag::all, false);
    return true;
}

juce::Array<juce::File> TrevantDocument::getSongFolders()
{
    const auto data = Platform::getProgramDataFolder();
    return { data.getChildFile (userDataFolderName), data.getChildFile (backupFolderName) };
}

bool TrevantDocument::saveToFile (const juce::File& file, bool asBackup)
{
    // A song that could not be opened again is not written at all: the old file stays, and
    // the user hears why.
    juce::MemoryOutputStream text;

    if (! writeSongWithin (text, saveProblem))
        return false;

    // A path in the song folders was checked when it was taken in, but a folder on it may have
    // been replaced by a link leading out since: it is checked again in the write itself.
    juce::Array<juce::File> stayWithin;

    for (const auto& folder : getSongFolders())
        if (file.isAChildOf (folder))
            stayWithin = getSongFolders();

    // Written beside the target and moved over it, so a failed or killed write leaves the old
    // file whole, and no temporary file is left for a song list to show.
    if (! Platform::replaceFileAtomically (file, text.getData(), text.getDataSize(), stayWithin))
        return false;

    if (! asBackup)
    {
        filePath = file.getFullPathName();
        modified = false;
        notifyListeners (DocInfoFlag::fileName | DocInfoFlag::modifiedState, false);
    }

    return true;
}

//==============================================================================
CategorizedFileChooserSaver* TrevantDocument::getFileChooser()
{
    // Made on first use, on the message thread: a plug-in's document is built on the host's
    // thread while the plug-in's own message thread already runs, and a view must not be
    // touched from both.
    if (fileChooser == nullptr)
    {
        fileChooser = std::make_unique<CategorizedFileChooserSaver> (this);
        fileChooser->onSave = [this] (const juce::String& path) { saveSongFileAs (path); };
        fileChooser->onLoad = [this] (const juce::String& path) { loadSongFile (path); };
        fileChooser->onClose = [this] { closeFileDialog (FileDialogResult::discarded); };
        fileChooser->onMoved = [this] (const juce::File& from, const juce::File& to) { songFileMoved (from, to); };
    }

    return fileChooser.get();
}

juce::Component* TrevantDocument::findDialogParent() const
{
    if (fileChooser != nullptr && fileChooser->isShowing())
        return fileChooser.get();

    return dialogParent.getComponent();
}

juce::String TrevantDocument::getSaveErrorText (const juce::File& file) const
{
    return "The sequence could not be saved to " + file.getFullPathName()
         + (saveProblem.isNotEmpty() ? ": " + saveProblem : juce::String()) + ". It is still open.";
}

void TrevantDocument::showSaveError (const juce::File& file)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Error")
                                      .withMessage (getSaveErrorText (file))
                                      .withButton ("OK")
                                      .withAssociatedComponent (findDialogParent()),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

void TrevantDocument::showReadError (const juce::File& file, const juce::String& problem)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Error")
                                      .withMessage (file.getFullPathName() + " could not be read as a sequence: "
                                                    + problem + ". The open sequence is unchanged.")
                                      .withButton ("OK")
                                      .withAssociatedComponent (findDialogParent()),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

void TrevantDocument::showFileDialog (juce::Component* from, ChooserMode mode, std::function<void (int)> onClose)
{
    getFileChooser();

    // One dialog at a time holds the chooser.
    if (auto* open = fileChooser->findParentComponentOfClass<juce::DialogWindow>())
    {
        open->exitModalState (FileDialogResult::closed);
        open->removeChildComponent (fileChooser.get());
    }

    fileChooser->setMode (mode);
    // Songs saved since the last showing (quit, plug-in backups, other programs) are listed.
    fileChooser->refreshRows();

    if (filePath.isNotEmpty())
        fileChooser->selectFile (juce::File (filePath));
    else
        fileChooser->selectRowByTitle (unnamedSongName);

    auto* mainComponent = findMainComponentFrom (from);
    dialogParent = mainComponent;

    // The dialog opens at the chooser's size: a size it cannot be used at is not kept.
    fileChooser->setSize (juce::jmax (fileChooser->getWidth(), CategorizedFileChooserSaver::minimumWidth),
                          juce::jmax (fileChooser->getHeight(), CategorizedFileChooserSaver::minimumHeight));

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "File";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setNonOwned (fileChooser.get());
    options.componentToCentreAround = mainComponent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;

    auto* dialog = DialogOwner::launchAsync (options, mainComponent);

    if (&dialog->getLookAndFeel() != lookAndFeel.get())
        dialog->setLookAndFeel (lookAndFeel.get());

    dialog->setResizeLimits (CategorizedFileChooserSaver::minimumWidth + dialog->getWidth() - fileChooser->getWidth(),
                             CategorizedFileChooserSaver::minimumHeight + dialog->getHeight() - fileChooser->getHeight(),
                             32768, 32768);

    // The window would keep the keys itself, taking them from the name field again whenever the
    // system hands it the focus (at once without a window manager, a moment later with one).
    dialog->setWantsKeyboardFocus (false);
    fileChooser->giveKeysToNameField();

    if (onClose != nullptr)
        juce::ModalComponentManager::getInstance()->attachCallback (dialog, juce::ModalCallbackFunction::create (std::move (onClose)));
}

void TrevantDocument::closeFileDialog (int result)
{
    if (fileChooser == nullptr)
        return;

    if (auto* dialog = fileChooser->findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void TrevantDocument::configClicked (juce::Component* source)
{
    auto* mainComponent = findMainComponentFrom (source);
    dialogParent = mainComponent;

    delete settingDialog.getComponent();
    settingDialog = SettingDialog::launch (deviceManager, *this, mainComponent);
    settingDialog->setLookAndFeel (lookAndFeel.get());
}

//==============================================================================
void TrevantDocument::saveSongFileAs (const juce::String& path)
{
    const juce::File file (path);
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

    // A song without a file asks too: the file there is another song all the same.
    const bool overwritesAnother = path != filePath && file.existsAsFile();

    if (! overwritesAnother)
    {
        save();
        return;
    }

    ask ("You are about to overwrite a file that is different from the currently opened one. Continue ?",
         { "OK", "Cancel" }, findDialogParent(),
         [weak, save] (int answer)
         {
             if (answer == 1)
                 save();
             else if (auto* document = weak.get())
                 document->closeFileDialog (FileDialogResult::closed);
         });
}

void TrevantDocument::loadSongFile (const juce::String& path)
{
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
                 document->getFileChooser()->selectRowByTitle (unnamedSongName);
                 return;
             }

             const juce::File current (document->filePath);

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

void TrevantDocument::songFileMoved (const juce::File& from, const juce::File& to)
{
    if (filePath.isEmpty())
        return;

    const juce::File current (filePath);

    if (current.getFullPathName() != from.getFullPathName() && ! current.isAChildOf (from))
        return;

    if (to == juce::File())
    {
        filePath.clear();
        markChanged();
    }
    else
    {
        const auto moved = current.getFullPathName() == from.getFullPathName()
                               ? to
                               : to.getChildFile (current.getRelativePathFrom (from));
        filePath = moved.getFullPathName();
    }

    notifyListeners (DocInfoFlag::fileName, false);
}

//==============================================================================
void TrevantDocument::loadSongWhenIdle (const juce::String& path)
{
    holdWord.store (1);

    waiter.start ([this, path]
                  {
                      const bool loaded = loadFromFile (juce::File (path));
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
                      resetToNewSong();
                      holdWord.store (0);
                      closeFileDialog (FileDialogResult::closed);
                  },
                  [this] { return isEngineHeld(); });
}
