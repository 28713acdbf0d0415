/*
 * Taps on the screen in a small test scene and checks how the cannon, its barrel, the marker chain
 * and the sign respond. Each test arms the cannon first, then aims by a world point or a raw
 * screen position. Accepted aims are counted in `sniped`, and refused ones must leave both that
 * count and the recorded pose alone. Aims made during a shot take another path: the cannon turns
 * over time and the forecast stays as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/Ballistics.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

/// A point on the backdrop's front face, at the height and side given.
Vec3 OnBackdrop(float x, float y) { return Vec3(x, y, 39.5f); }

class CannonAimTest : public WeaponsFixture {
public:
    // What a refused tap must leave untouched. The cannon's position is not part of it, so a case
    // may move the cannon after the snapshot.
    struct Pose {
        Quat body, barrel;
        Vec3 signPosition;
        bool signShown;
        std::vector<bool> markers;
    };
    // Reads through the barrel, so it must not be called once `gunBarrel` is null.
    Pose Now() {
        return {cannon->transform().rotation(), cannon->gunBarrel->transform.rotation(),
                sign->transform().position(), sign->gameObject()->activeSelf(), MarkersShown()};
    }
    // Compares exactly, without tolerance, so even a tiny turn counts as a change.
    static void ExpectSame(const Pose& a, const Pose& b) {
        EXPECT_EQ(a.body, b.body);
        EXPECT_EQ(a.barrel, b.barrel);
        EXPECT_EQ(a.signPosition, b.signPosition);
        EXPECT_EQ(a.signShown, b.signShown);
        EXPECT_EQ(a.markers, b.markers);
    }
    /// Height a drag-free shell from the cannon's position along the barrel reaches above
    /// the cannon at `target`'s horizontal distance.
    float HeightAlongBarrelAt(const Vec3& target) {
        const Vec3 c = cannon->transform().position();
        const Vec3 f = cannon->gunBarrel->transform.forward();
        const float d = std::hypot(target.x - c.x, target.z - c.z);
        // Flight time is the horizontal distance over the horizontal part of the launch speed. A
        // steeper barrel has a smaller horizontal part and so a longer flight.
        const float t = d / (std::hypot(f.x, f.z) * cannon->firePower);
        return f.y * cannon->firePower * t + 0.5f * ProjectSettings::Get().gravity.y * t * t;
    }
};

TEST_F(CannonAimTest, AnAimTurnsTheCannonSoTheFlightPassesThroughTheTappedPoint) {
    Arm();
    const Vec3 target = OnBackdrop(12.0f, 9.0f);
    ScopedLogCapture capture;
    TapAt(target);
    EXPECT_EQ(sniped, 1);
    const Vec3 toTarget = target - cannon->transform().position();
    EXPECT_NEAR(HeightAlongBarrelAt(target), toTarget.y, 0.05f);
    const float yaw = math::EulerAngles(cannon->transform().rotation()).y;
    // x comes first in atan2 because yaw is zero along +z and grows toward +x.
    EXPECT_NEAR(yaw, std::atan2(toTarget.x, toTarget.z) * math::RAD2DEG, 0.01f);
    EXPECT_NEAR(math::EulerAngles(cannon->gunBarrel->transform.rotation()).y, yaw, 0.01f);
    // Euler angles come back in 0 to 360, so 6 degrees up reads as 354. Above 300 means less than
    // 60 degrees up.
    const float pitch = math::EulerAngles(cannon->gunBarrel->transform.rotation()).x;
    EXPECT_GT(pitch, 300.0f) << "the flatter root: a few degrees up (negative x), not a lob";
    EXPECT_EQ(capture.Count(Level::Info, "toTargetVec("), 1);
}

TEST_F(CannonAimTest, TheLogLineGivesTheVectorToTheTargetWithTwoDecimals) {
    Arm();
    ScopedLogCapture capture;
    cannon->Snipe(Vec2(540, 960), false);  // the screen centre: straight along +z
    EXPECT_EQ(capture.Count(Level::Info, "toTargetVec(0.00, 5.00, 39.50)"), 1);
}

TEST_F(CannonAimTest, ATapRightOfTheCentreTurnsTheCannonRight) {
    Arm();
    cannon->Snipe(Vec2(800, 960), false);
    const float yaw = math::EulerAngles(cannon->transform().rotation()).y;
    EXPECT_GT(yaw, 0.0f);
    EXPECT_LT(yaw, 90.0f);
}

TEST_F(CannonAimTest, RefusedTapsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(CannonAimTest&)> setUp;
        Vec3 target;
        int errorLines;
    };
    // Each case breaks one condition. At firePower 9 the level reach is 81 / 9.81, about 8, far
    // short of the backdrop. A cannon at height 6.1 has the target 1.1 below it. The target is
    // about 39.8 away, inside a limit of 45. Only zero gravity and the missing barrel are expected
    // to log an error; the rest are refused silently.
    const Case cases[] = {
        {"out of reach", [](CannonAimTest& t) { t.cannon->firePower = 9.0f; }, OnBackdrop(0, 5), 0},
        {"more than 1 below the cannon", [](CannonAimTest& t) { t.cannon->transform().SetPosition(Vec3(0, 6.1f, 0)); },
         OnBackdrop(0, 5), 0},
        {"inside cantTouchDistance", [](CannonAimTest& t) { t.cannon->cantTouchDistance = 45.0f; }, OnBackdrop(0, 5),
         0},
        {"nothing under the tap", [](CannonAimTest& t) { t.Find("Backdrop")->SetActive(false); }, OnBackdrop(0, 5),
         0},
        {"zero gravity", [](CannonAimTest&) { ProjectSettings::Get().gravity = Vec3(0.0f); }, OnBackdrop(0, 5), 1},
        {"not the main game", [](CannonAimTest& t) { t.gm->scene = GameManager::Scene::RESULT; }, OnBackdrop(0, 5),
         0},
        {"between shots", [](CannonAimTest& t) { t.cannon->canFire = false; }, OnBackdrop(0, 5), 0},
        {"no barrel", [](CannonAimTest& t) { t.cannon->gunBarrel = nullptr; }, OnBackdrop(0, 5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm();
        TapAt(OnBackdrop(-8.0f, 12.0f));  // an earlier aim whose forecast and sign stay
        ASSERT_EQ(sniped, 1);
        // Taken before the case's change, so the comparison covers the change and the refused tap
        // together.
        const Pose before = Now();
        c.setUp(*this);
        ScopedLogCapture capture;
        TapAt(c.target);
        // Still 1 from the earlier aim: the refused tap was not reported.
        EXPECT_EQ(sniped, 1);
        EXPECT_EQ(capture.Count(Level::Error), c.errorLines);
        if (cannon->gunBarrel) ExpectSame(before, Now());
        EXPECT_TRUE(math::IsFinite(cannon->transform().rotation()));
        // Gravity belongs to the global settings and outlives the scene, so it is put back by hand
        // for the next case. The scene and the count are cleared because Arm starts afresh on each
        // pass.
        ProjectSettings::Get().gravity = Vec3(0, -9.81f, 0);
        scene.reset();
        sniped = 0;
    }
}

TEST_F(CannonAimTest, ClearSkyLeavesAShrinkingSignAtTheTappedPoint) {
    Arm();
    const Vec3 target = OnBackdrop(3.0f, 6.0f);
    TapAt(target);
    EXPECT_EQ(ShownMarkers(), MARKERS) << "no block: the whole sampled flight is drawn";
    EXPECT_TRUE(sign->gameObject()->activeSelf());
    EXPECT_NEAR(glm::length(sign->transform().position() - target), 0.0f, 1e-3f);
    // The sign starts at its full initial scale and reaches zero when the tween ends. With a block
    // in the path it ends at `endScale` instead, as the next test shows.
    EXPECT_NEAR(sign->transform().localScale().x, sign->initScale, 1e-6f);
    Seconds(sign->tweenDuration);
    EXPECT_NEAR(sign->transform().localScale().x, 0.0f, 1e-6f);
}

TEST_F(CannonAimTest, ABlockOnThePathTakesTheSignAndCutsTheChain) {
    Arm();
    Block(Vec3(0, 2.0f, 20));
    TapAt(OnBackdrop(0, 3));
    ASSERT_TRUE(sign->gameObject()->activeSelf());
    const Vec3 at = sign->transform().position();
    EXPECT_NEAR(at.z, 19.0f, 0.1f) << "a probe radius short of the block's front face";
    // The chain stops at the block, so fewer markers show than on a clear flight, but not none.
    EXPECT_LT(ShownMarkers(), 4);
    EXPECT_GT(ShownMarkers(), 0);
    Seconds(sign->tweenDuration);
    EXPECT_NEAR(sign->transform().localScale().x, sign->endScale, 1e-5f);
}

TEST_F(CannonAimTest, DuringAShotTheCannonTurnsOverTheDurationWithoutForecast) {
    Arm();
    TapAt(OnBackdrop(-8.0f, 12.0f));
    // The first three taps are ordinary aims: to the start, to the goal to record its pose, and
    // back to the start. The fourth, made as during a shot, can then be compared with both ends.
    const Pose before = Now();
    TapAt(OnBackdrop(10.0f, 4.0f));
    const Pose aimed = Now();
    TapAt(OnBackdrop(-8.0f, 12.0f));
    ASSERT_EQ(sniped, 3);

    TapAt(OnBackdrop(10.0f, 4.0f), true);
    EXPECT_EQ(sniped, 4) << "the controller hears of every accepted aim";
    ExpectSame(before, Now());  // nothing moves in the call itself
    // Two frames are enough to leave the start but not to reach the goal, so this catches both a
    // turn that never begins and one that jumps.
    Frames(2);
    const Quat halfway = cannon->transform().rotation();
    EXPECT_NE(halfway, before.body);
    EXPECT_NE(halfway, aimed.body);
    Seconds(cannon->rotateDuration);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(cannon->transform().rotation(), aimed.body)), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(cannon->gunBarrel->transform.rotation(), aimed.barrel)), 1.0f, 1e-5f);
    EXPECT_EQ(sign->transform().position(), before.signPosition) << "the sign stays";
    EXPECT_EQ(MarkersShown(), before.markers) << "no forecast";
}

TEST_F(CannonAimTest, StageStartRebuildsTheMarkersAndDetachesTheSign) {
    Arm(5);
    EXPECT_EQ(cannon->forecastObjList.size(), 5u);
    EXPECT_EQ(sign->gameObject()->parent(), nullptr) << "the sign lives in world space";
    EXPECT_EQ(sign->cameraTrans.get(), gm->mainCamera->gameObject());
    EXPECT_FALSE(cannon->forecastParent->activeSelf()) << "hidden until the first aim";
    EXPECT_FALSE(sign->gameObject()->activeSelf());
    // The list is rebuilt from the children of `forecastParent`, so one more child gives six
    // entries after a second start, not five and not eleven.
    scene->CreateObject("Extra", cannon->forecastParent.get());
    cannon->InitMainGame();
    EXPECT_EQ(cannon->forecastObjList.size(), 6u);
}

}  // namespace
}  // namespace tt::test
