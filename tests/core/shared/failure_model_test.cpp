/*
 * catchToResult runs a callable and returns a Result that holds its value. If the callable throws
 * std::runtime_error, the Result is a failure whose messages hold only what(), with no status
 * code. A callable that returns void is handled the same way.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shared/failure_model.h"

using korvel::FailureModel;
using korvel::Result;

TEST(ResultTest, CatchToResultTurnsExceptionsIntoOneMessageFailures)
{
    auto ok = korvel::catchToResult([] { return 42; });
    ASSERT_TRUE(ok.isOk());
    EXPECT_EQ(ok.value(), 42);

    auto failed = korvel::catchToResult([]() -> int { throw std::runtime_error("disk full"); });
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().messages, QStringList{"disk full"});
    EXPECT_FALSE(failed.failure().statusCode.has_value());

    auto voidFailed = korvel::catchToResult([] { throw std::runtime_error("x"); });
    EXPECT_TRUE(voidFailed.isFailure());
    EXPECT_EQ(voidFailed.failure().message(), "x");
}
