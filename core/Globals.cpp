#include "core/Globals.h"

// Out of line and not left by a tail call, so the lock's frames carry this class's name for
// the real-time checks.
__attribute__ ((noinline)) EngineModelLock::EngineModelLock (const juce::CriticalSection& modelLock) noexcept
    : lock (modelLock)
{
    lock.enter();
    asm volatile ("" ::: "memory");
}

__attribute__ ((noinline)) EngineModelLock::~EngineModelLock()
{
    lock.exit();
    asm volatile ("" ::: "memory");
}

const juce::StringArray chordRootNames { "A",  "B",  "C",  "D",  "E",  "F",  "G",
                                         "Ab", "Bb", "Cb", "Db", "Eb", "Fb", "Gb",
                                         "A#", "B#", "C#", "D#", "E#", "F#", "G#" };
