/*
 * Checks the coin counter by itself: how many coins fly for an award, when the label starts
 * counting, and what it reads at the end. SetUp switches the result screen on by hand, so no stage
 * has to be played. Each test writes a starting balance into the label, calls AddRewardCoin and
 * runs frames, because the counter takes its start value from the label's text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

class RewardCoinTest : public ScreenFixture {
public:
    RewardCoin* counter = nullptr;
    int ended = 0;

    /// The clear panel's counter, on the title's canvas.
    void SetUp() override {
        BootScreens();
        result().gameObject()->SetActive(true);
        counter = ResultPart<RewardCoin>("NormalStagePanel/RewardCoin");
        ASSERT_NE(counter, nullptr);
        Frames(1);
    }
    int Flying() { return static_cast<int>(counter->gameObject()->children().size()) - 2; }  // beside the two sounds
    std::function<void()> End() {
        return [this] { ++ended; };
    }
    Vec3 From() { return counter->transform().position(); }
};

TEST_F(RewardCoinTest, OneCoinFliesPerTwoHundredUpToTen) {
    // The count is 1 + award / 200 in whole numbers, at most 10: 199 gives 1, 1799 gives 8 + 1 =
    // 9, and 50000 would give 251 but stops at 10.
    const struct {
        int award;
        int coins;
    } rows[] = {{150, 1}, {199, 1}, {200, 2}, {1799, 9}, {1800, 10}, {50000, 10}};
    for (const auto& r : rows) {
        counter->coinText->text = "0";
        counter->AddRewardCoin(r.award, From(), {});
        EXPECT_EQ(Flying(), r.coins) << r.award;
        EXPECT_EQ(RewardCoin::CoinCount(r.award), r.coins);
        // Long enough for the largest case: ten coins finish after 1.8 + 10 × 0.1 = 2.8 s.
        Seconds(3.5f);
        EXPECT_EQ(Flying(), 0) << "every coin is gone after landing";
        EXPECT_EQ(counter->coinText->text, std::to_string(r.award));
    }
}

TEST_F(RewardCoinTest, NothingToCountEndsAtOnce) {
    for (int award : {0, -5}) {
        counter->AddRewardCoin(award, From(), End());
        EXPECT_EQ(Flying(), 0);
        EXPECT_FALSE(counter->isSePlay);
    }
    EXPECT_EQ(ended, 2);
}

TEST_F(RewardCoinTest, TheCountStartsAsTheFirstCoinLandsAndEndsOnTheNewBalance) {
    counter->coinText->text = "500";
    counter->AddRewardCoin(1000, From(), End());  // six coins
    std::vector<int> ticks;
    float lastTotal = 0.0f;
    int frame = 0;
    int countStart = -1;
    int landed = -1;
    // The counter is raised after each pass, so when the loop stops it equals the number of frames
    // run, including the one that ended the count.
    for (; frame < 200 && ended == 0; ++frame) {
        const int before = Flying();
        Frames(1);
        // A drop in the number of flying coins marks the first landing.
        if (landed < 0 && Flying() < before) landed = frame + 1;
        if (countStart < 0 && counter->isSePlay) countStart = frame + 1;
        // The timer builds up between ticks and falls back at each one, so a smaller value than in
        // the frame before marks a tick.
        if (counter->isSePlay && counter->totalTime < lastTotal) ticks.push_back(frame + 1);
        lastTotal = counter->totalTime;
    }
    // Coin 0: 0.5 s out, 0.3 s pause, 0.5 s in.
    EXPECT_NEAR(static_cast<float>(landed) * FRAME, 1.3f, 2.5f * FRAME);
    EXPECT_EQ(countStart, landed);
    // The count runs 0.1 s per coin and 0.5 s more.
    EXPECT_NEAR(static_cast<float>(frame) * FRAME, 1.8f + 0.1f * 6, 2.5f * FRAME);
    EXPECT_EQ(counter->coinText->text, "1500") << "the last write is exactly start + award";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(counter->isSePlay);
    ASSERT_GE(ticks.size(), 10u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 5) << "0.08 s is five frames";
}

TEST_F(RewardCoinTest, ALabelThatIsNotAPlainNumberCountsFromZero) {
    // A thousands separator, leading text and a minus sign are each refused with one logged error,
    // and the count then runs from 0 to 300 instead of from a partly read number.
    const char* labels[] = {"1,250", "Coins 3", "", "-40"};
    for (const char* label : labels) {
        ended = 0;
        counter->coinText->text = label;
        ScopedLogCapture capture;
        counter->AddRewardCoin(300, From(), End());
        Seconds(3.0f);
        EXPECT_EQ(counter->coinText->text, "300") << label;
        EXPECT_EQ(capture.Count(Level::Error, "not a plain whole number"), 1) << label;
        EXPECT_EQ(ended, 1);
    }
}

}  // namespace
}  // namespace tt::test
