/*
 * Holds the song's pattern instances and a map from each start beat to its instance index. Every
 * change rebuilds the map so the starts stay back to back.
 */
#include "core/Song.h"

#include "core/Globals.h"
#include "core/Pattern.h"

#include <stdexcept>

Song::Song() = default;
Song::~Song() = default;

void Song::appendInstance (std::shared_ptr<Pattern> pattern)
{
    if (pattern == nullptr)
        return;

    const juce::ScopedLock lock (modelLock);
    instances.push_back ({ std::move (pattern), makeUuid(), false, 0.0 });
    rebuildPositionMap();
}

void Song::clear()
{
    const juce::ScopedLock lock (modelLock);
    instances.clear();
    rebuildPositionMap();
}

void Song::rebuildPositionMap()
{
    const juce::ScopedLock lock (modelLock);
    startMap.clear();
    double start = 0.0;

    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i].start = start;
        // Patterns of 4 and 8 beats give starts 0 and 4 and a total of 12. Zero-beat patterns
        // share a start, and the later one overwrites the earlier in the map.
        startMap[start] = i;
        start += instances[i].pattern->getNumBeats();
    }

    totalLength = start;
}

const PatternInstance& Song::findInstanceAt (double position) const
{
    // upper_bound finds the first start after position, and the entry before it is the covering
    // instance. With starts 0 and 4, position 4 gives index 1 and 3.9 gives index 0.
    auto it = startMap.upper_bound (position);

    if (it == startMap.begin())
        throw std::runtime_error ("Something wrong");

    return instances[std::prev (it)->second];
}
