#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

class Pattern;

// One entry of the song: a pattern played from a start beat.
struct PatternInstance
{
    std::shared_ptr<Pattern> pattern;
    juce::String uuid;
    bool selected = false;
    double start = 0.0;
};

// The arrangement: pattern instances in song order, each starting where the one before ends.
class Song
{
public:
    Song();
    ~Song();

    const std::vector<PatternInstance>& getInstances() const noexcept { return instances; }

    // Appends an instance of the pattern; modelLock is taken.
    void appendInstance (std::shared_ptr<Pattern> pattern);

    // Removes every instance; modelLock is taken.
    void clear();

    // Recomputes the instances' starts and the total length.
    void rebuildPositionMap();

    double getTotalLength() const noexcept { return totalLength; }

    // The instance with the greatest start at or before the position; throws
    // std::runtime_error ("Something wrong") when none starts there.
    const PatternInstance& findInstanceAt (double position) const;

    bool loop = true;
    double lastRenderedPosition = -10000.0;

private:
    std::vector<PatternInstance> instances;
    std::map<double, size_t> startMap;
    double totalLength = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};
