#pragma once

#include "core/engine/SpinLock.h"

// A one-word spin lock for the few values a schedule pass reads while the message thread writes
// them. Held only for a handful of loads and stores, so waiting is a short busy loop instead of
// a trip through the OS.
class ValueSpinLock
{
public:
    ValueSpinLock() = default;

    void lock() const noexcept    { acquireSpinLock (word); }
    void unlock() const noexcept  { releaseSpinLock (word); }

    class ScopedLock
    {
    public:
        explicit ScopedLock (const ValueSpinLock& l) noexcept : spinLock (l) { spinLock.lock(); }
        ~ScopedLock() noexcept { spinLock.unlock(); }

        ScopedLock (const ScopedLock&) = delete;
        ScopedLock& operator= (const ScopedLock&) = delete;

    private:
        const ValueSpinLock& spinLock;
    };

private:
    mutable std::atomic<int> word { 0 };

    ValueSpinLock (const ValueSpinLock&) = delete;
    ValueSpinLock& operator= (const ValueSpinLock&) = delete;
};
