/*
 * Tests date, number and culture handling through static calls that share one current culture,
 * plus time conversion that depends on the process's time zone. Since both come from environment
 * variables, the fixture records those variables before a test and puts them back afterwards.
 * Nearly all the checks are tables: a row selects a culture or zone, one call formats, parses or
 * converts, and the result is compared exactly. Formatting and parsing take no culture argument,
 * so the culture has to be set before either is called.
 */
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tt {
namespace {

using std::chrono::system_clock;

/// Saves and restores the variables the culture and the local time zone come from.
class LocaleTest : public ::testing::Test {
protected:
    // The text behind getenv may be overwritten or freed by a later setenv, so each value is
    // copied into a string. An unset variable is stored as nullopt, which keeps it apart from one
    // that is set but empty.
    void SetUp() override {
        for (const char* name : VARIABLES) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // The order matters: the variables go back first, then tzset reads TZ again and the culture is
    // chosen again from the restored values. Without the last two calls the next test would start
    // with this test's zone and culture.
    void TearDown() override {
        for (size_t i = 0; i < std::size(VARIABLES); ++i) Set(VARIABLES[i], saved_[i]);
        tzset();
        Locale::UseEnvironmentCulture();
    }
    // A nullopt removes the variable, while an empty string leaves it defined with an empty value.
    // The tests need both states, because the culture lookup has to treat them alike.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // The C library may keep the zone it read earlier, so changing TZ is not enough; tzset makes
    // the new value take effect for later conversions.
    static void SetZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

    // Entry i belongs to saved_[i]. A test that changes another variable must have it added here,
    // or the change leaks into the tests that run after it.
    static constexpr const char* VARIABLES[] = {"LC_ALL", "LC_TIME", "LANG", "TZ"};
    std::vector<std::optional<std::string>> saved_;
};

// Gives a fixed-width text for failure messages and comparisons, so a mismatch prints as two
// readable dates. Year 999 becomes "0999-03-07 01:02:03". The write is bounded by the buffer, so
// an odd field value is cut rather than overrunning it.
std::string Describe(const LocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Culture selection

TEST_F(LocaleTest, CultureComesFromTheEnvironmentInPosixOrder) {
    // A nullopt stands for a variable that does not exist, which is a different input from the
    // empty string used in one row.
    struct Case {
        std::optional<std::string> lcAll, lcTime, lang;
        const char* culture;
    };
    // The first variable with a non-empty value decides: with de_DE in LC_ALL, fr_FR in LC_TIME
    // and ja_JP in LANG the result is de-DE. The encoding after the dot and the modifier after @
    // do not count. An unknown language such as xx gives the empty name, which is the invariant
    // culture.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", "ja-JP"},
        {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "de-DE"},
        {std::nullopt, "fr_FR.UTF-8", "en_US.UTF-8", "fr-FR"},
        {"", "", "en_GB.UTF-8", "en-GB"},  // empty means unset
        {std::nullopt, std::nullopt, "de_DE@euro", "de-DE"},
        {std::nullopt, std::nullopt, "en_AU.UTF-8", "en-US"},  // known language, other region
        {std::nullopt, std::nullopt, "C", ""},
        {std::nullopt, std::nullopt, "POSIX", ""},
        {std::nullopt, std::nullopt, "C.UTF-8", ""},
        {std::nullopt, std::nullopt, "xx_YY.UTF-8", ""},
        {"C", std::nullopt, "ja_JP.UTF-8", ""},  // LC_ALL=C wins over LANG
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // All three variables are written for each row, nullopt included, so neither the row
        // before nor the shell that started the tests can decide the result.
        Set("LC_ALL", c.lcAll);
        Set("LC_TIME", c.lcTime);
        Set("LANG", c.lang);
        Locale::UseEnvironmentCulture();
        EXPECT_EQ(Locale::CultureName(), c.culture)
            << "LC_ALL=" << c.lcAll.value_or("(unset)") << " LC_TIME="
            << c.lcTime.value_or("(unset)") << " LANG=" << c.lang.value_or("(unset)");
    }
}

// A bare language picks a region, so "fr" becomes fr-FR. The return value tells two cases apart
// that end with the same empty name: "C" is a known request for the invariant culture and gives
// true, an unknown name gives false.
TEST_F(LocaleTest, SetCultureAcceptsBothSpellingsAndFallsBackToInvariant) {
    EXPECT_TRUE(Locale::SetCulture("ja-JP"));
    EXPECT_EQ(Locale::CultureName(), "ja-JP");
    EXPECT_TRUE(Locale::SetCulture("de_DE.UTF-8"));
    EXPECT_EQ(Locale::CultureName(), "de-DE");
    EXPECT_TRUE(Locale::SetCulture("fr"));
    EXPECT_EQ(Locale::CultureName(), "fr-FR");
    EXPECT_TRUE(Locale::SetCulture("C"));
    EXPECT_EQ(Locale::CultureName(), "");
    EXPECT_FALSE(Locale::SetCulture("tlh-QO"));
    EXPECT_EQ(Locale::CultureName(), "");
}

// ---------------------------------------------------------------------------------------------
// General date and time

TEST_F(LocaleTest, GeneralDateTimeFormsAndRoundTrips) {
    // The sample times each aim at a rule: evening needs PM, morning has single digits that show
    // padding, midnight and noon are the two hours a 12-hour clock writes as 12, and smallYear
    // shows that a year is filled to four digits.
    const LocalDateTime evening{2026, 12, 23, 20, 42, 5};
    const LocalDateTime morning{2026, 1, 5, 8, 4, 9};
    const LocalDateTime midnight{2027, 1, 1, 0, 0, 0};
    const LocalDateTime noon{2026, 7, 4, 12, 0, 0};
    const LocalDateTime leapDay{2024, 2, 29, 23, 59, 59};
    const LocalDateTime smallYear{999, 3, 7, 1, 2, 3};
    struct Case {
        const char* culture;
        LocalDateTime time;
        const char* text;
    };
    // The rows differ in more than separators. en-US pads neither month, day nor hour; ja-JP pads
    // month and day but not the hour, so 8:04:09 stays short; the others pad all of them. The
    // invariant culture has the month first like en-US, but a 24-hour clock and no designator.
    const Case cases[] = {
        {"en-US", evening, "12/23/2026 8:42:05 PM"},
        {"en-US", morning, "1/5/2026 8:04:09 AM"},
        {"en-US", midnight, "1/1/2027 12:00:00 AM"},
        {"en-US", noon, "7/4/2026 12:00:00 PM"},
        {"en-US", leapDay, "2/29/2024 11:59:59 PM"},
        {"en-US", smallYear, "3/7/0999 1:02:03 AM"},
        {"ja-JP", evening, "2026/12/23 20:42:05"},
        {"ja-JP", morning, "2026/01/05 8:04:09"},
        {"ja-JP", midnight, "2027/01/01 0:00:00"},
        {"ja-JP", leapDay, "2024/02/29 23:59:59"},
        {"de-DE", evening, "23.12.2026 20:42:05"},
        {"de-DE", morning, "05.01.2026 08:04:09"},
        {"de-DE", midnight, "01.01.2027 00:00:00"},
        {"fr-FR", evening, "23/12/2026 20:42:05"},
        {"fr-FR", morning, "05/01/2026 08:04:09"},
        {"en-GB", evening, "23/12/2026 20:42:05"},
        {"en-GB", noon, "04/07/2026 12:00:00"},
        {"C", evening, "12/23/2026 20:42:05"},
        {"C", morning, "01/05/2026 08:04:09"},
        {"C", smallYear, "03/07/0999 01:02:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " " + Describe(c.time));
        Locale::SetCulture(c.culture);
        EXPECT_EQ(Locale::FormatGeneralDateTime(c.time), c.text);
        // The parser gets the table's text, not the formatter's output, so a mistake made the same
        // way in both directions cannot cancel out.
        const std::optional<LocalDateTime> parsed = Locale::ParseGeneralDateTime(c.text);
        // This has to be an ASSERT: reading an empty optional on the next line would be undefined,
        // so the test stops here instead.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(Describe(*parsed), Describe(c.time));
    }
}

TEST_F(LocaleTest, EveryHourOfTheDayRoundTripsInEveryCulture) {
    // Catches a 12-hour clock that maps 0 or 12 wrongly in one direction only.
    for (const char* culture : {"en-US", "ja-JP", "de-DE", "fr-FR", "en-GB", "C"}) {
        Locale::SetCulture(culture);
        for (int hour = 0; hour < 24; ++hour) {
            const LocalDateTime time{2026, 3, 9, hour, 7, 59};
            // In en-US hour 0 is written 12:07:59 AM, hour 12 is 12:07:59 PM and hour 15 is
            // 3:07:59 PM; parsing must lead each back to the hour it came from.
            const std::string text = Locale::FormatGeneralDateTime(time);
            const std::optional<LocalDateTime> parsed = Locale::ParseGeneralDateTime(text);
            ASSERT_TRUE(parsed.has_value()) << culture << " " << text;
            EXPECT_EQ(*parsed, time) << culture << " " << text;
        }
    }
}

TEST_F(LocaleTest, NowRoundTripsThroughTheStoredText) {
    for (const char* culture : {"en-US", "ja-JP", "de-DE", "fr-FR", "en-GB", "C"}) {
        Locale::SetCulture(culture);
        // The clock is read once per culture and kept, so a second that passes between formatting
        // and comparing cannot fail the test. The text holds whole seconds and so does the value,
        // hence the exact comparison.
        const LocalDateTime now = LocalDateTime::Now();
        ASSERT_TRUE(now.IsValid()) << Describe(now);
        const std::optional<LocalDateTime> parsed =
            Locale::ParseGeneralDateTime(Locale::FormatGeneralDateTime(now));
        ASSERT_TRUE(parsed.has_value()) << culture;
        EXPECT_EQ(*parsed, now) << culture;
    }
}

TEST_F(LocaleTest, ParseRejectsAnythingButTheCulturesExactForm) {
    struct Case {
        const char* culture;
        const char* text;
        // Only printed when a row fails; it plays no part in the check.
        const char* fault;
    };
    // A text is refused for its shape or for its values. "23/12/2026" in German fails on the
    // separator, whereas "12/23/2026" in French has the right shape but reads as day 12 of month
    // 23. Day limits depend on month and year: 2/29/2025 is refused since 2025 has no leap day,
    // while the round-trip table accepts 2/29/2024.
    const Case cases[] = {
        {"en-US", "", "empty"},
        {"en-US", "garbage", "not a date"},
        {"en-US", "13/1/2026 1:00:00 PM", "month 13"},
        {"en-US", "0/1/2026 1:00:00 PM", "month 0"},
        {"en-US", "2/30/2026 1:00:00 PM", "February 30"},
        {"en-US", "2/29/2025 1:00:00 PM", "February 29 in a common year"},
        {"en-US", "4/31/2026 1:00:00 PM", "April 31"},
        {"en-US", "12/23/2026 8:42:05 PM ", "trailing space"},
        {"en-US", "12/23/2026 8:42:05 PMx", "trailing text"},
        {"en-US", " 12/23/2026 8:42:05 PM", "leading space"},
        {"en-US", "12/23/2026 20:42:05", "no AM/PM"},
        {"en-US", "12/23/2026 13:42:05 PM", "hour 13 on a 12-hour clock"},
        {"en-US", "12/23/2026 0:42:05 AM", "hour 0 on a 12-hour clock"},
        {"en-US", "12/23/2026 8:42:05 pm", "lower-case designator"},
        {"en-US", "12/23/26 8:42:05 PM", "two-digit year"},
        {"en-US", "12/23/02026 8:42:05 PM", "five-digit year"},
        {"en-US", "12/23/2026 8:42 PM", "no seconds"},
        {"en-US", "12/23/2026 8:60:05 PM", "minute 60"},
        {"en-US", "12/23/2026 8:42:60 PM", "second 60"},
        {"en-US", "12/23/2026 8:42:5 PM", "one-digit seconds"},
        {"en-US", "123/23/2026 8:42:05 PM", "three-digit month"},
        {"en-US", "-1/23/2026 8:42:05 PM", "sign"},
        {"en-US", "23.12.2026 20:42:05", "another culture's text"},
        {"ja-JP", "2026/12/23 24:00:00", "hour 24"},
        {"ja-JP", "2026-12-23 20:42:05", "wrong separator"},
        {"ja-JP", "0000/01/01 0:00:00", "year 0"},
        {"ja-JP", "2026/12/23 20:42:05 PM", "designator where there is none"},
        {"ja-JP", "２０２６/12/23 20:42:05", "full-width digits"},
        {"de-DE", "32.12.2026 20:42:05", "day 32"},
        {"de-DE", "23/12/2026 20:42:05", "French text in German"},
        {"de-DE", "23.12.2026 8:42:05", "unpadded hour where two digits are due"},
        {"fr-FR", "12/23/2026 20:42:05", "month 23 when read day-first"},
        {"en-GB", "23/12/2026 8:42:05 PM", "designator in a 24-hour culture"},
        {"C", "12/23/2026 8:42:05 PM", "designator in the invariant culture"},
        {"C", "1/5/2026 08:04:09", "unpadded month where two digits are due"},
    };
    for (const Case& c : cases) {
        // The same text can be valid in one culture and not in another, so the row's culture is
        // set before its text is parsed.
        Locale::SetCulture(c.culture);
        EXPECT_EQ(Locale::ParseGeneralDateTime(c.text), std::nullopt)
            << c.culture << " \"" << c.text << "\": " << c.fault;
    }
}

// ---------------------------------------------------------------------------------------------
// Local time and elapsed seconds

TEST_F(LocaleTest, TimePointsConvertInTheLocalZone) {
    const auto instant = system_clock::from_time_t(1798026125);  // 2026-12-23 11:42:05 UTC
    struct Case {
        const char* zone;
        LocalDateTime local;
    };
    // In a POSIX zone string the sign is reversed: JST-9 is nine hours ahead of UTC, so 11:42:05
    // becomes 20:42:05, and EST5 is five hours behind, giving 6:42:05. The part after the comma
    // puts the start of summer time on the second Sunday in March and its end on the first in
    // November, so no zone database is needed.
    const Case cases[] = {
        {"UTC0", {2026, 12, 23, 11, 42, 5}},
        {"JST-9", {2026, 12, 23, 20, 42, 5}},
        {"EST5EDT,M3.2.0,M11.1.0", {2026, 12, 23, 6, 42, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Both directions of the conversion read the process's zone, so it is set before either is
        // called and stays the same for the way back.
        SetZone(c.zone);
        EXPECT_EQ(Describe(LocalDateTime::FromTimePoint(instant)), Describe(c.local));
        EXPECT_EQ(LocalDateTime::FromTimePoint(instant + std::chrono::milliseconds(999)),
                  c.local)
            << "fractions of a second are dropped, not rounded";
        EXPECT_EQ(c.local.ToTimePoint(), instant);
    }
    // Summer time: the same zone is an hour closer to UTC.
    SetZone("EST5EDT,M3.2.0,M11.1.0");
    // In July this zone is four hours behind UTC rather than five, so 10:00 becomes 6:00. The way
    // back must find the same offset from the local date alone.
    const auto summer = system_clock::from_time_t(1782900000);  // 2026-07-01 10:00:00 UTC
    const LocalDateTime summerLocal{2026, 7, 1, 6, 0, 0};
    EXPECT_EQ(LocalDateTime::FromTimePoint(summer), summerLocal);
    EXPECT_EQ(summerLocal.ToTimePoint(), summer);
}

// No zone is set here, so the results have to hold in whatever zone the machine uses. A day counts
// as 86400 seconds even where the clocks change.
TEST_F(LocaleTest, SecondsSinceCountsWallClockSeconds) {
    struct Case {
        LocalDateTime earlier, later;
        int64_t seconds;
    };
    // From February 28, 23:00 to March 1, 1:00 is 1 + 24 + 1 = 26 hours in 2024, but 2 hours in
    // 2025, which has no February 29. Swapping the two times only changes the sign, as the 86399
    // pair shows.
    const Case cases[] = {
        {{2026, 12, 23, 20, 42, 5}, {2026, 12, 23, 20, 42, 5}, 0},
        {{2026, 12, 31, 23, 59, 59}, {2027, 1, 1, 0, 0, 0}, 1},
        {{2026, 12, 23, 20, 42, 5}, {2026, 12, 24, 20, 42, 4}, 86399},
        {{2026, 12, 24, 20, 42, 4}, {2026, 12, 23, 20, 42, 5}, -86399},
        {{2024, 2, 28, 23, 0, 0}, {2024, 3, 1, 1, 0, 0}, 26 * 3600},
        {{2025, 2, 28, 23, 0, 0}, {2025, 3, 1, 1, 0, 0}, 2 * 3600},
        {{1970, 1, 1, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}, 946684800},
        {{2026, 1, 31, 12, 0, 0}, {2026, 3, 1, 12, 0, 0}, 29 * 86400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.later.SecondsSince(c.earlier), c.seconds)
            << Describe(c.earlier) << " -> " << Describe(c.later);
}

// ---------------------------------------------------------------------------------------------
// Numbers and labels

TEST_F(LocaleTest, NumbersAreGroupedWithTheCulturesSeparator) {
    struct Case {
        const char* culture;
        int64_t value;
        const char* text;
    };
    // Groups of three are counted from the right and the sign is not a digit: -999 stays whole and
    // -1000 becomes -1,000. The smallest int64_t is there because its magnitude is one more than
    // the largest positive value, so plain negation would overflow.
    const Case cases[] = {
        {"en-US", 0, "0"},
        {"en-US", 7, "7"},
        {"en-US", 999, "999"},
        {"en-US", 1000, "1,000"},
        {"en-US", 1234567, "1,234,567"},
        {"en-US", -999, "-999"},
        {"en-US", -1000, "-1,000"},
        {"en-US", -1234567, "-1,234,567"},
        {"en-US", 100000, "100,000"},
        {"en-US", std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {"en-US", std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
        {"de-DE", 1234567, "1.234.567"},
        {"de-DE", -1000, "-1.000"},
        {"fr-FR", 1234567, "1 234 567"},
        {"fr-FR", 0, "0"},
        {"ja-JP", 1234567, "1,234,567"},
        {"en-GB", 12345, "12,345"},
        {"C", 1234567, "1,234,567"},
    };
    for (const Case& c : cases) {
        Locale::SetCulture(c.culture);
        EXPECT_EQ(Locale::FormatNumberGrouped(c.value), c.text) << c.culture << " " << c.value;
    }
}

TEST_F(LocaleTest, ReplaceDigitRunsReplacesEachRunOnce) {
    struct Case {
        const char* text;
        const char* replacement;
        const char* result;
    };
    // A run is as many ASCII digits in a row as there are, so "007" is replaced once and becomes
    // "8". The replacement goes in as it is and is not searched again: "1,234" contains two runs
    // of its own, yet appears unchanged. An empty replacement deletes the run.
    const Case cases[] = {
        {"Lv.12", "7", "Lv.7"},
        {"x10 y20", "7", "x7 y7"},
        {"no digits", "7", "no digits"},
        {"", "7", ""},
        {"12", "", ""},
        {"007", "8", "8"},
        {"a1b2c3", "#", "a#b#c#"},
        {"1 2", "99", "99 99"},
        {"Lv.12 → 13", "1,234", "Lv.1,234 → 1,234"},
        {"レベル12 → 13", "7", "レベル7 → 7"},
        {"残り3発", "10", "残り10発"},
        {"１２3", "7", "１２7"},  // full-width digits are text, not digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Locale::ReplaceDigitRuns(c.text, c.replacement), c.result)
            << "\"" << c.text << "\" with \"" << c.replacement << "\"";
}

}  // namespace
}  // namespace tt
