#pragma once
// Qt's QTRY_* macros report through QTest's own result log, which GoogleTest never reads: a wait
// that timed out returned from the test as if it had passed. These forms wait the same way and
// then fail the GoogleTest test (fatally, as QVERIFY ended the function) when the condition does
// not hold.
#include <QTest>
#include <gtest/gtest.h>

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                      \
    do {                                                                                             \
        const bool korvelTryHeld_ = QTest::qWaitFor([&]() { return bool(expr); }, timeout);          \
        ASSERT_TRUE(korvelTryHeld_) << "still false after " << (timeout) << " ms: " #expr;           \
    } while (false)

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                         \
    do {                                                                                             \
        (void)QTest::qWaitFor([&]() { return (actual) == (expected); }, timeout);                     \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeout) << " ms";                       \
    } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
