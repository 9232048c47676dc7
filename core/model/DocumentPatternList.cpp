// The document's pattern list: lookups, the current pattern, additions, copies, removal and
// reordering.

#include "core/TrevantDocument.h"

#include "core/Globals.h"

namespace
{
// This marker is returned as the following uuid when no pattern comes after. Passed back to
// insertPatternFromXml, it finds no index unless a pattern has that uuid, so the pattern is
// appended.
const juce::String endOfPatterns { "end" };
}

//==============================================================================
void TrevantDocument::setCurrentPattern (std::shared_ptr<Pattern> pattern)
{
    {
        // The engine reads the current pattern at the start of every block.
        const juce::ScopedLock lock (modelLock);
        currentPattern = std::move (pattern);
    }
    // Listeners are told after the lock is released.
    notifyListeners (DocInfoFlag::currentPattern, false);
}

std::shared_ptr<Pattern> TrevantDocument::findPatternByUuid (const juce::String& uuid) const
{
    // A linear scan by uuid; an empty pointer means no pattern has that uuid.
    for (auto& pattern : patterns)
        if (pattern->getUuid() == uuid)
            return pattern;

    return {};
}

std::shared_ptr<Pattern> TrevantDocument::findPatternSharedByUuid (const juce::String& uuid) const
{
    return findPatternByUuid (uuid);
}

int TrevantDocument::indexOfPattern (const juce::String& uuid) const
{
    // Returns -1 when the uuid is not listed.
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i]->getUuid() == uuid)
            return (int) i;

    return -1;
}

const PatternInstance* TrevantDocument::findInstanceOfPattern (const juce::String& patternUuid) const
{
    const PatternInstance* first = nullptr;

    for (auto& instance : song->getInstances())
    {
        if (instance.pattern == nullptr || instance.pattern->getUuid() != patternUuid)
            continue;

        // A selected instance wins; otherwise the first in song order, or null when the song has
        // none.
        if (instance.selected)
            return &instance;

        if (first == nullptr)
            first = &instance;
    }

    return first;
}

//==============================================================================
std::shared_ptr<Pattern> TrevantDocument::makeStarterPattern (const juce::String& name)
{
    auto pattern = std::make_shared<Pattern> (this, name);

    auto track = std::make_shared<Track> (this, pattern.get(), pattern->getNumBeats(), "Track1", 0);
    pattern->appendTrack (track);
    track->setSelected (true);
    pattern->lastSelectedTrack = track->getUuid();

    NoteData kick;
    kick.velocity = defaultVelocity;
    // At 960 ticks per beat, 120 ticks is an eighth of a beat.
    kick.durationTick = 120;

    // The starter beat puts note 36 on steps 0, 8, 16 and 24.
    for (int step : { 0, 8, 16, 24 })
        track->setNote (step, 36, kick, false);

    return pattern;
}

Pattern* TrevantDocument::addNewPattern()
{
    std::shared_ptr<Pattern> pattern;

    {
        const juce::ScopedLock lock (modelLock);
        // The name comes from the current count, so it can repeat after removals: with three
        // patterns and Pattern2 removed, the next one is named "Pattern3" again.
        pattern = makeStarterPattern ("Pattern" + juce::String ((int) patterns.size() + 1));
        patterns.push_back (pattern);
        // setCurrentPattern locks modelLock again. JUCE's CriticalSection is re-entrant, so this
        // nests, and here its notification runs while the lock is still held.
        setCurrentPattern (pattern);
    }

    markChanged();
    notifyListeners (DocInfoFlag::patternList, false);
    return pattern.get();
}

std::pair<Pattern*, juce::String> TrevantDocument::duplicatePattern (const juce::String& uuid)
{
    auto source = findPatternByUuid (uuid);

    if (source == nullptr)
        return { nullptr, {} };

    // Same tracks, track uuids included; only the pattern gets a uuid of its own.
    auto element = source->createXml();
    // Round-tripping through XML gives the copy its own tracks and notes rather than shared ones.
    element->setAttribute ("uuid", makeUuid());
    auto copy = std::make_shared<Pattern> (this, *element);
    copy->setName ("Copy of " + source->getName());

    juce::String following;

    {
        const juce::ScopedLock lock (modelLock);
        const int sourceIndex = indexOfPattern (source->getUuid());
        // This is the uuid that followed the source before the copy went in, or the end marker.
        following = sourceIndex + 1 < (int) patterns.size() ? patterns[(size_t) sourceIndex + 1]->getUuid()
                                                            : endOfPatterns;
        patterns.insert (patterns.begin() + sourceIndex + 1, copy);
        setCurrentPattern (copy);
    }

    markChanged();
    notifyListeners (DocInfoFlag::patternList, false);
    return { copy.get(), following };
}

void TrevantDocument::insertPatternFromXml (const juce::String& beforeUuid, const juce::XmlElement& element)
{
    auto pattern = std::make_shared<Pattern> (this, element);

    {
        const juce::ScopedLock lock (modelLock);
        const int before = indexOfPattern (beforeUuid);
        // An unknown beforeUuid puts the pattern at the end.
        patterns.insert (before >= 0 ? patterns.begin() + before : patterns.end(), pattern);
        setCurrentPattern (pattern);
    }

    markChanged();
    notifyListeners (DocInfoFlag::patternList, false);
}

juce::String TrevantDocument::removePattern (const juce::String& uuid, bool notifyLater)
{
    // The last remaining pattern is never removed; the empty string returned differs from the end
    // marker.
    if (patterns.size() == 1)
        return {};

    juce::String following = endOfPatterns;
    std::shared_ptr<Pattern> removed;
    bool detached = false;

    {
        const juce::ScopedLock lock (modelLock);
        const int index = indexOfPattern (uuid);

        if (index >= 0)
        {
            removed = patterns[(size_t) index];
            patterns.erase (patterns.begin() + index);

            // After the erase, the pattern that followed now sits at the same index.
            if (index < (int) patterns.size())
                following = patterns[(size_t) index]->getUuid();

            // The new current pattern is the one that took the removed one's place, or the last
            // one: removing index 2 of three selects index 1.
            if (currentPattern == removed)
                setCurrentPattern (patterns[(size_t) juce::jmin (index, (int) patterns.size() - 1)]);

            // Instances in the song keep playing it; otherwise its events go now.
            detached = purgeEventsIfDetached (removed.get());
        }
    }

    // patternsLeft runs after the lock is released.
    if (detached)
        patternsLeft ({ removed });

    markChanged();
    notifyListeners (DocInfoFlag::patternList, notifyLater);
    return following;
}

void TrevantDocument::movePattern (const juce::String& uuid, int newIndex)
{
    const int count = (int) patterns.size();
    const int index = indexOfPattern (uuid);

    // newIndex counts after removal: moving index 0 to 2 turns [A, B, C] into [B, C, A].
    // Out-of-range indices and moves that change nothing are ignored.
    if (newIndex < 0 || newIndex >= count || index < 0 || index == newIndex)
        return;

    {
        const juce::ScopedLock lock (modelLock);
        auto pattern = patterns[(size_t) index];
        patterns.erase (patterns.begin() + index);
        patterns.insert (patterns.begin() + newIndex, std::move (pattern));
    }

    markChanged();
    notifyListeners (DocInfoFlag::patternList, false);
}

bool TrevantDocument::purgeEventsIfDetached (const Pattern* pattern)
{
    if (pattern == nullptr)
        return false;

    const juce::ScopedLock lock (modelLock);

    // A pattern still in the list keeps its events.
    for (auto& listed : patterns)
        if (listed.get() == pattern)
            return false;

    // A pattern that any song instance still plays keeps its events.
    for (auto& instance : song->getInstances())
        if (instance.pattern.get() == pattern)
            return false;

    purgeEventsOfPattern (pattern);
    return true;
}
