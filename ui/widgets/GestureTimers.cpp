#include "ui/widgets/GestureTimers.h"

#include <chrono>

juce::int64 monotonicMilliseconds()
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

//==============================================================================
OneShotTimer::OneShotTimer (MillisecondClock c) : clock (std::move (c))
{
    startTimer (periodMs);
}

OneShotTimer::~OneShotTimer()
{
    stopTimer();
}

void OneShotTimer::schedule (int id)
{
    pending.emplace (id, clock() + delayMs);
}

void OneShotTimer::timerCallback()
{
    const auto now = clock();

    for (auto it = pending.begin(); it != pending.end();)
    {
        // A clock that went back (only an injected one can) must not hold a job back longer
        // than its delay.
        if (it->second - now > delayMs)
            it->second = now + delayMs;

        if (it->second > now)
        {
            ++it;
            continue;
        }

        const int id = it->first;
        oneShotTimerCallback (id);
        it = pending.erase (pending.find (id));
    }
}

//==============================================================================
ManipulationTimeouter::ManipulationTimeouter (MillisecondClock c) : clock (std::move (c))
{
}

ManipulationTimeouter::~ManipulationTimeouter()
{
    stopTimer();
}

void ManipulationTimeouter::touch()
{
    if (! open)
    {
        open = true;
        // Ticks only while a gesture is open: every modifier button and editor has a timeouter,
        // and each running timer costs every other timer's start and stop.
        if (! isTimerRunning())
            startTimer (periodMs);

        if (onManipulationStart)
            onManipulationStart();
    }

    lastTouchMs = clock();
}

void ManipulationTimeouter::endManipulationNow()
{
    if (! open)
        return;

    open = false;
    lastTouchMs = 0;
    stopTimer();

    if (onManipulationEnd)
        onManipulationEnd();
}

void ManipulationTimeouter::timerCallback()
{
    if (! open)
        return;

    const auto now = clock();

    // Only an injected clock goes back; the quiet period then starts again from now.
    if (now < lastTouchMs)
        lastTouchMs = now;

    if (now - lastTouchMs > quietPeriodMs)
        endManipulationNow();
}
