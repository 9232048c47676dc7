#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

// Milliseconds on a clock that never goes back; setting the wall clock back must not hold a
// gesture open or a job back for hours. Tests pass their own.
using MillisecondClock = std::function<juce::int64()>;
juce::int64 monotonicMilliseconds();

// Runs integer-identified jobs once, a little later, on the message thread. A job fires at the
// first tick at least delayMs after it was scheduled (between 100 and about 600 ms later).
class OneShotTimer : public juce::Timer
{
public:
    static constexpr int periodMs = 500;
    static constexpr juce::int64 delayMs = 100;

    explicit OneShotTimer (MillisecondClock clock = monotonicMilliseconds);
    ~OneShotTimer() override;

    // Schedules the job; a job already pending keeps its deadline (also when it is scheduled
    // again from its own callback).
    void schedule (int id);
    bool isPending (int id) const { return pending.count (id) != 0; }

    // Fires the due jobs in ascending id order.
    void timerCallback() override;

    virtual void oneShotTimerCallback (int id) = 0;

private:
    MillisecondClock clock;
    std::map<int, juce::int64> pending;   // id -> deadline

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotTimer)
};

// Turns a burst of edits of one control into one gesture: the first touch opens it
// (onManipulationStart), the gesture ends once more than quietPeriodMs passed without a touch
// (onManipulationEnd, at the next 100 ms tick). The start callback typically creates the undo
// action with the state before, the end callback stores the state after and records it. The
// timer runs only while a gesture is open.
class ManipulationTimeouter : public juce::Timer
{
public:
    static constexpr int periodMs = 100;
    static constexpr juce::int64 quietPeriodMs = 500;

    explicit ManipulationTimeouter (MillisecondClock clock = monotonicMilliseconds);
    // Stops the timer; an open gesture is not ended: owners going away mid-gesture call
    // endManipulationNow first.
    ~ManipulationTimeouter() override;

    std::function<void()> onManipulationStart;
    std::function<void()> onManipulationEnd;

    // Records an edit: opens a gesture when none is open, and renews its time.
    void touch();

    // Ends an open gesture at once (its end callback runs); nothing when none is open.
    void endManipulationNow();

    bool isManipulating() const noexcept { return open; }

    void timerCallback() override;

private:
    MillisecondClock clock;
    juce::int64 lastTouchMs = 0;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManipulationTimeouter)
};
