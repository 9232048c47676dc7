#pragma once

#include <cstdlib>
#include <vector>

// Leaves this much free memory inside the heap, below a block still in use, where free() does
// not give it back to the system by itself: as memory a large read let go lies between the
// blocks of the model it built. The block goes when the object does.
class FreeHeapMemory
{
public:
    explicit FreeHeapMemory (size_t bytes)
    {
        // Blocks small enough to come from the heap, not mapped each on its own.
        constexpr size_t block = 64 * 1024;
        std::vector<void*> blocks;

        // Written to, so the compiler cannot leave out a block that is only freed again.
        auto take = [] { auto* b = static_cast<volatile char*> (std::malloc (block)); b[0] = 1; return (void*) b; };

        for (size_t taken = 0; taken < bytes; taken += block)
            blocks.push_back (take());

        // The last, taken from the heap's top after the others, holds them below it.
        pin = take();

        for (auto* b : blocks)
            std::free (b);
    }

    ~FreeHeapMemory() { std::free (pin); }

    FreeHeapMemory (const FreeHeapMemory&) = delete;
    FreeHeapMemory& operator= (const FreeHeapMemory&) = delete;

private:
    void* pin = nullptr;
};
