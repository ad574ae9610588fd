#pragma once
// Waits, handling events, until a condition holds. QtTest's QTRY_* macros cannot stand in: in a
// gtest test a failing one only returns, and the test passes.
#include <gtest/gtest.h>
#include <QTest>

#define ASSERT_EVENTUALLY(condition, ...)                                                                              \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); } __VA_OPT__(, ) __VA_ARGS__)) << #condition

// Prints both values when they never meet.
#define ASSERT_EVENTUALLY_EQ(actual, expected, ...)                                                                    \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); } __VA_OPT__(, ) __VA_ARGS__);                      \
        ASSERT_EQ(actual, expected);                                                                                   \
    } while (false)
