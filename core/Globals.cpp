#include "core/Globals.h"

juce::CriticalSection modelLock;

// Out of line and not left by a tail call, so the lock's frames carry this class's name for
// the real-time checks.
__attribute__ ((noinline)) EngineModelLock::EngineModelLock() noexcept
{
    modelLock.enter();
    asm volatile ("" ::: "memory");
}

__attribute__ ((noinline)) EngineModelLock::~EngineModelLock()
{
    modelLock.exit();
    asm volatile ("" ::: "memory");
}

const juce::StringArray chordRootNames { "A",  "B",  "C",  "D",  "E",  "F",  "G",
                                         "Ab", "Bb", "Cb", "Db", "Eb", "Fb", "Gb",
                                         "A#", "B#", "C#", "D#", "E#", "F#", "G#" };
