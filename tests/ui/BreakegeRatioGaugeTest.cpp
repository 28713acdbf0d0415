/*
 * Feeds a gauge ratios and animated openings, and checks its fill along with how often two
 * callbacks run. The clear callback is set once for every test, while the end callback goes in
 * with each Show. Show also sets the quota and makes the gauge ready to clear again, so tests call
 * it before the ratios that matter. The counters add up over a whole test unless the test resets
 * them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ScreenFixture.h"

namespace tt::test {
namespace {

class BreakegeRatioGaugeTest : public ScreenFixture {
public:
    BreakegeRatioGauge* gauge = nullptr;
    int cleared = 0;
    int ended = 0;

    /// A gauge of the shipped template on the title's canvas, away from the controller's
    /// per-frame updates of the HUD's own.
    void SetUp() override {
        BootScreens();
        GameObject* go = scene->Instantiate(*Resources::Load("Prefabs/UI/BreakegeRatioGauge"), Find("UI"));
        gauge = go->GetComponent<BreakegeRatioGauge>();
        gauge->clearAction = [this] { ++cleared; };
    }
    float Fill() const { return gauge->ratio->fillAmount(); }
    // Each call returns a new callback on the same counter, so ended totals the deliveries of
    // every Show in the test.
    std::function<void()> End() {
        return [this] { ++ended; };
    }
};

TEST_F(BreakegeRatioGaugeTest, TheFillShowsTheShareAboveTheQuotaAndTheQuotaClearsOnce) {
    struct Row {
        const char* name;
        float quota;
        float ratio;
        float fill;
        int cleared;
    };
    // The fill is the share above the quota: (0.65 - 0.3) / (1 - 0.3) = 0.5. Just above the quota
    // that would be about 0.00014, but the bar keeps at least 0.05 until the quota is reached, and
    // only then drops to 0.
    const Row rows[] = {
        {"half way", 0.3f, 0.65f, 0.5f, 0},
        {"all standing", 0.3f, 1.0f, 1.0f, 0},
        {"just above the quota", 0.3f, 0.3001f, 0.05f, 0},
        {"at the quota", 0.4f, 0.4f, 0.0f, 1},
        {"below the quota", 0.4f, 0.1f, 0.0f, 1},
        {"more than all (clamped)", 0.3f, 1.4f, 1.0f, 0},
        {"a quota of 1 clears at once", 1.0f, 1.0f, 0.0f, 1},
        {"a quota above 1 divides by nothing", 1.2f, 1.5f, 1.0f, 0},
    };
    for (const Row& r : rows) {
        cleared = 0;
        // Makes the gauge ready to clear again; without it, the rows after the first cleared one
        // would be ignored.
        gauge->Show(r.quota, false, 0.0f, {});
        gauge->SetNowRatio(r.ratio);
        EXPECT_NEAR(Fill(), r.fill, 1e-4f) << r.name;
        EXPECT_EQ(cleared, r.cleared) << r.name;
    }
}

TEST_F(BreakegeRatioGaugeTest, AClearedGaugeIgnoresRatiosUntilTheNextShow) {
    gauge->Show(0.4f, false, 0.0f, {});
    gauge->SetNowRatio(0.4f);
    gauge->SetNowRatio(0.9f);
    gauge->SetNowRatio(0.2f);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Fill(), 0.0f) << "stays empty";
    gauge->Show(0.4f, false, 0.0f, {});
    // After the new Show the ratio counts again: (0.9 - 0.4) / (1 - 0.4), about 0.83.
    gauge->SetNowRatio(0.9f);
    EXPECT_NEAR(Fill(), 0.5f / 0.6f, 1e-5f);
    gauge->SetNowRatio(0.3f);
    EXPECT_EQ(cleared, 2);
}

TEST_F(BreakegeRatioGaugeTest, WithoutADurationNothingIsCalledBack) {
    for (bool animate : {true, false}) {
        ended = 0;
        // Switched off first, so the check below proves that Show turns the object on even with no
        // duration.
        gauge->gameObject()->SetActive(false);
        gauge->Show(0.4f, animate, 0.0f, End());
        EXPECT_TRUE(gauge->gameObject()->activeSelf());
        Frames(5);
        gauge->Hide();
        EXPECT_EQ(ended, 0) << animate;
    }
}

TEST_F(BreakegeRatioGaugeTest, WithoutAnimationTheEndComesAtOnce) {
    gauge->Show(0.4f, false, 1.0f, End());
    EXPECT_EQ(ended, 1);
    gauge->Hide();
    EXPECT_EQ(ended, 1) << "no animation handle: hiding delivers nothing";
}

TEST_F(BreakegeRatioGaugeTest, TheAnimationFillsOverItsDurationInSinglePrecisionSteps) {
    gauge->SetNowRatio(1.0f);
    gauge->Show(0.4f, true, 0.5f, End());
    Frames(1);
    EXPECT_EQ(Fill(), 0.0f) << "a frame after Show the fill starts empty";
    // The first frame showed 0, so these fifteen add 0.25 s of the 0.5 s, which is half.
    Frames(15);
    EXPECT_NEAR(Fill(), 0.5f, 1e-5f);
    // At 1/60 s a float sums to 0.5 in 30 frames (a double would need 31): the bar is full in
    // the 31st frame after Show and the end comes one frame later.
    Frames(15);
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_EQ(ended, 0);
    Frames(1);
    EXPECT_EQ(ended, 1);
    Frames(10);
    EXPECT_EQ(ended, 1);
}

TEST_F(BreakegeRatioGaugeTest, HidingCutsTheAnimationShortAndStillDeliversItsEnd) {
    gauge->Show(0.4f, true, 0.5f, End());
    Frames(10);
    ASSERT_LT(Fill(), 0.5f);
    // Switches the object off directly instead of through Hide, so the full bar and the end
    // callback must follow from the deactivation itself.
    gauge->gameObject()->SetActive(false);
    EXPECT_EQ(Fill(), 1.0f);
    EXPECT_EQ(ended, 1);
    Frames(40);
    EXPECT_EQ(ended, 1) << "the animation itself ended with the object";
}

TEST_F(BreakegeRatioGaugeTest, HidingAfterTheEndDeliversItAgainUntilTheNextShow) {
    gauge->Show(0.4f, true, 0.2f, End());
    // 0.2 s is 12 frames, so the animation has ended by itself well before this.
    Frames(20);
    ASSERT_EQ(ended, 1);
    gauge->Hide();
    EXPECT_EQ(ended, 2) << "the handle is held until the next Show";
    gauge->Show(0.4f, false, 0.0f, {});
    gauge->Hide();
    EXPECT_EQ(ended, 2);
}

TEST_F(BreakegeRatioGaugeTest, AGaugeHiddenBeforeItsAnimationStartsStaysQuiet) {
    // Captures the log from before Show, so an error from starting or stopping the animation fails
    // the test too.
    log::ScopedLogCapture capture;
    gauge->Show(0.4f, true, 0.5f, End());
    gauge->Hide();  // within the frame of Show
    Frames(40);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
}

}  // namespace
}  // namespace tt::test
