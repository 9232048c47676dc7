#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Counts the processes this process starts (fork, vfork, a clone that is no thread, posix_spawn,
// system, popen) from any thread while a counter is alive, and which library asked for each.
// The test program's own definitions of those entry points come before the C library's for
// every library loaded into it, a plug-in's included; they forward to the C library's.
class ScopedProcessStartCounter
{
public:
    ScopedProcessStartCounter();
    ~ScopedProcessStartCounter();

    std::size_t count() const;

    // The file of the library (or program) that called, one entry per start.
    std::vector<std::string> callers() const;

    // False in builds whose process starts cannot be watched (the sanitizers bring their own).
    static bool isAvailable() noexcept;

    ScopedProcessStartCounter (const ScopedProcessStartCounter&) = delete;
    ScopedProcessStartCounter& operator= (const ScopedProcessStartCounter&) = delete;
};
