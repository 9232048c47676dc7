// The plug-in's state restore with arbitrary chunks, as a host hands them over. A refused chunk
// must change nothing; a taken one must give a state that restores to itself.

#include "FuzzSupport.h"
#include "core/TrevantDocument.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace
{
juce::MemoryBlock stateOf (TrevantDocument& document)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        document.writePluginState (out);
    }
    return block;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzing();
    static auto* processor = new TrevantPluginAudioProcessor();   // lives as long as the process
    auto& document = processor->getDocument();

    const auto before = stateOf (document);

    processor->setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    const auto after = stateOf (document);

    if (after == before)
        return 0;

    // Something was taken: it must be a whole state that restores to itself, a path that could
    // be written to later and a shift the editor can show.
    if (document.getFilePath().isNotEmpty() && ! juce::File::isAbsolutePath (document.getFilePath()))
        __builtin_trap();

    if (! (std::abs (document.shiftPpq.load()) <= PlayHead::maxShift))
        __builtin_trap();

    processor->setStateInformation (after.getData(), (int) after.getSize());
    if (stateOf (document) != after)
        __builtin_trap();

    return 0;
}
