/*
 * Tests a clock shared by the whole process that reads the system time, a fixed time, or a start
 * time moved on by a run's elapsed seconds. The table tests cover the calendar arithmetic, which
 * needs no clock state. The others switch the source, and their fixture resets it afterwards.
 */
#include "platform/core/WallClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tt {
namespace {

class WallClockTest : public ::testing::Test {
protected:
    // The chosen source outlives a test. One test also installs a function that refers to its own
    // local variable, which must not be called once that test has ended.
    void TearDown() override { WallClock::Reset(); }
};

struct AddCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    LocalDateTime from;
    int64_t seconds;
    LocalDateTime expected;
};

class WallClockAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(WallClockAddTest, MovesOnTheCalendar) {
    const AddCase& c = GetParam();
    EXPECT_EQ(WallClock::AddSeconds(c.from, c.seconds), c.expected);
}

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Results stay between the first second of year 1 and the last of year 9999: an hour before
// 00:00:30 on the first day gives 00:00:00. Adding I64_MAX to a positive count of seconds would
// overflow, so the limit has to apply before the sum. 2100 has no leap day, being divisible by 100
// but not by 400.
INSTANTIATE_TEST_SUITE_P(
    Table, WallClockAddTest,
    ::testing::Values(
        AddCase{"PastMidnightIntoTheNewYear", {2026, 12, 31, 23, 50, 0}, 15 * 60, {2027, 1, 1, 0, 5, 0}},
        AddCase{"BackOverMidnight", {2027, 1, 1, 0, 5, 0}, -15 * 60, {2026, 12, 31, 23, 50, 0}},
        AddCase{"LeapDay", {2028, 2, 28, 12, 0, 0}, 86400, {2028, 2, 29, 12, 0, 0}},
        AddCase{"NoLeapDayIn2100", {2100, 2, 28, 12, 0, 0}, 86400, {2100, 3, 1, 12, 0, 0}},
        AddCase{"BeforeTheUnixEpoch", {1970, 1, 1, 0, 0, 0}, -1, {1969, 12, 31, 23, 59, 59}},
        AddCase{"YearOneStaysYearOne", {1, 1, 1, 0, 0, 30}, -3600, {1, 1, 1, 0, 0, 0}},
        AddCase{"HugeOffsetSaturates", {2026, 6, 1, 0, 0, 0}, I64_MAX, {9999, 12, 31, 23, 59, 59}},
        AddCase{"HugeNegativeOffsetSaturates", {2026, 6, 1, 0, 0, 0}, I64_MIN, {1, 1, 1, 0, 0, 0}},
        AddCase{"InvalidTimeIsLeftAlone", {2026, 13, 1, 0, 0, 0}, 60, {2026, 13, 1, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<AddCase>& param) { return std::string(param.param.name); });

TEST_F(WallClockTest, AFixedClockReadsTheSameTimeAndResetGoesBackToTheSystem) {
    const LocalDateTime fixed{2001, 2, 3, 4, 5, 6};
    WallClock::SetFixed(fixed);
    EXPECT_EQ(WallClock::Now(), fixed);
    EXPECT_EQ(WallClock::Now(), fixed);
    WallClock::Reset();
    EXPECT_GE(WallClock::Now().year, 2024) << "the system clock again";
}

TEST_F(WallClockTest, AStartedClockMovesWithTheRunsTimeInWholeSeconds) {
    double gameTime = 0.0;
    const LocalDateTime start{2026, 12, 23, 23, 59, 30};
    // The function is asked again at each Now(), so assigning gameTime below moves the clock
    // without another StartFrom.
    WallClock::StartFrom(start, [&gameTime] { return gameTime; });
    EXPECT_EQ(WallClock::Now(), start);
    gameTime = 29.99;
    EXPECT_EQ(WallClock::Now(), (LocalDateTime{2026, 12, 23, 23, 59, 59})) << "seconds are floored";
    gameTime = 30.0;
    EXPECT_EQ(WallClock::Now(), (LocalDateTime{2026, 12, 24, 0, 0, 0}));
    gameTime = -5.0;
    EXPECT_EQ(WallClock::Now(), start) << "a negative time keeps the start";
    gameTime = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(WallClock::Now(), start);
    // Converting infinity to an integer is undefined in C++, so the value has to be limited before
    // the conversion.
    gameTime = std::numeric_limits<double>::infinity();
    EXPECT_EQ(WallClock::Now().year, 9999) << "capped, not undefined";
}

}  // namespace
}  // namespace tt
