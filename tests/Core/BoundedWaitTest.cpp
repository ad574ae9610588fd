/*
 * Checks the two ways of waiting for a condition until a deadline: block, for work done on another
 * thread, and runEvents, which keeps this thread's event loop going meanwhile. Both return true
 * once the condition holds and false when time runs out, and not before the deadline.
 */
#include "Threads/BoundedWait.h"

#include <atomic>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <thread>

using namespace std::chrono_literals;

TEST(BoundedWait, MillisecondsLeftAreNeverNegativeAndNoDeadlineIsMinusOne)
{
    EXPECT_EQ(BoundedWait::msecsLeft(QDeadlineTimer(QDeadlineTimer::Forever)), -1);
    EXPECT_EQ(BoundedWait::msecsLeft(QDeadlineTimer(0)), 0);
    // A range, because some time passes between making the deadline and reading it.
    const int left = BoundedWait::msecsLeft(QDeadlineTimer(5000));
    EXPECT_GT(left, 4000);
    EXPECT_LE(left, 5000);
}

TEST(BoundedWait, BlockingEndsWhenTheOtherThreadIsDoneOrAtTheDeadline)
{
    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(30ms);
        done = true;
    });
    EXPECT_TRUE(BoundedWait::block(QDeadlineTimer(QDeadlineTimer::Forever), [&] { return done.load(); }));
    worker.join();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(BoundedWait::block(QDeadlineTimer(40), [] { return false; }));
    EXPECT_GE(clock.elapsed(), 40);
}

// Work whose last step is queued on this thread finishes only while the wait runs the event loop.
TEST(BoundedWait, RunningEventsLetsThisThreadsWorkFinish)
{
    bool done = false;
    // The timer fires from this thread's event loop, so waiting without running events would leave
    // done false until the deadline.
    QTimer::singleShot(20, QCoreApplication::instance(), [&] { done = true; });
    EXPECT_TRUE(BoundedWait::runEvents(QDeadlineTimer(10000), [&] { return done; }));

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(BoundedWait::runEvents(QDeadlineTimer(40), [] { return false; }));
    EXPECT_GE(clock.elapsed(), 40);
}
