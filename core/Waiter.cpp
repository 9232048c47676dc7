/*
 * Holds one pending action and its condition, tests them on each 100 ms timer tick, and runs the
 * action once, either when the condition holds or when timeoutMs has passed since start. A
 * time-out is also written to the log.
 */
#include "core/Waiter.h"

#include "core/platform/Platform.h"

Waiter::Waiter()
{
    startTimer (100);
}

Waiter::~Waiter()
{
    stopTimer();
}

void Waiter::start (std::function<void()> newAction, std::function<bool()> newCondition)
{
    action = std::move (newAction);
    condition = std::move (newCondition);
    startTimeMs = Platform::currentTimeMillis();
    armed = true;
}

void Waiter::timerCallback()
{
    // elapsed is measured before the action runs, so a slow action cannot make a wait whose
    // condition held be logged as a time-out.
    const auto elapsed = Platform::currentTimeMillis() - startTimeMs;

    if (armed && ((condition && condition()) || elapsed >= timeoutMs))
    {
        // Disarmed before the action runs, so an action may start a new wait.
        auto toRun = std::move (action);
        action = nullptr;
        condition = nullptr;
        armed = false;

        if (toRun)
            toRun();

        if (elapsed >= timeoutMs)
            juce::Logger::writeToLog ("Warning : Waiter timeout : ," + juce::String (elapsed) + ",");
    }

    if (onTick)
        onTick();
}
