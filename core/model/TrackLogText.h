#pragma once

#include <cstddef>

// The engine's line for a due schedule entry whose sample offset came out negative, written into
// the caller's buffer without allocating: "Invalid schedling negative : Scheduled at offset "
// s "/" e "/" h "/" l "/" "note : " and the note's name (60 is "C3"). Doubles are written as
// the framework's default text of a double. Returns the length written.
int formatNegativeOffsetLine (char* buffer, size_t size, long long s, double e, double h, double l,
                              int note) noexcept;

// A note's name ("C3" for 60, "C-2" for 0) into the buffer, without allocating; "-" outside 0..127.
int formatNoteName (char* buffer, size_t size, int note) noexcept;
