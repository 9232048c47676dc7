#pragma once

#include "core/engine/EnginePosition.h"
#include "core/files/ReadTree.h"
#include "core/model/Track.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TrevantDocument;
class XmlTextWriter;

// One named, looping phrase: an ordered list of tracks sharing a length in whole beats.
//
// Every change of the track list's membership or order and of the length happens under
// modelLock, which the engine holds for a whole block; the notifications follow after it.
// A track leaving the list first has its queued engine events purged, so no event points at it.
class Pattern
{
public:
    static constexpr int defaultNumBeats = 8;
    static constexpr int maxNumBeats = 1024;     // refused beyond this when read from outside

    Pattern (TrevantDocument* document, const juce::String& name, int numBeats = defaultNumBeats);
    // Read from a "Pattern" element (the caller holds modelLock or the pattern is not shared yet).
    Pattern (TrevantDocument* document, const juce::XmlElement& element);
    // The same from a reader's tree: the tracks' notes are read where they are, the rest made
    // JUCE's elements while the pattern is read; heapBytes is raised to what those took.
    Pattern (TrevantDocument* document, const ReadTree::Element& element, size_t& heapBytes);
    virtual ~Pattern();

    const juce::String& getUuid() const noexcept { return uuid; }
    const juce::String& getName() const noexcept { return name; }
    int getNumBeats() const noexcept { return numBeats; }
    TrevantDocument* getDocument() const noexcept { return document; }

    const std::vector<std::shared_ptr<Track>>& getTracks() const noexcept { return tracks; }
    std::shared_ptr<Track> findTrackByUuid (const juce::String& trackUuid) const;
    Track* getSelectedTrack() const;
    int getMaxTrackNumbering() const;
    // The numbering of a track added now: the highest + 1, held at the largest int.
    int getNextTrackNumbering() const;

    // The length a pattern built from the element takes.
    template <typename Element>
    static int numBeatsToRead (const Element& element);

    // The "Pattern" element with every track; an undo step's snapshot names the identities of
    // the notes (Track::createXml).
    std::unique_ptr<juce::XmlElement> createXml (bool withNoteIdentities = false) const;
    // The same element as text (as XmlText::toText writes the tree); withoutTracks leaves
    // the tracks out.
    void writeXml (XmlTextWriter& writer, bool withoutTracks = false) const;
    void restoreFromXml (const juce::XmlElement& element, bool notify);
    // Writes into a "Pattern" element what no undo step records: the pattern's name, its last
    // selected track and, for each of its tracks that is still here, that track's own. With the
    // element of the step's other side, only what the step left alone, into both (as
    // Track::putSettingsOutsideUndo does).
    void putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide = nullptr) const;

    //==============================================================================
    // Properties.
    bool setName (const juce::String& newName);
    void setNumBeats (int beats);
    void rebuildAllSchedules();

    //==============================================================================
    // Track list. The pairs are (new track uuid, uuid of the following track or "end").
    std::pair<juce::String, juce::String> addNewTrack (const juce::String& trackName);
    std::pair<juce::String, juce::String> insertTrackFromXml (const juce::XmlElement& element,
                                                              const juce::String& beforeUuid);
    void removeTrack (const juce::String& trackUuid);
    void replaceTrackFromXml (const juce::String& trackUuid, const juce::XmlElement& element);
    void moveTrack (Track* track, int index);

    using TrackCallback = std::function<void (Track*)>;
    using TrackWithFollowerCallback = std::function<void (Track*, const juce::String& followingUuid)>;
    using CopyCallback = std::function<void (Track* source, Track* copy, const juce::String& followingUuid)>;

    void removeSelectedTracks (const TrackWithFollowerCallback& removed);
    void duplicateSelectedTracks (const TrackWithFollowerCallback& added);
    void extractSelectedNotesToNewTracks (const TrackCallback& before, const CopyCallback& after);
    void splitSelectedTracksByPitch (const TrackCallback& before, const TrackCallback& sourceDone,
                                     const TrackWithFollowerCallback& added);

    // For whoever builds a model that is not shared yet (a new song): appends without lock,
    // notification or modified mark.
    void appendTrack (std::shared_ptr<Track> track);

    // Appends tracks built (notes and schedules included) outside the lock for this pattern:
    // one list change under modelLock, then the modified mark and one notification.
    void appendBuiltTracks (const std::vector<std::shared_ptr<Track>>& newTracks);

    //==============================================================================
    // Selection, solo and mute (no lock, no modified mark).
    void selectTrack (Track* clicked, bool keepOthers, bool range);
    void selectAllTracks();
    void setTrackSolo (Track* track, int solo);
    void setTrackMute (Track* track, int mute);
    void updateSoloState();

    // Where the engine's last block of this pattern ended, wrapped into the pattern; written
    // and read only by the engine.
    double lastRenderedPosition = EnginePosition::notRendered;
    juce::String lastSelectedTrack;

private:
    int indexOf (const Track* track) const noexcept;
    juce::String uuidAfter (int index) const;
    void insertAt (int index, std::shared_ptr<Track> track);
    // modelLock held: the track leaves the model and the list; returned, for the caller to free
    // after the lock.
    std::shared_ptr<Track> eraseAt (int index);
    void refreshAnySolo() noexcept;
    void markChangedAndNotify (int docInfoFlags);
    template <typename Element>
    static int readNumBeats (const Element& element, int current);
    // Takes the settings of the element and the tracks forEachTrack hands to the function it
    // is given, one at a time, as what Track's constructor reads them from.
    template <typename ForEachTrack>
    void restore (const juce::XmlElement& settings, ForEachTrack&& forEachTrack, bool notify);

    TrevantDocument* document = nullptr;
    std::vector<std::shared_ptr<Track>> tracks;
    // While tracks are read: the highest numbering among those read so far.
    std::optional<int> readingMaxNumbering;
    juce::String name;
    int numBeats = defaultNumBeats;
    juce::String uuid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pattern)
};
