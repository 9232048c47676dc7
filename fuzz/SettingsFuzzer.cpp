// The settings file reader with arbitrary file content.

#include "FuzzSupport.h"
#include "core/TrevantDocument.h"

#include <cmath>

// Writes each input as the settings file, reads it back and traps when any value lands outside the
// range the program relies on, so the fuzzer reports it.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzing();
    static auto* document = new TrevantDocument();   // lives as long as the process

    TrevantDocument::getSettingsFile().replaceWithData (data, size);
    document->readSettings();

    // The test is negated, so a NaN velocity, which fails every comparison, also traps.
    if (! (std::isfinite (document->defaultVelocity) && document->defaultVelocity >= 0.0f && document->defaultVelocity <= 1.0f)
        || document->centreNoteNo < 0 || document->centreNoteNo > 127
        || document->fixedChannelOnImport < 1 || document->fixedChannelOnImport > 16
        || document->startChannelOnImport < 1 || document->startChannelOnImport > 16
        || document->channelAssignmentOnImport < 0 || document->channelAssignmentOnImport > 2)
        __builtin_trap();

    // Writes the settings just read back out, so the writer runs on each state the reader
    // produced.
    document->writeSettings();
    return 0;
}
