// The JSON line of each event: keys, order, types and what bad input becomes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/analytics/JsonLinesAnalytics.h"

namespace tt {
namespace {

// Sets only the stamps and the kind; name, placement, params and rewarded keep their defaults,
// which the cases below rely on.
AnalyticsEvent Event(AnalyticsEventKind kind, int64_t seq, int64_t frame) {
    AnalyticsEvent e;
    e.kind = kind;
    e.seq = seq;
    e.frame = frame;
    return e;
}

TEST(AnalyticsLineTest, EachEventKindHasItsKeysInOrder) {
    using K = AnalyticsEventKind;
    // Pairs an event with its exact line. Whole strings are compared because key order is part of
    // the format, and a comparison of parsed JSON would miss a change of order.
    struct Case {
        const char* name;
        AnalyticsEvent event;
        std::string line;
    };
    AnalyticsEvent levelUp = Event(K::LevelUp, 3, 1812);
    levelUp.name = "LevelUP";
    levelUp.params = {{"coin", 5}};
    AnalyticsEvent levelStart = Event(K::LevelStart, 2, 40);
    levelStart.name = "stage";
    AnalyticsEvent complete = Event(K::LevelComplete, 9, 9000);
    complete.name = "stage";
    // The name is left unset, and the line must then hold the key with null instead of dropping
    // it. The next event shows the same kind with a name.
    AnalyticsEvent over = Event(K::GameOver, 5, 700);
    AnalyticsEvent namedOver = Event(K::GameOver, 6, 701);
    namedOver.name = "boss";
    AnalyticsEvent start = Event(K::GameStart, 1, 12);
    start.name = "ignored";  // game start has no name key, whatever the event holds
    AnalyticsEvent offer = Event(K::AdOffer, 7, 800);
    offer.rewarded = true;
    offer.params = {{"failled", "retry"}};
    // rewarded is not set here and must be written as false, while the offer above covers true
    // with a null placement.
    AnalyticsEvent placed = Event(K::AdOffer, 8, 801);
    placed.placement = "retry_slot";
    // A number formatted as text stays a quoted string; the comma inside it must not turn it into
    // two values.
    placed.params = {{"power", "1,200"}};

    const Case cases[] = {
        {"level up", levelUp,
         R"({"seq":3,"frame":1812,"event":"level_up","name":"LevelUP","params":{"coin":5}})"},
        {"level start", levelStart,
         R"({"seq":2,"frame":40,"event":"level_start","name":"stage","params":{}})"},
        {"level complete", complete,
         R"({"seq":9,"frame":9000,"event":"level_complete","name":"stage","params":{}})"},
        {"game over without a name", over,
         R"({"seq":5,"frame":700,"event":"game_over","name":null,"params":{}})"},
        {"game over with a name", namedOver,
         R"({"seq":6,"frame":701,"event":"game_over","name":"boss","params":{}})"},
        {"game start", start, R"({"seq":1,"frame":12,"event":"game_start","params":{}})"},
        {"ad offer", offer,
         R"({"seq":7,"frame":800,"event":"ad_offer","rewarded":true,"network":"platform","placement":null,"params":{"failled":"retry"}})"},
        {"ad offer with a placement", placed,
         R"({"seq":8,"frame":801,"event":"ad_offer","rewarded":false,"network":"platform","placement":"retry_slot","params":{"power":"1,200"}})"},
    };
    // EXPECT with the case name as message lets the remaining cases run after a failure and tells
    // which one broke.
    for (const Case& c : cases)
        EXPECT_EQ(JsonLinesAnalytics::FormatLine(c.event), c.line) << c.name;
}

TEST(AnalyticsLineTest, UtcFollowsFrame) {
    AnalyticsEvent e = Event(AnalyticsEventKind::GameStart, 1, 2);
    // The time is passed in as text, so the line can be compared exactly. Without that argument
    // the utc key is left out, as in the cases above.
    EXPECT_EQ(
        JsonLinesAnalytics::FormatLine(e, "2024-05-01T12:34:56Z"),
        R"({"seq":1,"frame":2,"utc":"2024-05-01T12:34:56Z","event":"game_start","params":{}})");
    // The clock's value changes from run to run, so only its shape is checked: date, T, time and a
    // closing Z.
    EXPECT_THAT(JsonLinesAnalytics::UtcNow(),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
}

TEST(AnalyticsLineTest, ParamsKeepTheirOrderAndTypes) {
    AnalyticsEvent e = Event(AnalyticsEventKind::LevelUp, 1, 0);
    e.name = "LevelUP";
    // The second z overwrites the first value but not its position, so the line starts with z as
    // 2. The value of a is the largest int64_t, which a double cannot hold exactly, so a detour
    // through floating point would change its digits.
    e.params = {{"z", 1},      {"a", int64_t{9223372036854775807}},
                {"half", 0.5}, {"on", true},
                {"text", "5"}, {"z", 2}};
    // Set on a key not yet present adds it at the end, after text.
    e.params.Set("neg", -3);
    EXPECT_EQ(
        JsonLinesAnalytics::FormatLine(e),
        R"({"seq":1,"frame":0,"event":"level_up","name":"LevelUP","params":{"z":2,"a":9223372036854775807,"half":0.5,"on":true,"text":"5","neg":-3}})")
        << "insertion order; a key set again keeps its place; ints stay integers";
}

TEST(AnalyticsLineTest, ValueTypesFromTheCallSite) {
    // A literal is text, never a flag; small ints are integers, never numbers or flags.
    EXPECT_TRUE(std::holds_alternative<std::string>(AnalyticsValue("retry").value()));
    EXPECT_TRUE(std::holds_alternative<int64_t>(AnalyticsValue(5).value()));
    // Integers narrower than int64_t must be widened to it and not land in the bool or double
    // alternative.
    EXPECT_TRUE(std::holds_alternative<int64_t>(AnalyticsValue(short{5}).value()));
    EXPECT_TRUE(std::holds_alternative<bool>(AnalyticsValue(true).value()));
    // A float is stored as a double; 1.5 is exact in both types.
    EXPECT_TRUE(std::holds_alternative<double>(AnalyticsValue(1.5f).value()));
}

TEST(AnalyticsLineTest, BadTextAndOddNumbersNeverBreakTheLine) {
    AnalyticsEvent e = Event(AnalyticsEventKind::LevelUp, 4, 0);
    // The byte 0xff cannot occur in valid UTF-8, so it must come out as the replacement character,
    // whose UTF-8 bytes are EF BF BD. The text around it is kept.
    e.name = std::string(
        "bad\xff"
        "name");
    // 0xc3 opens a two-byte character that never comes, so the key ends in an incomplete sequence.
    // Keys need the same repair as values.
    e.params = {{std::string("k\xc3"), "v"},
                {"nan", std::numeric_limits<double>::quiet_NaN()},
                {"inf", std::numeric_limits<double>::infinity()},
                {"lines", "one\ntwo\r\n\"three\""}};
    std::string line;
    ASSERT_NO_THROW(line = JsonLinesAnalytics::FormatLine(e));
    // An ordinary literal instead of a raw one, because the replacement bytes have to be written
    // as hex escapes. The doubled backslashes stand for the escapes expected inside the JSON text.
    EXPECT_EQ(line,
              "{\"seq\":4,\"frame\":0,\"event\":\"level_up\",\"name\":\"bad\xEF\xBF\xBDname\","
              "\"params\":{\"k\xEF\xBF\xBD\":\"v\",\"nan\":null,\"inf\":null,"
              "\"lines\":\"one\\ntwo\\r\\n\\\"three\\\"\"}}");
    // A reader that splits the file at newlines depends on this: line breaks inside a value must
    // be escaped, and FormatLine adds none at the end.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one event, one line";
}

}  // namespace
}  // namespace tt
