/*
 * Replaces the C library's malloc, calloc, realloc and free when counting is built in, so each
 * call first passes through noteAllocation, holdAtAllocation or holdAtFree. The three scoped
 * classes only write the shared state in this namespace, which those hooks read. Each constructor
 * stores its thread, threshold and deadline first and raises its atomic flag last with release
 * order, and the hooks load that flag with acquire, so they see the settings before acting. A hold
 * sleeps inside the allocator until neighbourPassed has been called twice or the deadline passes.
 * A second object of the same class resets and takes over that shared state.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <pthread.h>
#include <time.h>

#if TOLVANE_SANITIZED
 #define TOLVANE_COUNT_ALLOCATIONS 0    // the sanitizers bring their own allocator
#else
 #define TOLVANE_COUNT_ALLOCATIONS 1
#endif

namespace
{
std::atomic<bool> counting { false };
pthread_t countedThread;
std::atomic<std::size_t> allocations { 0 };
std::atomic<std::size_t> allocatedBytes { 0 };

std::atomic<bool> holding { false };
pthread_t heldThread;
// Plain, not atomic: written before the release store of holding and read only after an acquire
// load sees it true.
std::size_t smallestHeld = 0;
// A length, not a point in time: waitForNeighbour adds it to nowNs() when a hold begins.
std::int64_t holdDeadlineNs = 0;
std::atomic<std::uint64_t> neighbourSteps { 0 };
std::atomic<int> freesHeld { 0 };
std::atomic<int> holdsMissed { 0 };

std::atomic<bool> holdingAllocation { false };
pthread_t allocationThread;
std::size_t smallestAllocationHeld = 0;
std::int64_t allocationDeadlineNs = 0;
std::atomic<bool> allocationHeld { false };
std::atomic<bool> allocationMissed { false };

[[maybe_unused]] std::int64_t nowNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    // The cast comes before the multiply so the seconds are scaled in 64 bits; 2 s and 500 ns give
    // 2000000500.
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

// Until the neighbour has passed twice from now; false when the deadline came first. Inside the
// allocator: neither allocates nor frees.
[[maybe_unused]] bool waitForNeighbour (std::int64_t deadlineNs) noexcept
{
    // Two passes are needed because the first may end a neighbour block that was already running
    // before this thread stopped; only the second shows a whole block ran while it waited.
    const auto until = neighbourSteps.load() + 2;
    const auto deadline = nowNs() + deadlineNs;
    // Polls every 0.1 ms; nanosleep and clock_gettime leave the heap untouched, which matters
    // while inside free or malloc.
    const timespec pause { 0, 100000 };

    while (neighbourSteps.load() < until)
    {
        if (nowNs() > deadline)
            return false;

        nanosleep (&pause, nullptr);
    }

    return true;
}

[[maybe_unused]] void holdAtFree (void* pointer) noexcept
{
    // Null frees, other threads and small blocks pass straight through. The size is the usable
    // size, which can exceed the requested size, so a block asked for just under smallestHeld may
    // still be held.
    if (pointer == nullptr || ! holding.load (std::memory_order_acquire) || ! pthread_equal (pthread_self(), heldThread)
        || malloc_usable_size (pointer) < smallestHeld)
        return;

    freesHeld.fetch_add (1);

    if (! waitForNeighbour (holdDeadlineNs))
    {
        holdsMissed.fetch_add (1);
        // After one miss the hold switches itself off, so later frees on this thread no longer
        // wait.
        holding.store (false);
    }
}

[[maybe_unused]] void holdAtAllocation (std::size_t size) noexcept
{
    if (! holdingAllocation.load (std::memory_order_acquire) || ! pthread_equal (pthread_self(), allocationThread)
        || size < smallestAllocationHeld)
        return;

    // Cleared before waiting so the hold fires only once, even though the constructor armed it.
    holdingAllocation.store (false);
    allocationHeld.store (true);
    allocationMissed.store (! waitForNeighbour (allocationDeadlineNs));
}

[[maybe_unused]] void noteAllocation (std::size_t size) noexcept
{
    if (counting.load (std::memory_order_acquire) && pthread_equal (pthread_self(), countedThread))
    {
        // Relaxed is enough: only the counted thread adds, and readers load after it stops.
        allocations.fetch_add (1, std::memory_order_relaxed);
        allocatedBytes.fetch_add (size, std::memory_order_relaxed);
    }
}
}

#if TOLVANE_COUNT_ALLOCATIONS
// The test program's own malloc family, forwarding to the C library's. glibc exports its
// allocator under these second names for exactly this purpose.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation (size);
    holdAtAllocation (size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation (count * size);
    holdAtAllocation (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation (size);
    holdAtAllocation (size);
    return __libc_realloc (pointer, size);
}

void free (void* pointer) noexcept
{
    // The hold comes before the real free, so the block is still allocated while the neighbour
    // runs.
    holdAtFree (pointer);
    __libc_free (pointer);
}
}
#endif

bool ScopedAllocationCounter::isAvailable() noexcept
{
    return TOLVANE_COUNT_ALLOCATIONS != 0;
}

ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocations.store (0);
    allocatedBytes.store (0);
    countedThread = pthread_self();
    // Counters and thread are set before counting turns on, so no allocation is counted against
    // stale values.
    counting.store (true, std::memory_order_release);
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting.store (false, std::memory_order_release);
}

std::size_t ScopedAllocationCounter::count() const noexcept
{
    return allocations.load();
}

std::size_t ScopedAllocationCounter::bytes() const noexcept
{
    return allocatedBytes.load();
}

//==============================================================================
ScopedFreeHold::ScopedFreeHold (std::size_t minBytes, std::chrono::milliseconds deadline)
{
    freesHeld.store (0);
    holdsMissed.store (0);
    smallestHeld = minBytes;
    // For example, 50 ms becomes 50000000 ns.
    holdDeadlineNs = (std::int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (deadline).count();
    heldThread = pthread_self();
    holding.store (true, std::memory_order_release);
}

ScopedFreeHold::~ScopedFreeHold()
{
    holding.store (false, std::memory_order_release);
}

void ScopedFreeHold::neighbourPassed() noexcept
{
    neighbourSteps.fetch_add (1);
}

int ScopedFreeHold::held() const noexcept
{
    return freesHeld.load();
}

int ScopedFreeHold::missed() const noexcept
{
    return holdsMissed.load();
}

bool ScopedFreeHold::isAvailable() noexcept
{
    return TOLVANE_COUNT_ALLOCATIONS != 0;
}

//==============================================================================
ScopedAllocationHold::ScopedAllocationHold (std::size_t minBytes, std::chrono::milliseconds deadline)
{
    allocationHeld.store (false);
    allocationMissed.store (false);
    smallestAllocationHeld = minBytes;
    allocationDeadlineNs = (std::int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (deadline).count();
    allocationThread = pthread_self();
    holdingAllocation.store (true, std::memory_order_release);
}

ScopedAllocationHold::~ScopedAllocationHold()
{
    holdingAllocation.store (false, std::memory_order_release);
}

bool ScopedAllocationHold::held() const noexcept
{
    return allocationHeld.load();
}

bool ScopedAllocationHold::missed() const noexcept
{
    return allocationMissed.load();
}

bool ScopedAllocationHold::isAvailable() noexcept
{
    return TOLVANE_COUNT_ALLOCATIONS != 0;
}
