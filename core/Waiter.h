#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>

// Runs an action on the message thread once a condition holds, or anyway after a time-out.
// Its timer ticks every 100 ms for its whole life, armed or not.
class Waiter : private juce::Timer
{
public:
    Waiter();
    ~Waiter() override;

    // Replaces a pending pair, which then never runs, and restarts the time-out. The condition
    // is first tested at the next tick, so the action never runs inside start.
    void start (std::function<void()> action, std::function<bool()> condition);

    bool isArmed() const noexcept { return armed; }

    // Called on every tick after the waiting is handled, armed or not.
    std::function<void()> onTick;

    int timeoutMs = 1000;

    // For tests: one tick now.
    void tickForTesting() { timerCallback(); }

private:
    void timerCallback() override;

    int64_t startTimeMs = 0;
    std::function<void()> action;
    std::function<bool()> condition;
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waiter)
};
