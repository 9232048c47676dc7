#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
 #include <immintrin.h>
#endif

// A one-word spin lock for the few values a schedule pass reads while the message thread writes
// them. Held only for a handful of loads and stores, so waiting is a short busy loop with a
// doubling back-off instead of a trip through the OS.
class ValueSpinLock
{
public:
    ValueSpinLock() = default;

    void lock() const noexcept
    {
        while (word.exchange (1, std::memory_order_acquire) == 1)
        {
            int backOff = 1;

            while (word.load (std::memory_order_relaxed) != 0)
            {
                for (int i = 0; i < backOff; ++i)
                    pause();

                backOff = backOff < 64 ? backOff * 2 : 64;
            }
        }
    }

    void unlock() const noexcept
    {
        word.store (0, std::memory_order_release);
    }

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
    static void pause() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
        _mm_pause();
       #elif defined(__aarch64__) || defined(__arm__)
        __asm__ __volatile__ ("yield");
       #endif
    }

    mutable std::atomic<uint32_t> word { 0 };

    ValueSpinLock (const ValueSpinLock&) = delete;
    ValueSpinLock& operator= (const ValueSpinLock&) = delete;
};
