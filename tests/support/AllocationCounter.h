#pragma once

#include <chrono>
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

// Holds the thread that makes it, at each free of a block of at least minBytes it makes while
// the hold is alive, until another thread has called neighbourPassed twice since (a block of a
// neighbour that began while the free was held has ended), or the deadline passes; after a
// deadline has passed it holds no more. Tells whether a neighbour can go on while this thread
// frees.
class ScopedFreeHold
{
public:
    ScopedFreeHold (std::size_t minBytes, std::chrono::milliseconds deadline);
    ~ScopedFreeHold();

    // The neighbour's thread: one step (a block) done.
    static void neighbourPassed() noexcept;

    // The frees held, and how many of them saw the deadline pass.
    int held() const noexcept;
    int missed() const noexcept;

    // False in builds whose allocator cannot be watched (sanitizers).
    static bool isAvailable() noexcept;

    ScopedFreeHold (const ScopedFreeHold&) = delete;
    ScopedFreeHold& operator= (const ScopedFreeHold&) = delete;
};

// Holds the thread that makes it once, at its first allocation (malloc, calloc, realloc) of at
// least minBytes while the hold is alive, as ScopedFreeHold holds at a free: until a neighbour
// has passed twice since (ScopedFreeHold::neighbourPassed), or the deadline passes. Tells whether
// a neighbour can go on while this thread is stopped where it allocates.
class ScopedAllocationHold
{
public:
    ScopedAllocationHold (std::size_t minBytes, std::chrono::milliseconds deadline);
    ~ScopedAllocationHold();

    // Whether the thread was held, and whether the deadline passed while it was.
    bool held() const noexcept;
    bool missed() const noexcept;

    // False in builds whose allocator cannot be watched (sanitizers).
    static bool isAvailable() noexcept;

    ScopedAllocationHold (const ScopedAllocationHold&) = delete;
    ScopedAllocationHold& operator= (const ScopedAllocationHold&) = delete;
};
