#pragma once

#include "core/engine/EnginePosition.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class Pattern;
class TrevantDocument;

// One entry of the song: a pattern played from a start beat.
struct PatternInstance
{
    std::shared_ptr<Pattern> pattern;
    juce::String instanceUuid;
    bool selected = false;
    double start = 0.0;
};

// Told when the song's instances or their positions change. Listeners only repaint or lay out:
// some calls come while modelLock is held.
class SongInfoUpdateListener
{
public:
    virtual void songInfoUpdated() = 0;

protected:
    ~SongInfoUpdateListener() = default;
};

// The arrangement: pattern instances in play order, each starting where the one before ends.
// Every change of the instance list happens under modelLock, which the engine holds while it
// walks the song.
class Song
{
public:
    explicit Song (TrevantDocument* document = nullptr);
    virtual ~Song();

    void addSongInfoListener (SongInfoUpdateListener* listener);
    void removeSongInfoListener (SongInfoUpdateListener* listener);
    void notifySongListeners();

    const std::list<PatternInstance>& getInstances() const noexcept { return instances; }
    int getNumInstances() const noexcept { return (int) instances.size(); }

    // Makes the instance with this uuid the only selected one; nothing when none has it.
    void selectInstance (const juce::String& instanceUuid);

    // A new instance of the pattern before the instance at index (index = count appends); it
    // becomes the only selected instance.
    void insertInstance (int index, std::shared_ptr<Pattern> pattern);
    void duplicateSelectedInstances();
    void removeSelectedInstances();

    // Moves the instance at sourceIndex before the one at insertIndex (positions before the
    // move); false, changing nothing, when that is where it already stands.
    bool moveInstance (int insertIndex, int sourceIndex);

    bool containsPattern (const juce::String& patternUuid) const;
    void removeInstancesOfPattern (const juce::String& patternUuid);

    // Where the instances start and what the engine looks them up by.
    struct Positions
    {
        double totalLength = 0.0;
        std::map<double, const PatternInstance*> startMap;
        std::vector<const PatternInstance*> inOrder;
        std::vector<Pattern*> playedPatterns;
    };

    // Recomputes every start and the total length, then tells the listeners.
    void rebuildPositionMap();

    double getTotalLength() const noexcept { return positions.totalLength; }

    // The instances in song order, and the patterns they play, each once: kept with the
    // positions, under modelLock, so that the engine finds the instances near a position
    // without walking all of them.
    const std::vector<const PatternInstance*>& getInstancesInOrder() const noexcept { return positions.inOrder; }
    const std::vector<Pattern*>& getPlayedPatterns() const noexcept { return positions.playedPatterns; }

    // Looping: the position modulo the song length; otherwise unchanged.
    double wrapPosition (double beats) const noexcept;

    // The instance playing at a position, with the offset into it; null past the end of a
    // song that does not loop. Throws std::runtime_error ("Something wrong") when no instance
    // starts at or before the position (an empty song).
    const PatternInstance* getInstanceAt (double beats, double* offsetOut = nullptr) const;

    // Empties the song; loop is on again. Does not mark the document changed.
    void clear();

    std::unique_ptr<juce::XmlElement> createXml() const;

    // Replaces loop and instances from a "Song" element. Instances naming a pattern the
    // document does not have are passed over (the song reader refuses such a file first).
    void restoreFromXml (TrevantDocument& document, const juce::XmlElement& element);

    // Writes into a "Song" element what no undo step records, so that an undo or redo that
    // rebuilds the song from it keeps it as it is now: the loop flag and the selection flag of
    // every instance the song holds now. Given the element of the step's other side, only what
    // the step itself left alone (the same on both sides) is written, into both, and a selection
    // flag the step changed that the person changed since; an instance the step adds or removes
    // comes back as it was when it went.
    void putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide) const;

    // What a "Song" element holds, read before the song changes, so that only the exchange
    // needs modelLock.
    struct Contents
    {
        bool loop = true;
        std::list<PatternInstance> instances;
        Positions positions;
    };

    // The "Song" element a song of these contents writes.
    static std::unique_ptr<juce::XmlElement> createXml (const Contents& contents);

    using PatternLookup = std::function<std::shared_ptr<Pattern> (const juce::String& uuid)>;

    // Instances whose pattern the lookup does not find are passed over.
    static Contents readContents (const juce::XmlElement& element, const PatternLookup& findPattern);

    // Exchanges the song's loop flag and instances with those of contents, then tells the
    // listeners; contents then holds what the song held, for the caller to release outside
    // modelLock. The positions are placed before, outside the lock: under it the exchange takes
    // the same short time whatever the songs hold. Does not mark the document changed.
    void swapContents (Contents& contents);

    // The two steps of swapContents, for a caller that exchanges more under the same lock:
    // place the contents (the song does not hold them yet), then exchange them with modelLock
    // held, and tell the listeners once the lock is let go.
    static void place (Contents& contents);
    void exchangePlaced (Contents& contents);

    // Uuids of the patterns the element's instances name that the document does not have.
    static juce::StringArray findUnknownPatterns (const TrevantDocument& document, const juce::XmlElement& element);

    // Read by the engine at every block, written by the message thread: one atomic value.
    std::atomic<bool> loop { true };
    double lastRenderedPosition = EnginePosition::notRendered;

    // Loop on or off; a change marks the document changed (the flag is saved with the song).
    void setLoop (bool shouldLoop);

private:
    static std::unique_ptr<juce::XmlElement> createXml (bool loops, const std::list<PatternInstance>& played);
    void markDocumentChanged();

    // The patterns the instances of a list play, each once.
    static std::vector<std::shared_ptr<Pattern>> collectPatterns (const std::list<PatternInstance>& list);
    std::vector<std::shared_ptr<Pattern>> collectPatterns() const { return collectPatterns (instances); }
    // The patterns the instances played, kept alive by the caller while the instances change;
    // afterwards, under modelLock, those that left the model lose their queued events and are
    // returned, for the caller to let go of their tracks once the lock is let go
    // (TrevantDocument::patternsLeft).
    std::vector<std::shared_ptr<Pattern>> purgeDetached (const std::vector<std::shared_ptr<Pattern>>& formerlyPlayed);

    TrevantDocument* document = nullptr;
    ListenerList<SongInfoUpdateListener> listeners;
    // Sets every instance's start and makes the positions of the list.
    static void placeInstances (std::list<PatternInstance>& list, Positions& placed);

    Positions positions;
    std::list<PatternInstance> instances;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};
