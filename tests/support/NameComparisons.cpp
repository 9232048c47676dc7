/*
 * Counts and can stall the juce::String::compareNatural calls that the linker's --wrap routes
 * here. The wrapper bumps a global counter. While a ScopedHold is alive, it parks the first
 * non-message thread to arrive inside holdHere before the real function runs. The Hold struct is
 * guarded by its mutex and signalled through one condition variable. holdArmed mirrors armed, so
 * the wrapper takes the lock only while a hold is alive.
 */
#include "support/NameComparisons.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace
{
std::atomic<std::int64_t> comparisons { 0 };

struct Hold
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, held = false, ended = false, left = false, deadlinePassed = false;
    std::chrono::milliseconds deadline { 0 };
};

Hold& theHold()
{
    static Hold hold;
    return hold;
}

std::atomic<bool> holdArmed { false };

void holdHere()
{
    auto& hold = theHold();
    std::unique_lock<std::mutex> lock (hold.mutex);
    // Only the first thread to arrive is held; later ones, and calls with no hold, pass straight
    // through.
    if (! hold.armed || hold.held)
        return;

    hold.held = true;
    // Waits until the destructor sets ended or the deadline passes; either way left is set, which
    // ends the destructor's own wait.
    if (! hold.changed.wait_for (lock, hold.deadline, [&hold] { return hold.ended; }))
        hold.deadlinePassed = true;
    hold.left = true;
    hold.changed.notify_all();
}
}

// The linker's name for the framework's juce::String::compareNatural (StringRef, bool) const,
// called from its other parts (--wrap), and the original.
extern "C" int __real__ZNK4juce6String14compareNaturalENS_9StringRefEb (const juce::String*, juce::StringRef, bool);

extern "C" int __wrap__ZNK4juce6String14compareNaturalENS_9StringRefEb (const juce::String* text, juce::StringRef other,
                                                                        bool caseSensitive)
{
    comparisons.fetch_add (1, std::memory_order_relaxed);

    if (holdArmed.load() && ! juce::MessageManager::existsAndIsCurrentThread())
        holdHere();

    return __real__ZNK4juce6String14compareNaturalENS_9StringRefEb (text, other, caseSensitive);
}

namespace NameComparisons
{
std::int64_t count() noexcept
{
    return comparisons.load();
}

ScopedHold::ScopedHold (std::chrono::milliseconds deadline)
{
    auto& hold = theHold();
    const std::lock_guard<std::mutex> lock (hold.mutex);
    // Clears the flags of any earlier hold, so the queries describe this one only.
    hold.held = hold.ended = hold.left = hold.deadlinePassed = false;
    hold.armed = true;
    hold.deadline = deadline;
    holdArmed = true;
}

ScopedHold::~ScopedHold()
{
    auto& hold = theHold();
    std::unique_lock<std::mutex> lock (hold.mutex);
    hold.ended = true;
    hold.armed = false;
    holdArmed = false;
    hold.changed.notify_all();
    // The held thread is on its way before another hold can begin.
    hold.changed.wait (lock, [&hold] { return ! hold.held || hold.left; });
}

bool ScopedHold::isHeld() const noexcept
{
    auto& hold = theHold();
    const std::lock_guard<std::mutex> lock (hold.mutex);
    return hold.held;
}

bool ScopedHold::deadlinePassed() const noexcept
{
    auto& hold = theHold();
    const std::lock_guard<std::mutex> lock (hold.mutex);
    return hold.deadlinePassed;
}
}
