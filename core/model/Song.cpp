/*
 * Keeps the arrangement as a list of pattern instances plus derived positions that the engine
 * reads under modelLock: the start map, the order, the played patterns and the total length. Each
 * edit changes the list under the lock, then rebuildPositionMap re-places every instance and tells
 * the listeners. Edits that may drop a pattern from play collect the played patterns first,
 * keeping them alive. Under the lock they purge the events of those left detached, and after it
 * they hand them to TrevantDocument::patternsLeft. A whole-song replacement reads and places its
 * new contents outside the lock, so only a swap happens inside it.
 */
#include "core/model/Song.h"

#include "core/engine/EnginePosition.h"
#include "core/Globals.h"
#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_set>

Song::Song (TrevantDocument* owner) : document (owner) {}

Song::~Song() = default;

void Song::addSongInfoListener (SongInfoUpdateListener* listener)
{
    listeners.add (listener);
}

void Song::removeSongInfoListener (SongInfoUpdateListener* listener)
{
    listeners.remove (listener);
}

void Song::notifySongListeners()
{
    listeners.call ([] (SongInfoUpdateListener& l) { l.songInfoUpdated(); });
}

void Song::markDocumentChanged()
{
    if (document != nullptr)
        document->markChanged();
}

void Song::selectInstance (const juce::String& instanceUuid)
{
    auto found = std::find_if (instances.begin(), instances.end(),
                               [&] (const PatternInstance& i) { return i.instanceUuid == instanceUuid; });
    if (found == instances.end())
        return;

    {
        // The engine reads the flags while it records into the selected instance.
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        // Clears every flag first so that exactly the found instance ends up selected.
        for (auto& instance : instances)
            instance.selected = false;
        found->selected = true;
    }

    notifySongListeners();
}

void Song::insertInstance (int index, std::shared_ptr<Pattern> pattern)
{
    if (pattern == nullptr)
        return;

    const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
    auto position = instances.begin();
    // A negative index appends, and other indices are clamped to 0..count: with 3 instances, index
    // 7 and index -1 both append.
    std::advance (position, juce::jlimit (0, (int) instances.size(), index < 0 ? (int) instances.size() : index));

    const auto uuid = makeUuid();
    instances.insert (position, { std::move (pattern), uuid, false, 0.0 });
    // juce::ScopedLock locks a re-entrant critical section, so the nested lock taken inside
    // selectInstance does not block here.
    selectInstance (uuid);
    rebuildPositionMap();
    markDocumentChanged();
}

void Song::duplicateSelectedInstances()
{
    const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));

    for (auto it = instances.begin(); it != instances.end(); ++it)
    {
        if (! it->selected)
            continue;

        it->selected = false;
        // The copy goes right after its original and takes over the selection. The iterator now
        // points at the copy, so the loop's ++it steps past it and never duplicates it again. With
        // A selected and B not, the list becomes A, A-copy (selected), B.
        it = instances.insert (std::next (it), { it->pattern, makeUuid(), true, 0.0 });
    }

    rebuildPositionMap();
    markDocumentChanged();
}

void Song::removeSelectedInstances()
{
    // Collected before the lock so that a pattern losing its last instance stays alive until
    // patternsLeft, and so purgeDetached knows which patterns to check.
    const auto played = collectPatterns();
    std::vector<std::shared_ptr<Pattern>> detached;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        instances.remove_if ([] (const PatternInstance& i) { return i.selected; });
        rebuildPositionMap();
        detached = purgeDetached (played);
    }

    TrevantDocument::patternsLeft (detached);
    markDocumentChanged();
}

bool Song::moveInstance (int insertIndex, int sourceIndex)
{
    const int count = (int) instances.size();

    // Inserting before the instance itself or before its successor leaves the order unchanged, so
    // both are refused; source 2 with insertIndex 0 moves the third instance to the front.
    if (insertIndex == sourceIndex || insertIndex == sourceIndex + 1
        || sourceIndex < 0 || sourceIndex >= count || insertIndex < 0 || insertIndex > count)
        return false;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        auto source = std::next (instances.begin(), sourceIndex);
        auto before = std::next (instances.begin(), insertIndex);
        // splice relinks the node without copying it, so pointers to instances stay valid; the
        // positions are still rebuilt because the starts change.
        instances.splice (before, instances, source);
        rebuildPositionMap();
    }

    markDocumentChanged();
    return true;
}

bool Song::containsPattern (const juce::String& patternUuid) const
{
    return std::any_of (instances.begin(), instances.end(),
                        [&] (const PatternInstance& i) { return i.pattern->getUuid() == patternUuid; });
}

void Song::removeInstancesOfPattern (const juce::String& patternUuid)
{
    const auto played = collectPatterns();
    std::vector<std::shared_ptr<Pattern>> detached;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        instances.remove_if ([&] (const PatternInstance& i) { return i.pattern->getUuid() == patternUuid; });
        rebuildPositionMap();
        detached = purgeDetached (played);
    }

    TrevantDocument::patternsLeft (detached);
    markDocumentChanged();
}

void Song::rebuildPositionMap()
{
    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        placeInstances (instances, positions);
    }

    notifySongListeners();
}

void Song::placeInstances (std::list<PatternInstance>& list, Positions& placed)
{
    placed.startMap.clear();
    placed.inOrder.clear();
    placed.playedPatterns.clear();
    // Starts are running sums of pattern lengths: patterns of 8, 4 and 8 beats start at 0, 8 and
    // 12, for a total of 20.
    double sum = 0.0;

    for (auto& instance : list)
    {
        instance.start = sum;
        // The map holds pointers into the list's nodes, which std::list never moves, so they stay
        // valid while the nodes live, also across a swap of lists.
        placed.startMap[sum] = &instance;
        placed.inOrder.push_back (&instance);
        sum += (double) instance.pattern->getNumBeats();
    }

    for (auto& pattern : collectPatterns (list))
        placed.playedPatterns.push_back (pattern.get());

    placed.totalLength = sum;
}

double Song::wrapPosition (double beats) const noexcept
{
    const double totalLength = positions.totalLength;

    if (! loop || ! (totalLength > 0.0))
        return beats;

    return EnginePosition::wrap (beats, totalLength);
}

const PatternInstance* Song::getInstanceAt (double beats, double* offsetOut) const
{
    const double totalLength = positions.totalLength;
    const auto& startMap = positions.startMap;

    if (! loop && beats >= totalLength)
        return nullptr;

    const double p = totalLength > 0.0 ? EnginePosition::wrap (beats, totalLength) : beats;
    // upper_bound finds the first start after p, and the entry before it is the instance
    // containing p. With starts 0 and 8 and a total of 12, looping beats 13 wraps to 1 and gives
    // the instance at 0 with offset 1. Beats 10 gives the instance at 8 with offset 2.
    auto it = startMap.upper_bound (p);

    if (it == startMap.begin())
        throw std::runtime_error ("Something wrong");

    --it;

    if (offsetOut != nullptr)
        *offsetOut = p - it->first;

    return it->second;
}

void Song::clear()
{
    // Exchanged for an empty song (loop on), what the song held is freed after the lock.
    Contents emptied;
    // swapContents leaves what the song held in emptied, which is destroyed on return, once the
    // lock is no longer held.
    swapContents (emptied);
}

std::unique_ptr<juce::XmlElement> Song::createXml() const
{
    return createXml (loop.load(), instances);
}

std::unique_ptr<juce::XmlElement> Song::createXml (const Contents& contents)
{
    return createXml (contents.loop, contents.instances);
}

std::unique_ptr<juce::XmlElement> Song::createXml (bool loops, const std::list<PatternInstance>& played)
{
    // Starts are not written, since they follow from the order and the pattern lengths when the
    // song is read and placed.
    auto element = std::make_unique<juce::XmlElement> ("Song");
    element->setAttribute ("loop", loops ? "1" : "0");

    XmlText::ChildAppender children (*element);

    for (auto& instance : played)
    {
        auto* child = children.create ("PatternInstance");
        child->setAttribute ("patternUuid", instance.pattern->getUuid());
        child->setAttribute ("instanceUuid", instance.instanceUuid);
        child->setAttribute ("selected", instance.selected ? "1" : "0");
    }

    children.link();
    return element;
}

void Song::restoreFromXml (TrevantDocument& owner, const juce::XmlElement& element)
{
    auto contents = readContents (element, [&owner] (const juce::String& uuid) { return owner.findPatternByUuid (uuid); });
    swapContents (contents);
}

void Song::putSettingsOutsideUndo (juce::XmlElement& element, juce::XmlElement* otherSide) const
{
    XmlText::setUnlessChanged (element, otherSide, "loop", loop.load() ? "1" : "0");

    // Current selection flags by instance uuid. A child whose instance is no longer in the song
    // gets nullopt, so its stored flag stays as it was when the instance left.
    std::map<juce::String, const char*> selectedNow;

    for (const auto& instance : instances)
        selectedNow[instance.instanceUuid] = instance.selected ? "1" : "0";

    XmlText::setChildrenUnlessChanged (&element, otherSide, "selected",
        [] (const juce::XmlElement& child) { return child.getStringAttribute ("instanceUuid"); },
        [&selectedNow] (const juce::XmlElement& child) -> std::optional<const char*>
        {
            const auto now = selectedNow.find (child.getStringAttribute ("instanceUuid"));
            return now != selectedNow.end() ? std::optional<const char*> (now->second) : std::nullopt;
        });
}

Song::Contents Song::readContents (const juce::XmlElement& element, const PatternLookup& findPattern)
{
    Contents contents;
    // A missing loop attribute reads as on and a missing selected as off; starts stay 0 until the
    // contents are placed.
    contents.loop = element.getBoolAttribute ("loop", true);

    for (auto* child : element.getChildIterator())
    {
        auto pattern = findPattern (child->getStringAttribute ("patternUuid"));
        // Instances of unknown patterns are dropped, so the read song may hold fewer instances
        // than the element.
        if (pattern == nullptr)
            continue;

        contents.instances.push_back ({ std::move (pattern), XmlText::getOwnString (*child, "instanceUuid"),
                                        child->getBoolAttribute ("selected", false), 0.0 });
    }

    return contents;
}

void Song::swapContents (Contents& contents)
{
    place (contents);
    // The old patterns are held here so that none is destroyed inside the lock when the exchange
    // drops its last instance.
    const auto played = collectPatterns();
    std::vector<std::shared_ptr<Pattern>> detached;

    {
        const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
        exchangePlaced (contents);
        detached = purgeDetached (played);
    }

    TrevantDocument::patternsLeft (detached);
    notifySongListeners();
}

void Song::place (Contents& contents)
{
    placeInstances (contents.instances, contents.positions);
}

void Song::exchangePlaced (Contents& contents)
{
    const juce::ScopedLock lock (TrevantDocument::modelLockOf (document));
    // The containers are swapped, not copied. The list nodes keep their addresses, so the pointers
    // placed in contents now point into instances, and the old song goes to contents.
    instances.swap (contents.instances);
    positions.startMap.swap (contents.positions.startMap);
    positions.inOrder.swap (contents.positions.inOrder);
    positions.playedPatterns.swap (contents.positions.playedPatterns);
    std::swap (positions.totalLength, contents.positions.totalLength);
    // contents receives the old flag, so it holds the whole former song.
    contents.loop = loop.exchange (contents.loop);
}

void Song::setLoop (bool shouldLoop)
{
    // exchange returns the previous flag, so setting the same value marks nothing.
    if (loop.exchange (shouldLoop) == shouldLoop)
        return;

    markDocumentChanged();
}

std::vector<std::shared_ptr<Pattern>> Song::collectPatterns (const std::list<PatternInstance>& list)
{
    std::vector<std::shared_ptr<Pattern>> played;
    std::unordered_set<const Pattern*> seen;

    for (auto& instance : list)
        if (seen.insert (instance.pattern.get()).second)
            played.push_back (instance.pattern);

    return played;
}

std::vector<std::shared_ptr<Pattern>> Song::purgeDetached (const std::vector<std::shared_ptr<Pattern>>& formerlyPlayed)
{
    std::vector<std::shared_ptr<Pattern>> detached;

    if (document != nullptr)
        for (auto& pattern : formerlyPlayed)
            if (document->purgeEventsIfDetached (pattern.get()))
                detached.push_back (pattern);

    return detached;
}

juce::StringArray Song::findUnknownPatterns (const TrevantDocument& owner, const juce::XmlElement& element)
{
    juce::StringArray unknown;

    for (auto* child : element.getChildIterator())
    {
        const auto uuid = child->getStringAttribute ("patternUuid");
        if (owner.findPatternByUuid (uuid) == nullptr)
            unknown.addIfNotAlreadyThere (uuid);
    }

    return unknown;
}
