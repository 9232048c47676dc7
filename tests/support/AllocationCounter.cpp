#include "support/AllocationCounter.h"

#include <atomic>
#include <pthread.h>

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

[[maybe_unused]] void noteAllocation (std::size_t size) noexcept
{
    if (counting.load (std::memory_order_acquire) && pthread_equal (pthread_self(), countedThread))
    {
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
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation (size);
    return __libc_realloc (pointer, size);
}

void free (void* pointer) noexcept
{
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
