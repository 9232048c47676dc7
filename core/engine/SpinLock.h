#pragma once

#include "core/platform/Platform.h"

#include <atomic>

// A lock word for short copies shared with a real-time thread: taken by exchanging 1 into it,
// spinning with a growing number of processor pauses (1, 2, 4 ... 64) while it is held.
inline void acquireSpinLock (std::atomic<int>& word) noexcept
{
    int pauses = 1;

    while (word.exchange (1, std::memory_order_acquire) != 0)
    {
        while (word.load (std::memory_order_relaxed) != 0)
        {
            for (int i = 0; i < pauses; ++i)
                Platform::pauseProcessor();

            pauses = pauses < 64 ? pauses * 2 : 64;
        }
    }
}

inline void releaseSpinLock (std::atomic<int>& word) noexcept
{
    word.store (0, std::memory_order_release);
}

struct ScopedSpinLock
{
    explicit ScopedSpinLock (std::atomic<int>& w) noexcept : word (w) { acquireSpinLock (word); }
    ~ScopedSpinLock() { releaseSpinLock (word); }
    ScopedSpinLock (const ScopedSpinLock&) = delete;
    ScopedSpinLock& operator= (const ScopedSpinLock&) = delete;

    std::atomic<int>& word;
};
