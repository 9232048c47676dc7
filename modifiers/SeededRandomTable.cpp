#include "modifiers/SeededRandomTable.h"

#include <juce_core/juce_core.h>

SeededRandomTable::SeededRandomTable (int s) : seed (s)
{
    juce::Random random;
    random.setSeed ((juce::int64) s);

    for (int i = 0; i < 100; ++i)
        random.nextInt();

    for (auto& entry : entries)
        entry = random.nextFloat();
}

int SeededRandomTable::lookupIndex (int step, int seed, int k) noexcept
{
    const auto raw = (int64_t) step * 128 + (int64_t) seed + (int64_t) k;
    const auto index = raw % size;
    return (int) (index < 0 ? index + size : index);
}

SeededRandomTableSlot::SeededRandomTableSlot()
    : table (std::make_unique<const SeededRandomTable> (0))
{
}

void SeededRandomTableSlot::setSeed (int newSeed)
{
    std::unique_ptr<const SeededRandomTable> fresh = std::make_unique<const SeededRandomTable> (newSeed);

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
