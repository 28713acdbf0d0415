/*
 * Starts tweens in a scene, steps simulated time to chosen moments and compares the tweened value
 * with one worked out by hand. Transform tweens act on scene objects; colours, floats and ints are
 * reached through a getter and a setter that capture locals by reference, so those locals must
 * outlive the frames run. Several tests change the value from outside between two steps, which
 * shows what a tween reads afresh and what it took at its start. Where half the time has to mean
 * half the way, the curve is set to Linear.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"

namespace tt::test {
namespace {

// Compares axis by axis, so a failure shows which one is off. A wider tolerance can be passed for
// results of a curve.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = NEAR) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenTargetTest : public TweenFixture {};

TEST_F(TweenTargetTest, MoveReachesWorldPointWhileLocalMoveWorksInParentSpace) {
    GameObject* parent = scene.CreateObject("Parent");
    parent->transform.SetPosition({10, 0, 0});
    GameObject* a = scene.CreateObject("A", parent);
    GameObject* b = scene.CreateObject("B", parent);
    // Both objects start at world x 10, which is local 0. This end is a world point: 10 to 20
    // passes 15 half way and finishes at local 20 - 10 = 10.
    Tween::Move(a->transform, {20, 0, 0}, 1.0f).SetEase(Ease::Linear);
    // Here the end is in the parent's space: local 0 to 20, so world 10 + 10 = 20 half way and
    // world 30 at the end.
    Tween::LocalMove(b->transform, {20, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectVec(a->transform.position(), {15, 0, 0});
    ExpectVec(b->transform.position(), {20, 0, 0});
    Run(0.5f);
    ExpectVec(a->transform.localPosition(), {10, 0, 0});
    ExpectVec(b->transform.position(), {30, 0, 0});
}

TEST_F(TweenTargetTest, OneAxisMovesLeaveTheOtherAxesToOtherTweens) {
    // An icon flying to a slot: x and y joined with different curves.
    target->transform.SetLocalPosition({0, 0, 5});
    Tween::LocalMoveX(target->transform, 100, 1.0f).SetEase(Ease::Linear);
    // InSine at half time gives 1 - cos(45°) = 0.2928932, so y is about 14.6 when x is already at
    // 50.
    Tween::LocalMoveY(target->transform, 50, 1.0f).SetEase(Ease::InSine);
    Run(0.5f);
    ExpectVec(target->transform.localPosition(), {50, 50 * 0.2928932f, 5}, 1e-3f);
    target->transform.SetLocalPosition({50, 0, 7});  // z moved by someone else meanwhile
    Run(0.5f);
    // y was put back to 0 half way and still ends at 50, because each step is worked out from the
    // tween's own start and end; adding steps to the current value would stop near 35. z keeps the
    // foreign 7, since neither tween writes it.
    ExpectVec(target->transform.localPosition(), {100, 50, 7});
}

TEST_F(TweenTargetTest, ScaleTweensTheLocalScale) {
    target->transform.SetLocalScale(Vec3(2));
    Tween::Scale(target->transform, 1.0f, 1.0f).SetEase(Ease::InExpo);
    Run(0.5f);
    // InExpo at half time is 2^(10 * (0.5 - 1)) = 2^-5 = 0.03125, the part of the way from 2 to 1
    // covered so far.
    ExpectVec(target->transform.localScale(), Vec3(2 - 0.03125f));
    Run(0.5f);
    ExpectVec(target->transform.localScale(), Vec3(1));
}

TEST_F(TweenTargetTest, JumpArcsToItsHeightAndLandsOnTheEnd) {
    target->transform.SetPosition({0, 1, 0});
    // Start and end share y = 1 and the jump adds 3 at its top, so half time gives y = 4 with x
    // half way to 4.
    Tween::Jump(target->transform, {4, 1, 0}, 3.0f, 1, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectVec(target->transform.position(), {2, 4, 0});  // top of the arc
    Run(0.5f);
    ExpectVec(target->transform.position(), {4, 1, 0});
}

TEST_F(TweenTargetTest, HopInPlaceWithTwoJumpsTouchesDownBetweenThem) {
    Tween::LocalJump(target->transform, {0, 0, 0}, 2.0f, 2, 1.0f);
    std::vector<float> heights;  // every 0.05 s
    // heights[i] is read after i + 1 frames, so index 4 is 5 * 0.05 = 0.25 s. Two jumps share the
    // one second, which puts the tops at 0.25 and 0.75 s and the landings at 0.5 and 1 s.
    for (int i = 0; i < 20; ++i) {
        scene.Frame(0.05f);
        heights.push_back(target->transform.localPosition().y);
    }
    EXPECT_NEAR(heights[4], 2.0f, NEAR);   // 0.25 s: top of the first hop
    EXPECT_NEAR(heights[9], 0.0f, NEAR);   // 0.5 s: between the hops
    EXPECT_NEAR(heights[14], 2.0f, NEAR);
    EXPECT_NEAR(heights[19], 0.0f, NEAR);
}

TEST_F(TweenTargetTest, RelativeEndIsAddedToTheValueFoundWhenTheDelayEnds) {
    target->transform.SetLocalPosition({2, 0, 0});
    Tween::LocalMove(target->transform, {1, 0, 0}, 0.5f).SetRelative().SetDelay(0.5f);
    Run(0.2f);
    target->transform.SetLocalPosition({5, 0, 0});  // moved before the tween starts
    // 0.2 + 0.8 s covers the 0.5 s delay and the 0.5 s tween. The start is read when the delay
    // ends, so the end is 5 + 1 = 6; reading it at creation would give 2 + 1 = 3.
    Run(0.8f);
    ExpectVec(target->transform.localPosition(), {6, 0, 0});
}

TEST_F(TweenTargetTest, ColorGoesThroughTheSetterChannelByChannel) {
    // A white block pulsing towards red from the mean colour.
    Color colour{1, 0.5f, 0.5f, 1};
    Tween::ColorTo(target, [&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0, 0, 0}, 1.0f)
        .SetEase(Ease::Linear);
    Run(0.5f);
    // Red starts and ends at 1, so it must not move while green goes 0.5 to 0 and alpha 1 to 0.
    EXPECT_NEAR(colour.r, 1.0f, NEAR);
    EXPECT_NEAR(colour.g, 0.25f, NEAR);
    EXPECT_NEAR(colour.a, 0.5f, NEAR);
    Run(0.5f);
    // Compared exactly: the last step has to write the end value itself, without an interpolation
    // error.
    EXPECT_EQ(colour, (Color{1, 0, 0, 0}));
}

TEST_F(TweenTargetTest, FadeChangesOnlyAlphaSoATintSetMeanwhileStays) {
    Color colour{1, 1, 1, 0};
    Tween::Fade(target, [&] { return colour; }, [&](Color c) { colour = c; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    colour.g = 0.2f;  // a button tint
    Run(0.5f);
    // Fade has to take the current colour at each step and replace only alpha. Writing back a
    // colour remembered from the start would turn green to 1 again.
    EXPECT_EQ(colour, (Color{1, 0.2f, 1, 1}));
}

TEST_F(TweenTargetTest, AlphaAndFillStayInsideZeroToOneWhenTheCurveOvershoots) {
    float alpha = 0, fill = 1;
    float maxAlpha = 0, minFill = 1;
    // OutBack runs past its end before settling there, so an unclamped alpha would exceed 1 and
    // the fill below would drop under 0. The setters record the extremes, because the final values
    // alone would not show the overshoot.
    Tween::Alpha(target, [&] { return alpha; }, [&](float a) { alpha = a; maxAlpha = std::max(maxAlpha, a); }, 1, 1.0f)
        .SetEase(Ease::OutBack);
    Tween::Fill(target, [&] { return fill; }, [&](float f) { fill = f; minFill = std::min(minFill, f); }, 0, 1.0f)
        .SetEase(Ease::OutBack);
    Run(1.0f);
    EXPECT_EQ(maxAlpha, 1.0f);
    EXPECT_EQ(minFill, 0.0f);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(fill, 0.0f);
}

TEST_F(TweenTargetTest, IntCounterWritesWholeNumbersUpToTheEnd) {
    int shown = 100;
    std::vector<int> written;
    Tween::Int(target, [&] { return shown; },
               [&](int v) {
                   shown = v;
                   written.push_back(v);
               },
               350, 1.0f)
        .SetEase(Ease::Linear);
    Run(0.5f);
    // 100 + 250 * 0.5 = 225.
    EXPECT_EQ(shown, 225);
    Run(0.5f);
    EXPECT_EQ(shown, 350);
    // Equal neighbours are allowed, as two frames may round to the same number, but the counter
    // may never step back.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
}

TEST_F(TweenTargetTest, UnscaledTweenRunsWhileGameTimeIsPaused) {
    float menu = 0;
    Tween::Float(nullptr, [&] { return menu; }, [&](float v) { menu = v; }, 1, 1.0f).SetUnscaled().SetEase(Ease::Linear);
    ValueTo(1, 1.0f).SetEase(Ease::Linear);
    // Stops the scaled clock only: the unscaled tween goes on to 0.5 while the other stays at 0.
    scene.time().timeScale = 0;
    Run(0.5f);
    EXPECT_NEAR(menu, 0.5f, NEAR);
    EXPECT_EQ(value, 0.0f);
    scene.time().timeScale = 2;
    Run(0.2f);
    // 0.2 s of real time at double speed is 0.4 s of game time; the unscaled tween ignores the
    // factor and goes from 0.5 to 0.7.
    EXPECT_NEAR(value, 0.4f, 1e-3f);
    EXPECT_NEAR(menu, 0.7f, NEAR);
}

// --- Rotation ---

class TweenRotationTest : public TweenFixture {};

TEST_F(TweenRotationTest, FullTurnFromZeroTo360TurnsOnceWhileShortestStaysPut) {
    GameObject* spinner = scene.CreateObject("Spinner");
    Tween::LocalRotate(spinner->transform, {0, 360, 0}, 1.0f, RotateMode::FullTurn).SetEase(Ease::Linear);
    Tween::LocalRotate(target->transform, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);
    float turned = 0, before = 0;
    for (int i = 0; i < 10; ++i) {
        Run(FRAME);
        float yaw = Yaw(spinner->transform.localRotation());
        // Yaw wraps around, so the difference is brought into -180 to 180 before it is summed.
        // This holds while a frame turns less than half a circle; here ten frames share 360°, 36°
        // each.
        float step = std::remainder(yaw - before, 360.0f);
        EXPECT_GT(step, 0) << "frame " << i;
        turned += step;
        before = yaw;
        // 0° and 360° are the same orientation, so the default mode has no way to go.
        EXPECT_NEAR(Yaw(target->transform.localRotation()), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(turned, 360.0f, 1e-2f);
}

TEST_F(TweenRotationTest, FullTurnStartsFromTheCurrentAngles) {
    // A showcase cannon facing 30°, turned to 30° + 360°.
    target->transform.SetLocalEulerAngles({0, 30, 0});
    Tween::LocalRotate(target->transform, {0, 390, 0}, 1.0f, RotateMode::FullTurn).SetEase(Ease::Linear);
    Run(0.5f);
    // Half way from 30 to 390 is 210, which may be reported as -150. The remainder makes both
    // count as equal.
    EXPECT_NEAR(std::remainder(Yaw(target->transform.localRotation()) - 210.0f, 360.0f), 0.0f, 1e-2f);
}

TEST_F(TweenRotationTest, ShortestTakesTheShortWay) {
    // 270° is the same facing as -90°, and that way is 90° long instead of 270°.
    Tween::Rotate(target->transform, {0, 270, 0}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(Yaw(target->transform.rotation()), -45.0f, 1e-2f);
    Run(0.5f);
    EXPECT_NEAR(Yaw(target->transform.rotation()), -90.0f, 1e-2f);
}

TEST_F(TweenRotationTest, EndlessSpinRestartsEachTurnWithoutDrift) {
    Tween::LocalRotate(target->transform, {0, 360, 0}, 1.0f, RotateMode::FullTurn)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Run(2.3f);
    // 2.3 turns leave 0.3 * 360 = 108°.
    EXPECT_NEAR(Yaw(target->transform.localRotation()), 108.0f, 1e-2f);
    // A hundred more whole turns must end at the same angle; the wider tolerance leaves room for
    // rounding in the summed frame times.
    Run(100.0f);
    EXPECT_NEAR(Yaw(target->transform.localRotation()), 108.0f, 0.1f);
}

TEST_F(TweenRotationTest, ShakeWobblesWithinItsStrengthAndComesBackToTheStart) {
    target->transform.SetLocalEulerAngles({0, 40, 0});
    const Quat start = target->transform.localRotation();
    Tween::ShakeRotation(target->transform, 0.5f, 15.0f, 10, 90.0f);
    float largest = 0;
    for (int i = 0; i < 5; ++i) {
        scene.Frame(0.05f);
        scene.Frame(0.05f);
        // The start's inverse times the current rotation is the turn away from the start, whatever
        // the start was. Samples are 0.1 s apart, and the fifth falls on the end of the shake.
        largest = std::max(largest, glm::degrees(glm::angle(glm::inverse(start) * target->transform.localRotation())));
    }
    EXPECT_GT(largest, 1.0f);
    // Three axes at up to 15° each combine to at most about 15 * sqrt(3) = 26°.
    EXPECT_LT(largest, 15.0f * std::sqrt(3.0f) + 1e-3f);
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(start, target->transform.localRotation()), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace tt::test
