/*
 * Builds seed tables, shares them through a process-wide cache of weak references, maps a step to
 * a table index, and lets a slot swap its table while other threads read from it.
 */
#include "modifiers/SeededRandomTable.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <unordered_map>

SeededRandomTable::SeededRandomTable (int s) : seed (s)
{
    juce::Random random ((juce::int64) s);

    // The first 100 draws are skipped; changing this count changes every table and so every saved
    // groove.
    for (int i = 0; i < 100; ++i)
        random.nextInt();

    for (auto& entry : entries)
        entry = random.nextFloat();
}

std::shared_ptr<const SeededRandomTable> SeededRandomTable::forSeed (int seed)
{
    static std::mutex mutex;
    static std::unordered_map<int, std::weak_ptr<const SeededRandomTable>> tables;

    const std::lock_guard<std::mutex> lock (mutex);

    // operator[] adds an empty entry for a new seed, and locking that entry gives null, so a table
    // is built below.
    if (auto existing = tables[seed].lock())
        return existing;

    // Entries of tables nobody holds any more go now and then, so the map stays small.
    if (tables.size() > 256)
        for (auto it = tables.begin(); it != tables.end();)
            it = it->second.expired() && it->first != seed ? tables.erase (it) : std::next (it);

    auto made = std::make_shared<const SeededRandomTable> (seed);
    tables[seed] = made;
    return made;
}

int SeededRandomTable::lookupIndex (int step, int seed, int k) noexcept
{
    const auto raw = (int64_t) step * 128 + (int64_t) seed + (int64_t) k;
    const auto index = raw % size;
    // Example: step 3, seed -1000, k 0 gives raw -616 and remainder -616, so the index is 3480.
    return (int) (index < 0 ? index + size : index);
}

SeededRandomTableSlot::SeededRandomTableSlot()
    : table (SeededRandomTable::forSeed (0))
{
}

void SeededRandomTableSlot::setSeed (int newSeed)
{
    // The table is built or fetched before the spin lock is taken, so the lock covers only the
    // swap.
    auto fresh = SeededRandomTable::forSeed (newSeed);

    {
        const ValueSpinLock::ScopedLock sl (lock);
        std::swap (table, fresh);
        seed.store (newSeed);
    }

    // The old table is released here, outside the lock and away from the readers.
}

float SeededRandomTableSlot::lookup (int step, int k) const noexcept
{
    const ValueSpinLock::ScopedLock sl (lock);
    return table->lookup (step, k);
}
