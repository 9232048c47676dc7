#pragma once

#include <cstddef>

// Counts the heap allocations (malloc, calloc, realloc and everything built on them) that the
// calling thread makes while a counter is alive. Other threads are not counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const noexcept;

    // The bytes those allocations asked for (a realloc counts its new size).
    std::size_t bytes() const noexcept;

    // False in builds whose allocator cannot be watched (sanitizers).
    static bool isAvailable() noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
