/*
 * Tests OneShotTimer and ManipulationTimeouter against a fake millisecond clock, calling
 * timerCallback by hand in place of the message loop, so every deadline can be traced in exact
 * numbers. OneShotTimer keeps jobs by id that fall due 100 ms after their first schedule call and
 * run at the next tick of its 500 ms timer. ManipulationTimeouter opens a gesture on touch and
 * closes it at the first 100 ms tick after more than 500 quiet milliseconds. The last test runs
 * both on the real clock and message loop.
 */
#include "support/TestWindow.h"
#include "ui/widgets/GestureTimers.h"

#include <gtest/gtest.h>

namespace
{
struct FakeClock
{
    juce::int64 now = 1'000'000;
    // The returned function reads now through this, so the clock must outlive every timer built
    // from it. The tests change now directly between calls.
    MillisecondClock function() { return [this] { return now; }; }
};

struct RecordingOneShot : OneShotTimer
{
    using OneShotTimer::OneShotTimer;
    void oneShotTimerCallback (int id) override
    {
        fired.push_back (id);
        if (onFire)
            onFire (id);
    }
    std::vector<int> fired;
    std::function<void (int)> onFire;
};

// Advances the fake clock in timer ticks, calling the timer as the message loop would.
void runTicks (FakeClock& clock, juce::Timer& timer, int periodMs, int ticks)
{
    // The clock moves before each call, so the n-th call sees now advanced by n periods.
    for (int i = 0; i < ticks; ++i)
    {
        clock.now += periodMs;
        timer.timerCallback();
    }
}
}

TEST (OneShotTimer, FiresOnceAtTheFirstTickAfterItsDelay)
{
    FakeClock clock;
    RecordingOneShot timer (clock.function());
    // Running from construction at 500 ms, unlike ManipulationTimeouter, which starts idle.
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 500);

    timer.schedule (1);
    clock.now += 50;
    timer.schedule (1);   // already pending: keeps its deadline
    clock.now += 49;
    // At 99 ms after the first schedule call nothing is due yet.
    timer.timerCallback();
    EXPECT_TRUE (timer.fired.empty());
    clock.now += 1;   // 100 ms after the first call
    // At exactly 100 ms the job fires, so the deadline is inclusive.
    timer.timerCallback();
    EXPECT_EQ (timer.fired, std::vector<int> { 1 });
    EXPECT_FALSE (timer.isPending (1));
    // Three more ticks fire nothing: a job runs once per schedule.
    runTicks (clock, timer, 500, 3);
    EXPECT_EQ (timer.fired, std::vector<int> { 1 });
}

TEST (OneShotTimer, DueJobsFireInIdOrder)
{
    FakeClock clock;
    RecordingOneShot timer (clock.function());
    timer.schedule (3);
    timer.schedule (1);
    clock.now += 30;
    timer.schedule (2);
    clock.now += 80;   // 1 and 3 due, 2 not
    // Due jobs fire in ascending id, not in schedule order, so 1 comes before 3 although 3 was
    // scheduled first. Job 2, due at 130, waits for the next tick at 610.
    timer.timerCallback();
    EXPECT_EQ (timer.fired, (std::vector<int> { 1, 3 }));
    runTicks (clock, timer, 500, 1);
    EXPECT_EQ (timer.fired, (std::vector<int> { 1, 3, 2 }));
}

TEST (OneShotTimer, RescheduleFromItsOwnCallbackIsIgnored)
{
    FakeClock clock;
    RecordingOneShot timer (clock.function());
    timer.onFire = [&] (int id)
    {
        timer.schedule (id);   // still pending: ignored
        if (id == 1)
            timer.schedule (5);   // another id: taken
    };
    timer.schedule (1);
    // The first tick fires 1, whose callback schedules 5 at that tick's time. Job 5 falls due
    // before the second tick and fires there, and the third tick finds nothing.
    runTicks (clock, timer, 500, 3);
    EXPECT_EQ (timer.fired, (std::vector<int> { 1, 5 }));
}

TEST (OneShotTimer, AClockGoingBackHoldsNoJobLongerThanItsDelay)
{
    FakeClock clock;
    RecordingOneShot timer (clock.function());
    timer.schedule (1);
    clock.now -= 3'600'000;   // an hour back
    // With now an hour before the schedule call, the job is not yet due. The next tick, 500 ms on,
    // fires it rather than waiting for the clock to catch up.
    timer.timerCallback();
    EXPECT_TRUE (timer.fired.empty());
    runTicks (clock, timer, 500, 1);
    EXPECT_EQ (timer.fired, std::vector<int> { 1 });
}

TEST (ManipulationTimeouter, TouchesEvery300MsMakeOneGesture)
{
    FakeClock clock;
    ManipulationTimeouter timeouter (clock.function());
    std::vector<std::pair<char, juce::int64>> calls;
    timeouter.onManipulationStart = [&] { calls.push_back ({ 's', clock.now }); };
    timeouter.onManipulationEnd = [&] { calls.push_back ({ 'e', clock.now }); };

    const auto start = clock.now;
    juce::int64 lastTouch = 0;
    // Touches at 0, 300, ..., 1800 ms leave gaps under the 500 ms quiet period, so they keep one
    // gesture open, and start is reported once, at the first touch.
    for (int ms = 0; ms <= 2000; ms += 100)
    {
        if (ms % 300 == 0)
        {
            timeouter.touch();
            lastTouch = clock.now;
        }
        timeouter.timerCallback();
        clock.now += 100;
    }
    EXPECT_TRUE (timeouter.isManipulating());
    // After the loop the clock is 300 ms past the last touch. The ticks at 400 and 500 keep the
    // gesture open and the tick at 600 ends it, inside the window checked below.
    runTicks (clock, timeouter, 100, 10);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_pair ('s', start));
    EXPECT_EQ (calls[1].first, 'e');
    EXPECT_GT (calls[1].second - lastTouch, 500);
    EXPECT_LE (calls[1].second - lastTouch, 600);
    EXPECT_FALSE (timeouter.isManipulating());

    // the next touch opens a new gesture
    timeouter.touch();
    EXPECT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[2].first, 's');
}

TEST (ManipulationTimeouter, TicksEvery100MsOnlyWhileAGestureIsOpen)
{
    // Every modifier button and editor holds one: idle ones must not load the framework's timers.
    FakeClock clock;
    ManipulationTimeouter timeouter (clock.function());
    // Idle at construction; a touch starts the 100 ms timer.
    EXPECT_FALSE (timeouter.isTimerRunning());

    timeouter.touch();
    EXPECT_TRUE (timeouter.isTimerRunning());
    EXPECT_EQ (timeouter.getTimerInterval(), 100);
    runTicks (clock, timeouter, 100, 3);
    // Three ticks and then a touch restart the quiet period. Six ticks later 600 ms have passed,
    // so the gesture ends and the timer stops with it.
    timeouter.touch();
    EXPECT_TRUE (timeouter.isTimerRunning());
    runTicks (clock, timeouter, 100, 6);
    EXPECT_FALSE (timeouter.isManipulating());
    EXPECT_FALSE (timeouter.isTimerRunning());

    timeouter.touch();
    EXPECT_TRUE (timeouter.isTimerRunning());
    timeouter.endManipulationNow();
    EXPECT_FALSE (timeouter.isTimerRunning());
}

TEST (ManipulationTimeouter, QuietPeriodBoundary)
{
    FakeClock clock;
    ManipulationTimeouter timeouter (clock.function());
    int ends = 0;
    timeouter.onManipulationEnd = [&] { ++ends; };
    timeouter.touch();
    clock.now += 500;
    timeouter.timerCallback();   // exactly 500: still open
    EXPECT_EQ (ends, 0);
    clock.now += 1;
    timeouter.timerCallback();
    EXPECT_EQ (ends, 1);
    // Once ended, further ticks call no end again.
    timeouter.timerCallback();
    EXPECT_EQ (ends, 1);
}

TEST (ManipulationTimeouter, AClockGoingBackStillEndsTheGesture)
{
    FakeClock clock;
    ManipulationTimeouter timeouter (clock.function());
    int ends = 0;
    timeouter.onManipulationEnd = [&] { ++ends; };
    timeouter.touch();
    clock.now -= 3'600'000;   // an hour back
    // After the hour jump, five ticks do not end the gesture and seven do: the end does not wait
    // for the clock to come back.
    runTicks (clock, timeouter, 100, 5);
    EXPECT_EQ (ends, 0);
    runTicks (clock, timeouter, 100, 2);
    EXPECT_EQ (ends, 1);
}

TEST (ManipulationTimeouter, EndNowClosesAnOpenGestureOnce)
{
    FakeClock clock;
    int starts = 0, ends = 0;
    {
        ManipulationTimeouter timeouter (clock.function());
        timeouter.onManipulationStart = [&] { ++starts; };
        timeouter.onManipulationEnd = [&] { ++ends; };
        timeouter.endManipulationNow();   // nothing open
        EXPECT_EQ (ends, 0);
        timeouter.touch();
        // A second touch inside an open gesture opens nothing new. The start count reaches 2 only
        // through the touch after the end.
        timeouter.touch();
        timeouter.endManipulationNow();
        EXPECT_EQ (ends, 1);
        runTicks (clock, timeouter, 100, 10);
        EXPECT_EQ (ends, 1);
        timeouter.touch();   // open when destroyed: no end call
    }
    // The destructor ended no gesture, so ends stays at 1.
    EXPECT_EQ (starts, 2);
    EXPECT_EQ (ends, 1);
}

TEST (ManipulationTimeouter, EmptyCallbacksAreFine)
{
    FakeClock clock;
    ManipulationTimeouter timeouter (clock.function());
    timeouter.touch();
    // Seven ticks, 700 quiet milliseconds, end the gesture even with neither callback set.
    runTicks (clock, timeouter, 100, 7);
    EXPECT_FALSE (timeouter.isManipulating());
}

TEST (GestureTimers, RunOnTheRealMessageLoop)
{
    struct Job : OneShotTimer
    {
        void oneShotTimerCallback (int id) override { fired.push_back (id); }
        std::vector<int> fired;
    } job;

    // Default-constructed, both timers use the real clock. The pump waits until the job has fired
    // and the gesture has ended.
    ManipulationTimeouter timeouter;
    int starts = 0, ends = 0;
    timeouter.onManipulationStart = [&] { ++starts; };
    timeouter.onManipulationEnd = [&] { ++ends; };

    const auto begin = monotonicMilliseconds();
    job.schedule (7);
    timeouter.touch();

    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! job.fired.empty() && ends == 1; }));
    // Ending needs more than 500 quiet milliseconds after the touch, so at least that much real
    // time has passed.
    EXPECT_GE (monotonicMilliseconds() - begin, 500);
    EXPECT_EQ (job.fired, std::vector<int> { 7 });
    EXPECT_EQ (starts, 1);
}
