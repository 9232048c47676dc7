#include "core/Globals.h"

#include "TolvaneResources.h"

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

std::unique_ptr<juce::MouseCursor> editToolCursor;
std::unique_ptr<juce::MouseCursor> eraseToolCursor;

juce::Image getLogoImage()
{
    // Decoded afresh, not through JUCE's image cache: the cache's timer would still run when a
    // plug-in's framework is shut down on a thread other than its message thread.
    return juce::ImageFileFormat::loadFrom (TolvaneResources::logo_png, TolvaneResources::logo_pngSize);
}
