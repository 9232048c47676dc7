/*
 * Interposes the C library's process-starting entry points with definitions that record the
 * calling library, then forward to the next definition found through dlsym with RTLD_NEXT.
 * Recording happens only while countingStarts is set. A ScopedProcessStartCounter's constructor
 * clears the list and then sets it, and its destructor clears it. count and callers read the list
 * under the same mutex that the recorders append under. In sanitized builds these definitions are
 * left out and isAvailable reports false.
 */
#include "support/ProcessStartCounter.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#if TOLVANE_SANITIZED
 #define TOLVANE_COUNT_PROCESS_STARTS 0   // the sanitizers define these entry points themselves
#else
 #define TOLVANE_COUNT_PROCESS_STARTS 1
#endif

namespace
{
std::atomic<bool> countingStarts { false };
std::mutex startsLock;
std::vector<std::string> startCallers;

[[maybe_unused]] void noteStart (const void* caller)
{
    // The acquire pairs with the constructor's release, so a start seen after counting begins
    // finds the list already cleared.
    if (! countingStarts.load (std::memory_order_acquire))
        return;

    Dl_info info {};
    // dladdr maps the return address to the file of the loaded object holding it; "(unknown)" when
    // it cannot.
    const char* file = dladdr (caller, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "(unknown)";
    const std::lock_guard<std::mutex> hold (startsLock);
    startCallers.emplace_back (file);
}

// The C library's own entry point of that name.
template <typename Function>
[[maybe_unused]] Function next (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
}

#if TOLVANE_COUNT_PROCESS_STARTS
extern "C"
{
pid_t fork() noexcept
{
    noteStart (__builtin_return_address (0));
    // Looked up once, on the first call, through a function-local static.
    static const auto real = next<pid_t (*)()> ("fork");
    return real();
}

// A vfork child shares the caller's stack until it execs, which a function in between would
// spoil: a fork gives the caller the same.
pid_t vfork() noexcept
{
    noteStart (__builtin_return_address (0));
    static const auto real = next<pid_t (*)()> ("fork");
    return real();
}

int clone (int (*fn) (void*), void* stack, int flags, void* arg, ...) noexcept
{
    // A clone with CLONE_THREAD makes a thread, not a process, so it is not counted.
    if ((flags & CLONE_THREAD) == 0)
        noteStart (__builtin_return_address (0));

    // The optional parent TID, TLS and child TID arguments are read and passed on one by one,
    // because a variadic function cannot be handed a va_list.
    va_list rest;
    va_start (rest, arg);
    auto* parentTid = va_arg (rest, pid_t*);
    auto* tls = va_arg (rest, void*);
    auto* childTid = va_arg (rest, pid_t*);
    va_end (rest);

    static const auto real = next<int (*) (int (*) (void*), void*, int, void*, ...)> ("clone");
    return real (fn, stack, flags, arg, parentTid, tls, childTid);
}

int posix_spawn (pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                 char* const argv[], char* const envp[])
{
    noteStart (__builtin_return_address (0));
    static const auto real = next<decltype (&posix_spawn)> ("posix_spawn");
    return real (pid, path, actions, attributes, argv, envp);
}

int posix_spawnp (pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                  char* const argv[], char* const envp[])
{
    noteStart (__builtin_return_address (0));
    static const auto real = next<decltype (&posix_spawnp)> ("posix_spawnp");
    return real (pid, file, actions, attributes, argv, envp);
}

int system (const char* command)
{
    noteStart (__builtin_return_address (0));
    static const auto real = next<decltype (&system)> ("system");
    return real (command);
}

FILE* popen (const char* command, const char* mode)
{
    noteStart (__builtin_return_address (0));
    static const auto real = next<decltype (&popen)> ("popen");
    return real (command, mode);
}
}
#endif

ScopedProcessStartCounter::ScopedProcessStartCounter()
{
    {
        const std::lock_guard<std::mutex> hold (startsLock);
        // Starts from an empty list, so the count covers only this counter's lifetime.
        startCallers.clear();
    }
    countingStarts.store (true, std::memory_order_release);
}

ScopedProcessStartCounter::~ScopedProcessStartCounter()
{
    countingStarts.store (false, std::memory_order_release);
}

std::size_t ScopedProcessStartCounter::count() const
{
    const std::lock_guard<std::mutex> hold (startsLock);
    return startCallers.size();
}

std::vector<std::string> ScopedProcessStartCounter::callers() const
{
    const std::lock_guard<std::mutex> hold (startsLock);
    return startCallers;
}

bool ScopedProcessStartCounter::isAvailable() noexcept
{
    return TOLVANE_COUNT_PROCESS_STARTS != 0;
}
