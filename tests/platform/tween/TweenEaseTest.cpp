/*
 * Checks the ease curves three ways: as plain functions, on running tweens and through their
 * names. A single table of expected values drives the tests that go through the curves, so a curve
 * added there is covered by them as well. The rest pins the fallbacks for progress out of range,
 * unknown names and values outside the enumeration.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "platform/core/Log.h"
#include "platform/tween/Ease.h"

namespace tt::test {
namespace {

// Expected results at progress 0.25, 0.5 and 0.75. OutQuad at 0.25, for example, is 0.25 * (2 -
// 0.25) = 0.4375. The ends are left out because each curve has to give 0 and 1 there.
struct EaseCase {
    Ease ease;
    float quarter, half, threeQuarters;  // worked out by hand from each curve's formula
};

// c1 = 1.70158 and c3 = c1 + 1 for the Back curves.
const EaseCase EASES[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},       // 1 - cos(t pi/2)
    {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},      // sin(t pi/2)
    {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},          // (1 - cos(t pi)) / 2
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},                  // t^2
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},                 // t (2 - t)
    {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},                  // 2t^2 | 1 - (2 - 2t)^2 / 2
    {Ease::InExpo, 0.0055243f, 0.03125f, 0.1767767f},         // 2^(10t - 10)
    {Ease::OutExpo, 0.8232233f, 0.96875f, 0.9944757f},        // 1 - 2^(-10t)
    {Ease::InOutExpo, 0.015625f, 0.5f, 0.984375f},            // 2^(20t - 10) / 2 | ...
    {Ease::InBack, -0.0641366f, -0.0876975f, 0.1825903f},     // c3 t^3 - c1 t^2
    {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},      // 1 + c3 (t-1)^3 + c1 (t-1)^2
};

TEST(TweenEaseTest, EachCurveMatchesItsFormulaAndHitsItsEndsExactly) {
    for (const EaseCase& c : EASES) {
        SCOPED_TRACE(EaseName(c.ease));
        // Compared exactly, since a tween has to land on its end value. The bare InExpo formula
        // would give 2^-10, about 0.001, at progress 0.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.quarter, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.75f), c.threeQuarters, 1e-5f);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    }
}

TEST(TweenEaseTest, ProgressOutsideTheTweenIsClamped) {
    EXPECT_EQ(EaseValue(Ease::OutBack, -0.5f), 0.0f);
    // The progress is clamped, not the result: unclamped, InExpo would give 2^5 = 32 here, while
    // OutBack may still pass 1 inside the range.
    EXPECT_EQ(EaseValue(Ease::InExpo, 1.5f), 1.0f);
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share one suite name.
class TweenEaseOnTweenTest : public TweenFixture {};

TEST_F(TweenEaseOnTweenTest, TweenFollowsItsCurveFromStartValueToEndValue) {
    for (const EaseCase& c : EASES) {
        SCOPED_TRACE(EaseName(c.ease));
        // Starting at 10 shows that the curve scales the distance from the start value. InBack at
        // half time gives about 9.12, below the start.
        value = 10;
        ValueTo(20, 1.0f).SetEase(c.ease);
        Run(0.5f);
        EXPECT_NEAR(value, 10 + 10 * c.half, 1e-3f);
        Run(0.5f);
        EXPECT_FLOAT_EQ(value, 20.0f);
    }
}

TEST_F(TweenEaseOnTweenTest, TweenThatSetsNoCurveUsesOutQuad) {
    EXPECT_EQ(DEFAULT_EASE, Ease::OutQuad);
    ValueTo(1, 1.0f);
    Run(0.5f);
    // OutQuad at half time is 0.5 * 1.5 = 0.75, where a linear tween would be at 0.5.
    EXPECT_NEAR(value, 0.75f, NEAR);
}

TEST(TweenEaseTest, NamesRoundTripAndAnUnknownNameFallsBackWithOneError) {
    for (const EaseCase& c : EASES) EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
    log::ScopedLogCapture capture;
    EXPECT_EQ(EaseFromName("OutBounce"), DEFAULT_EASE);
    // A fallback passed by the caller takes the place of DEFAULT_EASE.
    EXPECT_EQ(EaseFromName("", Ease::Linear), Ease::Linear);
    EXPECT_EQ(capture.Count(log::Level::Error, "OutBounce"), 1);
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
}

TEST(TweenEaseTest, ValueOutsideTheEnumerationBehavesAsTheDefault) {
    Ease broken = static_cast<Ease>(99);  // a cast from bad data
    // Both sides go through EaseValue, so the check holds whichever curve is the default.
    EXPECT_FLOAT_EQ(EaseValue(broken, 0.5f), EaseValue(DEFAULT_EASE, 0.5f));
}

}  // namespace
}  // namespace tt::test
