#pragma once

// Waiting for a condition inside a GoogleTest case. Qt's QTRY_ macros report a time-out to
// QtTest's own result log, which a GoogleTest program never reads, so a failed QTRY_ passes
// silently; these wait the same way, serving events, and fail the case.
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

// The condition holds within ms milliseconds.
#define EXPECT_WITHIN_MS(ms, condition)                                                                  \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms))                                   \
        << "not within " << (ms) << " ms: " #condition
#define ASSERT_WITHIN_MS(ms, condition)                                                                  \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms))                                   \
        << "not within " << (ms) << " ms: " #condition
// a equals b within ms milliseconds; the values are shown when it does not.
#define EXPECT_EQ_WITHIN_MS(ms, a, b)                                                                    \
    do {                                                                                                 \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, ms);                                           \
        EXPECT_EQ(a, b) << "not within " << (ms) << " ms";                                               \
    } while (false)
