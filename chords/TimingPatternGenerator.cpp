#include "chords/TimingPatternGenerator.h"

DefaultTimingGenerator::DefaultTimingGenerator() = default;
DefaultTimingGenerator::~DefaultTimingGenerator() = default;

void DefaultTimingGenerator::generate (GeneratedStep& out, int, const std::vector<int>&)
{
    out = GeneratedStep {};
}
