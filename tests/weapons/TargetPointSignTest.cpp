/*
 * Checks the sign that marks a targeted point: it appears at once at its initial scale, turned to
 * the camera, and a tween then changes the scale. The fixture builds a bare scene with a camera
 * and an inactive sign, and the tests alternate Targeting with simulated frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/tween/TweenSystem.h"
#include "weapons/TargetPointSign.h"

namespace tt::test {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

class TargetPointSignTest : public ::testing::Test {
protected:
    Scene scene{"Sign"};
    TargetPointSign* sign = nullptr;
    GameObject* camera = nullptr;

    void SetUp() override {
        Scene::SetActive(&scene);
        camera = scene.CreateObject("Camera");
        camera->transform.SetPosition(Vec3(0, 5, -10));
        GameObject* go = scene.CreateObject("Sign");
        // Starts inactive, so the first test can show that Targeting itself switches the sign on.
        go->SetActive(false);
        sign = go->AddComponent<TargetPointSign>();
        sign->SetCameraTrans(camera);
    }
    // The active scene is a static pointer, so it is cleared before the scene member is destroyed.
    void TearDown() override { Scene::SetActive(nullptr); }
    float Scale() const { return sign->transform().localScale().x; }
};

TEST_F(TargetPointSignTest, AStrikeGrowsToTheEndScaleFacingTheCamera) {
    sign->Targeting(Vec3(0, 5, 20), true);
    EXPECT_TRUE(sign->gameObject()->activeSelf());
    EXPECT_EQ(sign->transform().position(), Vec3(0, 5, 20));
    EXPECT_EQ(Scale(), sign->initScale);
    EXPECT_NEAR(glm::length(sign->transform().forward() - Vec3(0, 0, -1)), 0.0f, 1e-5f) << "faces the camera";
    scene.RunFrames(20, FRAME);
    EXPECT_NEAR(Scale(), sign->endScale, 1e-6f);
}

TEST_F(TargetPointSignTest, ASecondTargetingKillsTheFirstTweenAndRestartsAtTheInitialScale) {
    sign->Targeting(Vec3(0, 5, 20), false);
    // A tenth of a second leaves the shrink halfway, as the two bounds below confirm.
    scene.RunFrames(6, FRAME);
    const float shrinking = Scale();
    ASSERT_LT(shrinking, sign->initScale);
    ASSERT_GT(shrinking, 0.0f);
    sign->Targeting(Vec3(3, 5, 20), true);
    EXPECT_EQ(Scale(), sign->initScale);
    scene.RunFrames(20, FRAME);
    EXPECT_NEAR(Scale(), sign->endScale, 1e-6f) << "the killed shrink no longer pulls it down";
    EXPECT_EQ(scene.System<TweenSystem>().activeTweens(), 0);
}

}  // namespace
}  // namespace tt::test
