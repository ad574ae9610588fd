// The two-slot limiter: first come, first served; slots handed straight on.
#include "Commands/CommandLimiter.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

TEST(CommandLimiterTest, ThirdWaitsAndWaitersResumeInOrder)
{
    CaptureConcurrencyLimiter limiter;
    QList<int> order;
    std::vector<QFuture<void>> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(limiter.acquire().then([&order, i] { order << i; }));
    EXPECT_EQ(order, QList<int>({0, 1}));
    EXPECT_EQ(limiter.active(), 2);
    EXPECT_EQ(limiter.waiting(), 3);
    limiter.release();
    EXPECT_EQ(order, QList<int>({0, 1, 2}));
    EXPECT_EQ(limiter.active(), 2);
    limiter.release();
    limiter.release();
    EXPECT_EQ(order, QList<int>({0, 1, 2, 3, 4}));
    for (int i = 0; i < 3; ++i)
        limiter.release();
    EXPECT_EQ(limiter.active(), 0);
    limiter.release(); // without an acquire: stays at 0
    EXPECT_EQ(limiter.active(), 0);
}

} // namespace
