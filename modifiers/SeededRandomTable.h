#pragma once

#include "modifiers/ValueSpinLock.h"

#include <array>
#include <atomic>
#include <memory>

// 4096 repeatable pseudo-random numbers in [0, 1) made from an integer seed with the framework's
// generator, so a groove built from a seed is the same on every rebuild and every machine.
class SeededRandomTable
{
public:
    static constexpr int size = 4096;

    explicit SeededRandomTable (int seed);

    // The table of a seed, shared by every modifier that uses that seed while one of them
    // holds it (a table never changes once made): a song of many modifiers of one seed costs
    // one table, not one each.
    static std::shared_ptr<const SeededRandomTable> forSeed (int seed);

    int getSeed() const noexcept { return seed; }
    float operator[] (int index) const noexcept { return entries[(size_t) index]; }

    // (step x 128 + seed + k) mod 4096 as a non-negative remainder. Worked out in 64 bits, so
    // every int seed, however large or negative, gives an index inside the table.
    static int lookupIndex (int step, int seed, int k) noexcept;

    // The entry for a step, with k the note number or 0, at this table's own seed.
    float lookup (int step, int k) const noexcept { return entries[(size_t) lookupIndex (step, seed, k)]; }

private:
    int seed;
    std::array<float, size> entries;
};

// The table a modifier reads. A new seed builds a new table apart and swaps it in under a spin
// lock; a reader on another thread therefore sees the old table with the old seed or the new
// table with the new seed, never a half-written one, and never frees memory.
class SeededRandomTableSlot
{
public:
    SeededRandomTableSlot();

    // Message thread: builds the table for the seed and publishes it.
    void setSeed (int newSeed);
    int getSeed() const noexcept { return seed.load(); }

    // Any thread: table entry for (step, k), see SeededRandomTable::lookup.
    float lookup (int step, int k) const noexcept;

    // The published table (message thread only, for inspection).
    const SeededRandomTable& getTable() const noexcept { return *table; }

private:
    ValueSpinLock lock;
    std::shared_ptr<const SeededRandomTable> table;
    std::atomic<int> seed { 0 };
};
