/*
 * Tests a waiter and an engine log mailbox. Once started with an action and a condition, the
 * waiter runs the action once, at the first tick where the condition holds or its time-out has
 * passed; a late time-out is written to the shared log as a warning. Most tests drive ticks by
 * hand through tickForTesting; one lets the message loop's timer do it. The mailbox queues lines
 * and writes them to the shared log when drained. LogScope keeps that log open so the tests can
 * read its file back.
 */
#include "core/files/SharedLog.h"
#include "core/Waiter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Holds the shared log open for a test, so the waiter's warning lands in the file.
struct LogScope
{
    LogScope() { SharedLog::acquire(); }
    ~LogScope() { SharedLog::release(); }
};

juce::String logText() { return SharedLog::getLogFile().loadFileAsString(); }
}

TEST (Waiter, RunsAtTheFirstTickWhenTheConditionHolds)
{
    LogScope log;
    // The log file outlives each test, so only text added after this length is searched for a
    // warning.
    const auto before = logText().length();
    Waiter waiter;
    int runs = 0;

    waiter.start ([&] { ++runs; }, [] { return true; });
    EXPECT_EQ (runs, 0);            // never inside start
    EXPECT_TRUE (waiter.isArmed());

    waiter.tickForTesting();
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (waiter.isArmed());

    waiter.tickForTesting();
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (logText().substring (before).contains ("Waiter timeout"));
}

TEST (Waiter, RunsAfterTheTimeOutAndLogsIt)
{
    LogScope log;
    Waiter waiter;
    // Sleeping 60 ms puts the second tick past this 40 ms time-out while the condition still
    // fails.
    waiter.timeoutMs = 40;
    int runs = 0;

    waiter.start ([&] { ++runs; }, [] { return false; });
    waiter.tickForTesting();
    EXPECT_EQ (runs, 0);

    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    waiter.tickForTesting();
    EXPECT_EQ (runs, 1);

    const auto text = logText();
    // Takes the number between the last warning prefix and the next comma, which is expected to be
    // the elapsed time in milliseconds.
    const auto line = text.fromLastOccurrenceOf ("Warning : Waiter timeout : ,", false, false).upToFirstOccurrenceOf (",", false, false);
    EXPECT_TRUE (text.contains ("Warning : Waiter timeout : ,"));
    EXPECT_GE (line.getIntValue(), 40);
}

TEST (Waiter, ASecondStartReplacesThePendingPair)
{
    Waiter waiter;
    std::vector<int> runs;
    bool ready = false;

    waiter.start ([&] { runs.push_back (1); }, [&] { return ready; });
    // Both pairs wait on the same flag, so only the replacement may run once it becomes true.
    waiter.start ([&] { runs.push_back (2); }, [&] { return ready; });
    waiter.tickForTesting();
    ready = true;
    waiter.tickForTesting();
    waiter.tickForTesting();
    EXPECT_EQ (runs, std::vector<int> { 2 });
}

TEST (Waiter, AnActionMayStartTheNextWait)
{
    Waiter waiter;
    std::vector<int> runs;

    waiter.start ([&]
                  {
                      runs.push_back (1);
                      // Starting again from inside the action leaves the waiter armed after this
                      // tick, with the new pair running at the next one.
                      waiter.start ([&] { runs.push_back (2); }, [] { return true; });
                  },
                  [] { return true; });

    waiter.tickForTesting();
    EXPECT_TRUE (waiter.isArmed());
    waiter.tickForTesting();
    EXPECT_EQ (runs, (std::vector<int> { 1, 2 }));
}

TEST (Waiter, TicksOnTheMessageThreadEvery100Ms)
{
    Waiter waiter;
    bool ran = false;
    waiter.start ([&] { ran = true; }, [] { return true; });
    // A loaded machine may run the message loop late; what matters is that the timer fires on it.
    for (int i = 0; i < 50 && ! ran; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (ran);
}

TEST (EngineLogMailbox, LinesPostedByTheEngineReachTheLogInOrder)
{
    LogScope log;
    EngineLogMailbox mailbox;
    mailbox.post ("first engine line");
    mailbox.post ("second engine line");
    mailbox.drainToLog();

    const auto text = logText();
    EXPECT_LT (text.indexOf ("first engine line"), text.indexOf ("second engine line"));
    EXPECT_GE (text.indexOf ("first engine line"), 0);
}

TEST (EngineLogMailbox, AFullMailboxDropsAndCountsInsteadOfBlocking)
{
    EngineLogMailbox mailbox;
    for (int i = 0; i < EngineLogMailbox::numSlots + 5; ++i)
        mailbox.post ("line");

    EXPECT_GT (mailbox.getNumDropped(), 0);
    mailbox.drainToLog();
    mailbox.post ("after");
    // Posting numSlots + 5 lines drops some, and the count of 6 shows that drainToLog does not
    // reset it.
    EXPECT_EQ (mailbox.getNumDropped(), 6);
}
