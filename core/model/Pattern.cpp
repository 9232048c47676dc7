/*
 * Holds a pattern's ordered list of shared tracks with its length, name, uuid and last selected
 * track, reads and writes them as XML, and carries out the track edits. Changes the engine can see
 * are made under the document's model lock; new tracks are built before taking it, and removed
 * tracks are held in locals so they are freed after it. refreshAnySolo runs after each edit that
 * adds, removes or replaces tracks, so every track holds the same any-solo value. After an edit
 * the document is marked changed and its listeners told, outside the lock.
 */
#include "core/model/Pattern.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"
#include "core/files/XmlTextWriter.h"

#include <algorithm>
#include <limits>
#include <map>

namespace
{
// The follower uuid reported for a track that has no track after it, returned by uuidAfter and the
// add and insert methods.
const juce::String endOfTracks { "end" };
}

Pattern::Pattern (TrevantDocument* doc, const juce::String& patternName, int beats)
    : document (doc), name (patternName), numBeats (beats), uuid (makeUuid())
{
}

Pattern::Pattern (TrevantDocument* doc, const juce::XmlElement& element)
    : document (doc)
{
    // notify is false: a pattern being built has no listeners to tell yet.
    restoreFromXml (element, false);
}

Pattern::Pattern (TrevantDocument* doc, const ReadTree::Element& element, size_t& heapBytes)
    : document (doc)
{
    // The tracks' elements but their notes, made JUCE's together before any track is built:
    // their memory is then one stretch, not holes among the tracks' own.
    std::vector<std::pair<std::unique_ptr<juce::XmlElement>, const ReadTree::Element*>> tracksRead;
    size_t bytes = 0;

    for (auto* child : element.getChildIterator())
    {
        const auto* notes = XmlText::findChildIgnoringCase (*child, "Notes");
        // The Notes child is kept beside the track's built element, and both are later handed to
        // the Track constructor.
        tracksRead.emplace_back (child->toXmlElement (true, &bytes, notes), notes);
    }

    // heapBytes keeps the largest value across calls, so one variable can be passed through
    // several patterns.
    heapBytes = juce::jmax (heapBytes, bytes);

    // The lambda hands each pair to take, so restore builds each track from its settings element
    // and its notes element.
    restore (*element.toXmlElement (false), [&tracksRead] (auto&& take)
    {
        for (auto& [settings, notes] : tracksRead)
            take (*settings, notes);
    }, false);
}

Pattern::~Pattern()
{
    // Tracks still held elsewhere live on, but tell no view and point at no pattern any more;
    // the engine may read that pointer of a track it still reaches, so it is cleared under the
    // model lock. The lock is taken for those alone: the document's blocks wait while it is held,
    // and the others go with the pattern, freed without it, however many they are.
    std::vector<Track*> survivors;

    for (auto& track : tracks)
    {
        // A use count above one means some other owner still holds the track.
        if (track.use_count() > 1)
        {
            track->clearInfoListeners();
            survivors.push_back (track.get());
        }
    }

    if (! survivors.empty())
    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (auto* track : survivors)
            track->pattern = nullptr;
    }

    // The tracks with no other owner are freed here, outside the lock.
    tracks.clear();
}

//==============================================================================
int Pattern::indexOf (const Track* track) const noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == track)
            return (int) i;

    return -1;
}

juce::String Pattern::uuidAfter (int index) const
{
    // With 3 tracks, index 0 gives the uuid of track 1, and index 2 gives "end".
    return index + 1 < (int) tracks.size() ? tracks[(size_t) index + 1]->getUuid() : endOfTracks;
}

void Pattern::insertAt (int index, std::shared_ptr<Track> track)
{
    // The index is clamped, so -1 inserts at the front and anything past the end appends.
    tracks.insert (tracks.begin() + juce::jlimit (0, (int) tracks.size(), index), std::move (track));
}

std::shared_ptr<Track> Pattern::eraseAt (int index)
{
    // The document is told while the track is still in the list; callers here hold the model lock.
    if (document != nullptr)
        document->trackLeavesModel (*tracks[(size_t) index]);

    // The track is handed back so the caller decides where it is freed, which is after the lock.
    auto erased = std::move (tracks[(size_t) index]);
    tracks.erase (tracks.begin() + index);
    return erased;
}

void Pattern::refreshAnySolo() noexcept
{
    bool any = false;

    // any turns true at the first nonzero solo; the second loop then gives every track that same
    // value.
    for (auto& track : tracks)
        any = any || track->getSolo() != 0;

    for (auto& track : tracks)
        track->setAnySolo (any ? 1 : 0);
}

void Pattern::markChangedAndNotify (int docInfoFlags)
{
    if (document == nullptr)
        return;

    document->markChanged();
    document->notifyListeners (docInfoFlags, false);
}

std::shared_ptr<Track> Pattern::findTrackByUuid (const juce::String& trackUuid) const
{
    for (auto& track : tracks)
        if (track->getUuid() == trackUuid)
            return track;

    return {};
}

Track* Pattern::getSelectedTrack() const
{
    auto track = findTrackByUuid (lastSelectedTrack);
    return track.get();
}

int Pattern::getMaxTrackNumbering() const
{
    // While restore is reading, the new tracks are not in the list yet, so the highest numbering
    // read so far stands in for the list.
    if (readingMaxNumbering.has_value())
        return *readingMaxNumbering;

    int highest = -1;

    for (auto& track : tracks)
        highest = juce::jmax (highest, track->getNumbering());

    return highest;
}

int Pattern::getNextTrackNumbering() const
{
    const int highest = getMaxTrackNumbering();
    // At the int maximum the next numbering equals the highest instead of overflowing; an empty
    // pattern gives -1, so its first track is numbered 0.
    return highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Pattern::createXml (bool withNoteIdentities) const
{
    auto xml = std::make_unique<juce::XmlElement> ("Pattern");
    xml->setAttribute ("numBeats", numBeats);
    xml->setAttribute ("uuid", uuid);
    xml->setAttribute ("name", name);
    xml->setAttribute ("lastSelectedTrack", lastSelectedTrack);

    XmlText::ChildAppender children (*xml);

    // A track whose createXml returns null is left out of the pattern's element.
    for (auto& track : tracks)
        if (auto trackXml = track->createXml (false, withNoteIdentities))
            children.add (std::move (trackXml));

    children.link();

    return xml;
}

void Pattern::writeXml (XmlTextWriter& writer, bool withoutTracks) const
{
    writer.startElement ("Pattern");
    writer.attribute ("numBeats", numBeats);
    writer.attribute ("uuid", uuid);
    writer.attribute ("name", name);
    writer.attribute ("lastSelectedTrack", lastSelectedTrack);

    // With withoutTracks set, only the pattern's own attributes are written.
    if (! withoutTracks)
        for (auto& track : tracks)
            track->writeXml (writer);

    writer.endElement();
}

template <typename Element>
int Pattern::numBeatsToRead (const Element& element)
{
    return readNumBeats (element, defaultNumBeats);
}

template <typename Element>
int Pattern::readNumBeats (const Element& element, int current)
{
    // A length the engine could not loop over, or one too large to hold, keeps the current one.
    const int beats = XmlText::getInt (element, "numBeats", 0);
    // A missing attribute reads as 0 and, like a value above maxNumBeats, keeps current;
    // numBeatsToRead passes defaultNumBeats as current.
    return beats >= 1 && beats <= maxNumBeats ? beats : current;
}

// Explicit instantiations for both element types, so the template's body can stay in this file.
template int Pattern::numBeatsToRead (const juce::XmlElement&);
template int Pattern::numBeatsToRead (const ReadTree::Element&);

void Pattern::restoreFromXml (const juce::XmlElement& element, bool notify)
{
    restore (element, [&element] (auto&& take)
    {
        for (auto* child : element.getChildIterator())
            take (*child);
    }, notify);
}

template <typename ForEachTrack>
void Pattern::restore (const juce::XmlElement& element, ForEachTrack&& forEachTrack, bool notify)
{
    // All values are read into locals first, so a track that cannot be built leaves the pattern
    // unchanged.
    const auto newName = XmlText::getOwnString (element, "name", "Pattern");
    const auto newUuid = XmlText::getOwnString (element, "uuid");
    const int newNumBeats = readNumBeats (element, numBeats);
    const auto newLastSelected = XmlText::getOwnString (element, "lastSelectedTrack");

    // All tracks are built before anything changes: a track that cannot be read (an unknown
    // modifier type) leaves the pattern as it was.
    std::vector<std::shared_ptr<Track>> newTracks;

    {
        // A track without a numbering takes the highest of those read before it, plus one.
        readingMaxNumbering = -1;
        // Resets even if a Track constructor throws, so getMaxTrackNumbering goes back to scanning
        // the list.
        const juce::ScopeGuard stopReading { [this] { readingMaxNumbering.reset(); } };

        forEachTrack ([this, &newTracks] (auto&&... trackXml)
        {
            // The pack forwards one argument or two, matching the Track constructor for an element
            // alone or an element with its notes.
            newTracks.push_back (std::make_shared<Track> (document, this, trackXml...));
            // If the numberings read so far are 0 and 3, the maximum is 3, and the next track
            // without a numbering gets 4.
            readingMaxNumbering = juce::jmax (*readingMaxNumbering, newTracks.back()->getNumbering());
        });
    }

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        // The engine's pending events of this pattern are purged before its tracks are swapped
        // out; a pattern with no tracks skips it.
        if (document != nullptr && ! tracks.empty())
            document->purgeEventsOfPattern (this);

        name = newName;
        uuid = newUuid;
        numBeats = newNumBeats;
        lastSelectedTrack = newLastSelected;
        // The swap leaves the former tracks in newTracks, so they outlive the lock and are freed
        // afterwards.
        tracks.swap (newTracks);
        refreshAnySolo();

        if (notify && document != nullptr)
            document->getSong().rebuildPositionMap();
    }

    // The former tracks, out of the engine's reach now, let go of what they sound and are freed
    // after the lock.
    if (document != nullptr)
        TrevantDocument::tracksLeft (newTracks);

    if (notify && document != nullptr)
    {
        document->markChanged();
        document->notifyListeners (DocInfoFlag::patternProperties, false);
    }
}

void Pattern::putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide) const
{
    // The name and last selected track pass through setUnlessChanged together with the other
    // side's element.
    for (auto [attributeName, value] : { std::pair<const char*, juce::String> { "name", name },
                                         std::pair<const char*, juce::String> { "lastSelectedTrack", lastSelectedTrack } })
        XmlText::setUnlessChanged (element, otherSide, attributeName, value);

    // The other side's tracks are indexed by uuid, so each track element is paired with its
    // counterpart whatever the order.
    std::map<juce::String, juce::XmlElement*> otherTracks;

    if (otherSide != nullptr)
        for (auto* child : otherSide->getChildIterator())
            otherTracks[child->getStringAttribute ("uuid")] = child;

    for (auto* child : element.getChildIterator())
    {
        const auto trackUuid = child->getStringAttribute ("uuid");

        // Track elements whose uuid is not in this pattern are skipped.
        if (auto track = findTrackByUuid (trackUuid))
        {
            const auto other = otherTracks.find (trackUuid);
            track->putSettingsOutsideUndo (*child, other != otherTracks.end() ? other->second : nullptr);
        }
    }
}

//==============================================================================
bool Pattern::setName (const juce::String& newName)
{
    // Returns whether the name changed; an equal name marks nothing and tells no one.
    if (newName == name)
        return false;

    name = newName;
    markChangedAndNotify (DocInfoFlag::patternProperties);
    return true;
}

void Pattern::setNumBeats (int beats)
{
    // The same length, a negative one or one above maxNumBeats is ignored.
    if (beats == numBeats || beats < 0 || beats > maxNumBeats)
        return;

    {
        // The song's instance positions follow the length within the same lock: the engine never
        // sees a pattern's new length with the old positions.
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        // The tracks, the pattern's length and the position map all change inside one lock.
        for (auto& track : tracks)
            track->setNumBeats (beats);

        numBeats = beats;

        if (document != nullptr)
            document->getSong().rebuildPositionMap();
    }

    if (document != nullptr)
    {
        document->markChanged();
        document->notifyListeners (DocInfoFlag::patternProperties, false);
    }
}

void Pattern::rebuildAllSchedules()
{
    const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

    for (auto& track : tracks)
    {
        track->updateSchedule (true);
        track->notifyInfoListeners (TrackInfoFlag::modifiers);
    }
}

//==============================================================================
std::pair<juce::String, juce::String> Pattern::addNewTrack (const juce::String& trackName)
{
    juce::String newUuid;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        // Computed under the lock: if the highest numbering is 2, next is 3 and the default name
        // is "Track4"; widening to int64 keeps next + 1 from overflowing.
        const int next = getNextTrackNumbering();
        const auto finalName = trackName.isEmpty() ? "Track" + juce::String ((juce::int64) next + 1) : trackName;
        auto track = std::make_shared<Track> (document, this, numBeats, finalName, next);
        newUuid = track->getUuid();
        tracks.push_back (std::move (track));
        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
    // The new track is appended, so its follower is always "end".
    return { newUuid, endOfTracks };
}

std::pair<juce::String, juce::String> Pattern::insertTrackFromXml (const juce::XmlElement& element,
                                                                   const juce::String& beforeUuid)
{
    // Built and fitted before the engine is locked out.
    auto track = std::make_shared<Track> (document, this, element);
    // The track is fitted to this pattern's length before it is inserted.
    track->setNumBeats (numBeats);
    const auto newUuid = track->getUuid();
    juce::String following = endOfTracks;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        // When no track has beforeUuid, the track is appended and its follower stays "end".
        int index = (int) tracks.size();

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            if (tracks[i]->getUuid() == beforeUuid)
            {
                index = (int) i;
                following = beforeUuid;
                break;
            }
        }

        insertAt (index, std::move (track));
        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
    return { newUuid, following };
}

void Pattern::removeTrack (const juce::String& trackUuid)
{
    // Freed after the lock.
    std::shared_ptr<Track> removed;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        int index = -1;

        // The loop stops at the first match.
        for (size_t i = 0; i < tracks.size() && index < 0; ++i)
            if (tracks[i]->getUuid() == trackUuid)
                index = (int) i;

        // An unknown uuid leaves under the lock with nothing changed, and no notification is sent.
        if (index < 0)
            return;

        // removed keeps the track alive past the lock's scope, so it is freed outside it.
        removed = eraseAt (index);
        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::replaceTrackFromXml (const juce::String& trackUuid, const juce::XmlElement& element)
{
    // Built before the lock; when no track has the uuid, the replacement is dropped and listeners
    // are still notified.
    auto replacement = std::make_shared<Track> (document, this, element);
    // Freed after the lock.
    std::shared_ptr<Track> replaced;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            if (tracks[i]->getUuid() != trackUuid)
                continue;

            if (document != nullptr)
                document->trackLeavesModel (*tracks[i]);

            // The old track moves into replaced and the new one takes its slot, keeping the order.
            replaced = std::exchange (tracks[i], std::move (replacement));
            refreshAnySolo();
            break;
        }
    }

    markChangedAndNotify (DocInfoFlag::notesReplaced);
}

void Pattern::moveTrack (Track* track, int index)
{
    const int from = indexOf (track);

    if (from < 0)
        return;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        // index counts positions before the move, from 0 to size. With 5 tracks, moving track 1 to
        // index 4 erases it and inserts it at 3; an index of from or from + 1 leaves the order as
        // it is.
        const int to = juce::jlimit (0, (int) tracks.size(), index);

        if (to != from && to != from + 1)
        {
            auto moved = tracks[(size_t) from];
            tracks.erase (tracks.begin() + from);
            insertAt (to > from ? to - 1 : to, std::move (moved));
        }
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::removeSelectedTracks (const TrackWithFollowerCallback& removed)
{
    // Freed after the lock; room made before it.
    std::vector<std::shared_ptr<Track>> erased;
    // Counting first lets the pushes under the lock run without allocating.
    erased.reserve ((size_t) std::count_if (tracks.begin(), tracks.end(), [] (auto& t) { return t->isSelected(); }));

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        // i advances only past kept tracks, because erasing slides the next track into slot i.
        for (int i = 0; i < (int) tracks.size();)
        {
            if (! tracks[(size_t) i]->isSelected())
            {
                ++i;
                continue;
            }

            if (removed)
                removed (tracks[(size_t) i].get(), uuidAfter (i));

            erased.push_back (eraseAt (i));
        }

        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::duplicateSelectedTracks (const TrackWithFollowerCallback& added)
{
    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (int i = 0; i < (int) tracks.size(); ++i)
        {
            auto& source = tracks[(size_t) i];

            if (! source->isSelected())
                continue;

            std::shared_ptr<Track> copy = source->clone();
            copy->name = "Copied " + source->getName();

            // The follower is read before the insert, so it names the track that will come right
            // after the copy.
            if (added)
                added (copy.get(), uuidAfter (i));

            source->setSelected (false);
            insertAt (i + 1, std::move (copy));
            ++i;    // the copy is never copied again
        }

        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::extractSelectedNotesToNewTracks (const TrackCallback& before, const CopyCallback& after)
{
    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (int i = 0; i < (int) tracks.size(); ++i)
        {
            // A shared copy of the pointer keeps the source alive while tracks are inserted around
            // it.
            auto source = tracks[(size_t) i];

            if (! source->isSelected())
                continue;

            std::shared_ptr<Track> copy = source->clone();
            copy->name = "Copied " + source->getName();
            // Read before the insert, so it names the track after the copy.
            const auto following = uuidAfter (i);
            insertAt (i + 1, copy);

            if (before)
                before (source.get());

            source->setSelected (false);
            source->deleteSelectedNotes();

            // The copy keeps only the selected notes, still selected: with note A selected and B
            // not, inverting selects B, deleting removes B, and inverting again selects A. The
            // source has lost A just above.
            copy->invertNoteSelection();
            copy->deleteSelectedNotes();
            copy->invertNoteSelection();

            if (after)
                after (source.get(), copy.get(), following);

            ++i;
        }

        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::splitSelectedTracksByPitch (const TrackCallback& before, const TrackCallback& sourceDone,
                                          const TrackWithFollowerCallback& added)
{
    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (int i = 0; i < (int) tracks.size(); ++i)
        {
            auto source = tracks[(size_t) i];

            // A track playing fewer than two notes has nothing to split and is passed over.
            if (! source->isSelected() || source->getUsedNotes().size() < 2)
                continue;

            if (before)
                before (source.get());

            auto newTracks = source->splitByPitch();

            if (sourceDone)
                sourceDone (source.get());

            // Read before the inserts, so every new track reports the track that followed the
            // source.
            const auto following = uuidAfter (i);

            for (auto& newTrack : newTracks)
            {
                std::shared_ptr<Track> shared = std::move (newTrack);
                // The pre-increment places each new track after the previous one and moves i past
                // it, so the loop never visits the new tracks.
                insertAt (++i, shared);

                if (added)
                    added (shared.get(), following);
            }
        }

        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

void Pattern::appendTrack (std::shared_ptr<Track> track)
{
    if (track == nullptr)
        return;

    // Takes no lock and sends no notification.
    track->pattern = this;
    tracks.push_back (std::move (track));
    refreshAnySolo();
}

void Pattern::appendBuiltTracks (const std::vector<std::shared_ptr<Track>>& newTracks)
{
    if (newTracks.empty())
        return;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

        for (auto& track : newTracks)
        {
            // Each track is pointed at this pattern before it joins the list.
            track->pattern = this;
            tracks.push_back (track);
        }

        refreshAnySolo();
    }

    markChangedAndNotify (DocInfoFlag::trackOrder);
}

//==============================================================================
void Pattern::selectTrack (Track* clicked, bool keepOthers, bool range)
{
    if (tracks.empty())
        return;

    if (range)
    {
        // The search runs from the end; when the last selected track is not found, the anchor is
        // 0.
        int anchor = 0;

        for (int i = (int) tracks.size(); --i >= 0;)
        {
            if (tracks[(size_t) i]->getUuid() == lastSelectedTrack)
            {
                anchor = i;
                break;
            }
        }

        // A clicked track that is not in the pattern counts as index 0.
        const int clickedIndex = juce::jmax (0, indexOf (clicked));

        // Clicking the anchor itself changes nothing, not even the rec flags, and notifies no one.
        if (anchor == clickedIndex)
            return;

        // With the anchor at 1 and the click at 4, tracks 1 to 4 are selected; selections outside
        // the range stay.
        for (int i = juce::jmin (anchor, clickedIndex); i <= juce::jmax (anchor, clickedIndex); ++i)
            tracks[(size_t) i]->setSelected (true);

        if (clicked != nullptr)
            lastSelectedTrack = clicked->getUuid();
    }
    else
    {
        for (auto& track : tracks)
        {
            if (track.get() == clicked)
            {
                track->setSelected (true);
                lastSelectedTrack = track->getUuid();
            }
            else if (! keepOthers)
            {
                track->setSelected (false);
            }
        }
    }

    for (auto& track : tracks)
        track->setRec (track.get() == clicked ? 1 : 0);

    for (auto& track : tracks)
        track->notifyInfoListeners (TrackInfoFlag::settings);

    if (document != nullptr)
        document->notifyListeners (DocInfoFlag::trackSelection, false);
}

void Pattern::selectAllTracks()
{
    for (auto& track : tracks)
    {
        track->setSelected (true);
        // The last track ends up as the last selected one.
        lastSelectedTrack = track->getUuid();
    }

    for (auto& track : tracks)
        track->notifyInfoListeners (TrackInfoFlag::settings);

    if (document != nullptr)
        document->notifyListeners (DocInfoFlag::trackSelection, false);
}

void Pattern::setTrackSolo (Track* track, int solo)
{
    if (track == nullptr)
        return;

    track->setSolo (solo);
    updateSoloState();
}

void Pattern::setTrackMute (Track* track, int mute)
{
    if (track == nullptr)
        return;

    track->setMute (mute);

    // Muting a soloed track clears its solo; unmuting a track that is not soloed while another
    // track solos makes it solo too.
    if (mute == 1 && track->getSolo() != 0)
        track->setSolo (0);
    else if (mute == 0 && track->getSolo() == 0 && track->getAnySolo() == 1)
        track->setSolo (1);

    updateSoloState();
}

void Pattern::updateSoloState()
{
    // Every track's any-solo value is refreshed before the tracks are told, so listeners read the
    // new state.
    refreshAnySolo();

    for (auto& track : tracks)
        track->notifyInfoListeners (TrackInfoFlag::settings);
}
