// The song reader with arbitrary bytes. A read that is refused must leave the document exactly
// as it was; one that is taken must leave a document that writes and reads back the same.

#include "FuzzSupport.h"
#include "core/TrevantDocument.h"

#include <cmath>

namespace
{
juce::String textOf (TrevantDocument& document)
{
    juce::MemoryOutputStream out;
    document.writeSong (out);
    return out.toString();
}

bool read (TrevantDocument& document, const void* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    return document.readSong (in);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzing();
    static auto* document = new TrevantDocument();   // lives as long as the process

    const auto before = textOf (*document);
    const auto current = document->getCurrentPattern();

    if (! read (*document, data, size))
    {
        if (textOf (*document) != before || document->getCurrentPattern() != current)
            __builtin_trap();

        return 0;
    }

    // What was taken is a whole, usable song: a current pattern from the list, a tempo the
    // transport can run, a shift the editor can show, and a text that reads back to itself.
    const auto& patterns = document->getPatterns();
    if (patterns.empty() || document->getCurrentPattern() != patterns.front()
        || ! (document->bpm.load() > 0.0) || ! (std::abs (document->shiftPpq.load()) <= PlayHead::maxShift))
        __builtin_trap();

    const auto written = textOf (*document);
    const auto bytes = written.toStdString();

    if (! read (*document, bytes.data(), bytes.size()) || textOf (*document) != written)
        __builtin_trap();

    // The song plays a block without harm.
    juce::AudioBuffer<float> audio;
    MidiOutputPairs pairs;
    document->playing.store (runningOnOwnClock);
    document->processBlock (audio, {}, pairs);
    document->playing.store (stopped);
    return 0;
}
