// The game camera's follow (late update, exponential smoothing or glued) and its strong shake.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/GameRandom.h"
#include "platform/core/Scene.h"
#include "platform/tween/TweenSystem.h"
#include "weapons/FollowingCamera.h"

namespace tt::test {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float EPS = 1e-4f;

// Heading in degrees around the vertical axis: 0 along +z and 90 along +x. The height of the
// direction plays no part.
float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

// A bare scene holding one camera and one target, with no cannon or controller, so that only the
// camera's own update moves it.
class FollowingCameraTest : public ::testing::Test {
protected:
    Scene scene{"Camera"};
    FollowingCamera* camera = nullptr;
    GameObject* target = nullptr;

    void SetUp() override {
        Scene::SetActive(&scene);
        GameObject* go = scene.CreateObject("MainCamera");
        camera = go->AddComponent<FollowingCamera>();
        target = scene.CreateObject("Target");
        // Twelve units ahead, so that a twelfth of the gap, which scale 5 closes in one frame, is
        // exactly one unit.
        target->transform.SetPosition(Vec3(0, 0, 12));
    }
    void TearDown() override {
        // The script is global and would otherwise feed its numbers to later tests.
        GameRandom::ClearScript();
        Scene::SetActive(nullptr);
    }
    Vec3 Position() const { return camera->transform().position(); }
    Vec3 Forward() const { return camera->transform().forward(); }
    /// Random draws in this order, then 0.5 for ever.
    void ScriptRandom(std::vector<float> values) {
        // Shared, because the script runs after this function has returned and copies of the
        // callable must draw from the same queue.
        auto queue = std::make_shared<std::deque<float>>(values.begin(), values.end());
        GameRandom::Script(
            [queue] {
                if (queue->empty()) return 0.5f;
                const float v = queue->front();
                queue->pop_front();
                return v;
            },
            nullptr);
    }
};

TEST_F(FollowingCameraTest, SmoothingClosesScaleTimesFrameOfTheGapAndALongFrameLandsExactly) {
    struct Row {
        float scale;
        float frame;
        float closed;
    };
    // The closed share is scale × frame, capped at 1. 5/60 gives 1/12 and 25/60 gives 5/12, while
    // 5 × 0.25 = 1.25 and 25 × 0.1 = 2.5 would overshoot the target without the cap.
    for (const Row& row : {Row{5, FRAME, 1.0f / 12}, Row{25, FRAME, 5.0f / 12}, Row{5, 0.25f, 1.0f}, Row{25, 0.1f, 1.0f}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << row.scale << " frame " << row.frame);
        // Back to the origin, so each row starts with the full gap of 12.
        camera->transform().SetPosition(Vec3(0));
        camera->SettingPosTarget(target, row.scale, false, false);
        scene.Frame(row.frame);
        EXPECT_NEAR(Position().z, 12.0f * row.closed, EPS);
        EXPECT_NEAR(Position().x, 0.0f, EPS);
    }
}

TEST_F(FollowingCameraTest, StickGluesToTheOffsetsAlongTheTargetsOwnAxes) {
    target->transform.SetRotation(math::Euler(0.0f, 90.0f, 0.0f));  // forward +x, right −z
    camera->postitionOffset = Vec3(1, 2.5f, -7);
    camera->gazingPointOffset = Vec3(0, 0.5f, 10);
    camera->SettingPosTarget(target, 5.0f, true, true);
    camera->SettingLookTarget(target, 5.0f, true, true);
    // One frame is enough: glued, the camera ignores the scale of 5 and jumps the whole way.
    scene.Frame(FRAME);
    // From the target at (0, 0, 12): 1 along its right is -z, 2.5 is up and -7 along its forward
    // is -x, giving (-7, 2.5, 11). The gaze point lies 10 along +x and 0.5 up.
    EXPECT_NEAR(glm::length(Position() - Vec3(-7, 2.5f, 11)), 0.0f, EPS);
    const Vec3 gaze(10, 0.5f, 12);
    EXPECT_NEAR(glm::length(Forward() - glm::normalize(gaze - Position())), 0.0f, EPS);
}

TEST_F(FollowingCameraTest, WithoutALookTargetItTurnsAlongTheLookVectorOnTheShorterArc) {
    // Yaw 10°, stored as the negated quaternion: the same rotation from the far hemisphere.
    const Quat start = -math::Euler(0.0f, 10.0f, 0.0f);
    camera->transform().SetRotation(start);
    // Makes sure the transform kept the negated form; had it been normalised to a positive w, the
    // test would no longer cover the long way round.
    ASSERT_LT(camera->transform().rotation().w, 0.0f);
    camera->isRotateFollow = true;
    camera->rotateFollowingScale = 5.0f;
    camera->lookVector = math::Euler(0.0f, 22.0f, 0.0f) * math::FORWARD;
    scene.Frame(FRAME);
    // From 10° towards 22°, one frame at scale 5 covers 12°/12 = 1°.
    EXPECT_NEAR(YawOf(Forward()), 11.0f, 0.05f) << "a twelfth of the 12° gap, not a turn the long way";
    scene.RunFrames(240, FRAME);
    EXPECT_NEAR(YawOf(Forward()), 22.0f, 1e-3f);
}

TEST_F(FollowingCameraTest, ADestroyedTargetHoldsTheCameraWhereAClearedLookTargetTurnsItAlongTheLookVector) {
    camera->SettingPosTarget(target, 5.0f, true, false);
    camera->SettingLookTarget(target, 5.0f, true, false);
    camera->lookVector = Vec3(1, 0, 0);
    scene.RunFrames(3, FRAME);
    scene.Destroy(target);
    // This frame lets the destruction take effect, and only then is the pose to be held recorded.
    scene.Frame(FRAME);
    const Vec3 position = Position();
    const Vec3 forward = Forward();
    // A destroyed target tests as empty, just like a cleared one, so that test alone cannot tell
    // the camera whether to hold still or to turn along the look vector.
    ASSERT_FALSE(camera->posFollowTarget);
    scene.RunFrames(10, FRAME);
    EXPECT_EQ(Position(), position);
    EXPECT_NEAR(glm::length(Forward() - forward), 0.0f, EPS) << "a lost shell leaves the view where it was";

    // Clearing the reference deliberately is what releases the view; from here the look vector set
    // at the start takes over.
    camera->lookTarget.reset();
    scene.RunFrames(240, FRAME);
    EXPECT_NEAR(glm::length(Forward() - Vec3(1, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(FollowingCameraTest, AZeroViewDirectionKeepsTheRotation) {
    camera->transform().SetRotation(math::Euler(0.0f, 30.0f, 0.0f));
    const Quat before = camera->transform().rotation();
    camera->isRotateFollow = true;
    // A zero vector has no direction, and normalising it would put NaN into the rotation.
    camera->lookVector = Vec3(0);
    scene.Frame(FRAME);
    EXPECT_EQ(camera->transform().rotation(), before);
    camera->transform().SetPosition(Vec3(0, 0, 12));
    camera->SettingLookTarget(target, 25.0f, false, true);  // the gaze point is the camera itself
    scene.Frame(FRAME);
    EXPECT_EQ(camera->transform().rotation(), before);
    EXPECT_TRUE(math::IsFinite(camera->transform().rotation().w));
}

TEST_F(FollowingCameraTest, AShakeWithoutATargetStaysInItsBoundsForAQuarterSecondThenRestsOnItsLastJolt) {
    const Vec3 standing(3, 4, -10);
    camera->transform().SetPosition(standing);
    // Draws: x then y for each of the five jolts; the last jolt goes to (−2 + 4·0.75, 2·0.25).
    ScriptRandom({0, 1, 1, 1, 0, 0, 1, 0.5f, 0.75f, 0.25f});
    // A draw r becomes -2 + 4r for x and 2r for y. The first pair, 0 and 1, therefore sends the
    // camera to the corner (-2, 2), and the last pair, 0.75 and 0.25, to (1, 0.5).
    camera->VeryShaking(2.0f);
    EXPECT_EQ(camera->lastShakePower(), 2.0f);
    bool moved = false;
    // 24 frames are 0.4 s, well past the five jolts of 0.05 s, so the bounds are also checked
    // while the camera rests.
    for (int frame = 0; frame < 24; ++frame) {
        scene.Frame(FRAME);
        const Vec3 d = Position() - standing;
        SCOPED_TRACE(frame);
        EXPECT_GE(d.x, -2.0f - EPS);
        EXPECT_LE(d.x, 2.0f + EPS);
        EXPECT_GE(d.y, -EPS);
        EXPECT_LE(d.y, 2.0f + EPS);
        EXPECT_NEAR(d.z, 0.0f, EPS);
        moved = moved || glm::length(d) > 0.5f;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(scene.System<TweenSystem>().activeTweens(), 0) << "five moves of 0.05 s, and done";
    // With no target to follow, nothing pulls the camera back, and it stays where the last jolt
    // left it.
    EXPECT_NEAR(glm::length(Position() - (standing + Vec3(1.0f, 0.5f, 0))), 0.0f, EPS);
}

TEST_F(FollowingCameraTest, AShakeAroundAFollowedTargetIsPulledBackOnceItEnds) {
    camera->postitionOffset = Vec3(0, 2.5f, -7);
    camera->SettingPosTarget(target, 5.0f, false, false);
    // Lets the smoothing run out first, so that any distance measured later comes from the shake.
    scene.RunFrames(600, FRAME);
    const Vec3 rest = camera->offsetCameraPos();
    ASSERT_NEAR(glm::length(Position() - rest), 0.0f, 1e-3f);
    // Ones send every jolt to the same corner, 3 right and 3 up, about 4.24 units away. That gives
    // the follow its hardest pull and makes a distance above 2 a fair demand.
    ScriptRandom({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    camera->VeryShaking(3.0f);
    float farthest = 0.0f;
    for (int frame = 0; frame < 16; ++frame) {
        scene.Frame(FRAME);
        const Vec3 d = Position() - rest;
        EXPECT_LE(d.x, 3.0f + EPS);
        EXPECT_LE(d.y, 3.0f + EPS);
        farthest = std::max(farthest, glm::length(d));
    }
    EXPECT_GT(farthest, 2.0f) << "the shake shows although the follow runs every frame";
    // Two seconds of follow at a twelfth of the gap per frame bring even 4.24 units far below the
    // tolerance.
    scene.RunFrames(120, FRAME);
    EXPECT_NEAR(glm::length(Position() - rest), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace tt::test
