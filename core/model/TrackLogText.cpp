#include "core/model/TrackLogText.h"

#include <cstdio>

int formatNoteName (char* buffer, size_t size, int note) noexcept
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    if (note < 0 || note > 127)
        return std::snprintf (buffer, size, "-");

    return std::snprintf (buffer, size, "%s%d", names[note % 12], note / 12 - 2);
}

int formatNegativeOffsetLine (char* buffer, size_t size, long long s, double e, double h, double l,
                              int note) noexcept
{
    char noteName[8];
    formatNoteName (noteName, sizeof (noteName), note);

    // %g is what an output stream writes for a double by default, as the framework's text does.
    return std::snprintf (buffer, size, "Invalid schedling negative : Scheduled at offset %lld/%g/%g/%g/note : %s",
                          s, e, h, l, noteName);
}
