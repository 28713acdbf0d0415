/*
 * Drives the title screen against a fake wall clock to pin down the reward for time away. A test
 * seeds the stored "LoginTime", boots the screens, and then reads the reward panel, the store and
 * the log. Moving the fixture's clock and calling ShowRewardUI again stands for a later return to
 * the title. Offering a reward leaves the stored time alone; collecting it replaces the time and
 * the balance together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ScreenFixture.h"
#include "platform/core/WallClock.h"
#include "ui/TitleUI.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using Ev = AnalyticsEventKind;

/// T plus some seconds, as a wall clock reads it (no zone).
LocalDateTime At(LocalDateTime t, int64_t seconds) {
    using namespace std::chrono;
    // Whole days go through the calendar types, which take care of month lengths, leap years and
    // the turn of the year.
    const sys_days day{year{t.year} / t.month / t.day};
    const int64_t total = int64_t{t.hour} * 3600 + t.minute * 60 + t.second + seconds;
    // Division in C++ truncates toward zero, so negative totals are rounded down by hand. A total
    // of -1 gives -((1 + 86399) / 86400) = -1 day, where a plain division would give 0.
    const sys_days moved = day + days{total >= 0 ? total / 86400 : -((-total + 86399) / 86400)};
    // What remains lies in 0 to 86399. 23:50 plus 15 minutes is 86700 seconds, hence one day on
    // and 300 seconds, 00:05; a total of -1 becomes 86399, 23:59:59 of the day before.
    const int64_t rest = total - (moved - day).count() * 86400;
    const year_month_day ymd{moved};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), int(rest / 3600),
            int(rest % 3600 / 60), int(rest % 60)};
}

constexpr LocalDateTime T{2026, 5, 14, 9, 30, 0};
constexpr int64_t MINUTE = 60;
constexpr int64_t HOUR = 3600;

class TitleUITest : public ScreenFixture {
public:
    LocalDateTime now = T;

    TitleUITest() {
        // The clock reads the member at each call, so assigning to now is enough to move time. The
        // lambda holds this, which is why the destructor has to reset the clock before the fixture
        // goes away.
        WallClock::Set([this] { return now; });
        Locale::SetCulture("ja-JP");
    }
    ~TitleUITest() override {
        WallClock::Reset();
        Locale::UseEnvironmentCulture();
    }
    /// A title arrival with "LoginTime" stored as `stored` (nothing: the key is absent).
    void ArriveWith(std::optional<std::string> stored, const std::function<void(Store&)>& more = {}) {
        // The store is filled before the boot because the title judges the absence as it comes up.
        Seed([&](Store& s) {
            s.SetInt("privacyPolicyFlg", 1);
            if (stored) s.SetString("LoginTime", *stored);
            if (more) more(s);
        });
        BootScreens();
    }
    static std::string Form(const LocalDateTime& t) { return Locale::FormatGeneralDateTime(t); }
    RewardUI& panel() { return *title().rewardUI; }
    bool Offered() { return panel().gameObject()->activeSelf(); }
    std::string StoredTime() { return store().GetString("LoginTime", "?"); }
};

// ---- When a reward is offered ------------------------------------------------------------

struct LoginRow {
    const char* name;
    const char* culture;
    LocalDateTime stored;
    int64_t after;  // seconds from the stored time to now
    int reward;     // -1: no panel
    bool rewritten;
};

TEST_F(TitleUITest, TheAbsenceSinceTheLastCollectionDecidesTheReward) {
    // The reward is 1200 × minutes / 360 in whole numbers, with 1200 as the ceiling: 15 minutes
    // give 50, while 10 hours would give 2000 and are held at 1200. Under 15 minutes nothing is
    // offered.
    const LoginRow rows[] = {
        {"just short of 15 minutes", "ja-JP", T, 14 * MINUTE + 59, -1, false},
        {"15 minutes", "ja-JP", T, 15 * MINUTE, 1200 * 15 / 360, false},
        {"past the cap", "ja-JP", T, 10 * HOUR, 1200, false},
        {"across a new year", "ja-JP", {2025, 12, 31, 23, 50, 0}, 15 * MINUTE, 1200 * 15 / 360, false},
        {"a 12-hour culture", "en-US", {2026, 5, 14, 23, 50, 0}, 15 * MINUTE, 1200 * 15 / 360, false},
        {"the clock moved back", "ja-JP", T, -HOUR, -1, false},
        {"year 1", "ja-JP", {1, 1, 1, 0, 0, 0}, 0, 1200, false},
    };
    for (const LoginRow& r : rows) {
        SCOPED_TRACE(r.name);
        Locale::SetCulture(r.culture);
        // An offset of 0 selects T itself, not the stored time. The "year 1" row uses this to get
        // an absence of some two thousand years.
        now = r.after ? At(r.stored, r.after) : T;
        ScopedLogCapture capture;
        ArriveWith(Form(r.stored));
        EXPECT_EQ(Offered(), r.reward >= 0);
        if (r.reward >= 0) {
            EXPECT_EQ(panel().reward, r.reward);
            EXPECT_EQ(panel().rewardText->text, "+" + std::to_string(r.reward));
        }
        EXPECT_EQ(StoredTime(), Form(r.stored)) << "kept until collected";
        EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
        // Each row needs a title that arrives afresh, so the scene is torn down before the next
        // one seeds its own store.
        scene.reset();
    }
}

TEST_F(TitleUITest, TheFirstArrivalStoresTheTimeAndOffersNothing) {
    ArriveWith(std::nullopt);
    EXPECT_FALSE(Offered());
    EXPECT_EQ(StoredTime(), Form(T));
}

TEST_F(TitleUITest, AnUnreadableTimeCountsFromNowWithOneErrorLine) {
    Locale::SetCulture("ja-JP");
    // Five hours away would earn 1200 × 300 / 360 = 1000 if the text could be read. The absence of
    // a panel therefore shows that the time was rejected, not that too little of it had passed.
    const std::string japanese = Form(At(T, -5 * HOUR));
    const std::pair<const char*, std::string> rows[] = {{"garbage", "yesterday-ish"}, {"another culture's form", japanese}};
    for (const auto& [name, stored] : rows) {
        SCOPED_TRACE(name);
        Locale::SetCulture("de-DE");  // the language changed since it was stored
        ScopedLogCapture capture;
        ArriveWith(stored);
        EXPECT_FALSE(Offered());
        EXPECT_EQ(StoredTime(), Form(T)) << "now, in the culture of now";
        EXPECT_EQ(capture.Count(Level::Error, "LoginTime"), 1);
        scene.reset();
    }
}

TEST_F(TitleUITest, AFutureTimeWaitsUntilTheClockPassesIt) {
    ArriveWith(Form(At(T, HOUR)));
    EXPECT_FALSE(Offered());
    EXPECT_EQ(StoredTime(), Form(At(T, HOUR)));
    // The absence is measured from the stored time, which lies an hour after T, so the 15 minutes
    // start to run there.
    now = At(T, HOUR + 15 * MINUTE);
    title().ShowRewardUI();
    EXPECT_TRUE(Offered()) << "fifteen minutes after the stored time";
}

TEST_F(TitleUITest, TheCoinLevelScalesTheRewardRoundedUp) {
    now = At(T, 20 * MINUTE);  // base 1200 × 20 / 360 = 66
    ArriveWith(Form(T), [](Store& s) { s.SetInt("GetCoinLevel", 3); });
    // Level 3 is two steps above level 1: 1 + 0.25 × 2 = 1.5, and 66 × 1.5 = 99. The step is
    // changed after the boot, so the reward has to be worked out again by the next call.
    gm->levelUpManager->rewardCoinOneLevelValue = 0.25f;  // factor 1.5
    title().ShowRewardUI();
    EXPECT_EQ(panel().reward, 99);
}

TEST_F(TitleUITest, AnUncollectedRewardGrowsUntilItIsCollected) {
    now = At(T, 15 * MINUTE);
    ArriveWith(Form(T));
    EXPECT_EQ(panel().reward, 50);
    // Both rewards count from the same stored time: 1200 × 15 / 360 = 50 at first, then 1200 × 75
    // / 360 = 250. They are not added up.
    now = At(T, 75 * MINUTE);
    title().ShowRewardUI();  // back at the title an hour later
    EXPECT_EQ(panel().reward, 250);
}

// ---- Collecting --------------------------------------------------------------------------

TEST_F(TitleUITest, CollectingFliesTheCoinsAndCommitsTheBalanceWithTheTime) {
    now = At(T, 10 * HOUR);
    // Chosen so that the award of 1200 overshoots the cap: 9999500 + 1200 = 10000700. The balance
    // stops at 9999999, while the counting label still runs to the full sum.
    ArriveWith(Form(T), [](Store& s) { s.SetInt("HaveCoin", 9999500); });
    title().Show();
    ASSERT_TRUE(Offered());
    EXPECT_EQ(title().coinText->text, "9999500");
    // Five seconds pass between the offer and the tap, so the stored time can be told apart: it
    // must be the moment of collection, not of the offer.
    now = At(T, 10 * HOUR + 5);
    TapOn(*panel().getButton->gameObject());
    EXPECT_FALSE(Offered());
    EXPECT_EQ(gm->playerCoin(), 9999999) << "capped";
    Store disk = OnDisk();
    EXPECT_EQ(disk.GetInt("HaveCoin", -1), 9999999) << "in the same flush as the time";
    EXPECT_EQ(disk.GetString("LoginTime", "?"), Form(now));
    EXPECT_GT(title().GetComponent<RewardCoin>()->gameObject()->transform.childCount(), 0);
    Seconds(4.0f);
    EXPECT_EQ(title().coinText->text, "10000700") << "the count shows the whole award";
    scene.reset();
    // Twenty minutes after the collection the reward is 66. Counted from the old stored time it
    // would be over ten hours, and the full 1200.
    now = At(now, 20 * MINUTE);
    BootScreens();
    EXPECT_TRUE(Offered()) << "the absence counts from the collection";
    EXPECT_EQ(panel().reward, 1200 * 20 / 360);
}

// ---- The screen --------------------------------------------------------------------------

TEST_F(TitleUITest, EachShowLogsItsLinesAndThePulseIsMadeOnce) {
    ArriveWith(Form(T));
    // Taken after the boot has already shown the title, so the pulse is part of this count and the
    // three further calls must not add to it.
    const int sequences = tweens().activeSequences();
    ScopedLogCapture capture;
    for (int i = 0; i < 3; ++i) title().Show();
    EXPECT_EQ(capture.Count(Level::Info, "TitleUI.Show()"), 3);
    EXPECT_EQ(capture.Count(Level::Info, "TitleUI.Initialize()"), 3);
    EXPECT_EQ(tweens().activeSequences(), sequences) << "the pulse made at the first Show runs on";
    Seconds(0.5f);
    EXPECT_GT(title().tapText->transform.localScale().x, 1.1f);
}

TEST_F(TitleUITest, ATapBesideTheRewardCardOpensTheSelectionOnce) {
    now = At(T, HOUR);
    ArriveWith(Form(T));
    ASSERT_TRUE(Offered());
    TapOn(*panel().gameObject());  // the card itself takes the tap
    EXPECT_FALSE(gm->choisedFireUI->gameObject()->activeSelf());
    TapAt({540, 200});
    EXPECT_TRUE(gm->choisedFireUI->gameObject()->activeSelf());
    EXPECT_EQ(analytics.Count(Ev::GameStart), 1);
    EXPECT_EQ(analytics.Count(Ev::LevelStart, "stage"), 1);
}

}  // namespace
}  // namespace tt::test
