/*
 * Checks that a camera's conversions between screen pixels and world space agree with its pose,
 * field of view and viewport. The fixture sets the global Screen size and places a turned camera;
 * the tests then ask it for rays through chosen pixels and compare them with the transform's own
 * axes, or follow them into the world and project back. Screen size and the active scene are
 * global, so a test that sets either has it put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace tt::test {
namespace {

// Slack for the length of a difference between vectors; pixel and angle checks carry their own, as
// their units differ.
constexpr float EPS = 1e-3f;

struct Shape {
    const char* name;
    int width, height;
    float fov;
    // Left, bottom, width and height as fractions of the screen, y up: {0, 0.75, 1, 0.25} on
    // 1280x720 is the pixel rectangle from (0, 540), 1280 wide and 180 high.
    Vec4 rect;  // viewport
};

// Portrait phone, landscape desktop, square, and a camera drawing into one half.
const Shape SHAPES[] = {
    {"portrait 9:16, fov 60", 1080, 1920, 60.0f, {0, 0, 1, 1}},
    {"landscape 16:9, fov 40", 1920, 1080, 40.0f, {0, 0, 1, 1}},
    {"square, fov 90", 1000, 1000, 90.0f, {0, 0, 1, 1}},
    {"right half of a portrait screen, fov 75", 1080, 1920, 75.0f, {0.5f, 0, 0.5f, 1}},
    {"top quarter of a landscape screen, fov 25", 1280, 720, 25.0f, {0, 0.75f, 1, 0.25f}},
};

class CameraRayTest : public ::testing::Test {
protected:
    // The size outlives the fixture, so without this the next test would start with the last
    // shape's screen.
    void TearDown() override { Screen::Reset(); }

    // Sets the screen for the shape as well as making the camera, so an earlier camera from this
    // function is measured against the new screen too. In the loops, use a camera only until the
    // next call; the old ones stay in the scene.
    Camera* MakeCamera(const Shape& s) {
        Screen::SetSize(s.width, s.height);
        GameObject* go = scene.CreateObject("Camera");
        // An awkward pose, so no axis lines up by luck.
        go->transform.SetPosition({3, -2, 7});
        go->transform.SetRotation(math::Euler(20, 130, 10));
        auto* cam = go->AddComponent<Camera>();
        cam->fieldOfView = s.fov;
        cam->rect = s.rect;
        // The centre ray test repeats this 0.5 when it works out where a ray must start, so change
        // both together.
        cam->nearClipPlane = 0.5f;
        return cam;
    }

    Scene scene;
};

TEST_F(CameraRayTest, CentreRayRunsAlongTheViewAxisFromTheNearPlane) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.name);
        Camera* cam = MakeCamera(s);
        Vec4 r = cam->pixelRect();
        // The centre is that of the viewport, not of the screen: for the right half of 1080x1920
        // it is (540 + 270, 960) = (810, 960).
        Ray ray = cam->ScreenPointToRay(Vec2(r.x + r.z / 2, r.y + r.w / 2));
        Vec3 forward = cam->transform().forward();
        EXPECT_NEAR(glm::length(ray.direction - forward), 0.0f, EPS);
        EXPECT_NEAR(glm::length(ray.origin - (cam->transform().position() + forward * 0.5f)), 0.0f, EPS);
    }
}

TEST_F(CameraRayTest, EdgeRaysOpenAtHalfTheFieldOfView) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.name);
        Camera* cam = MakeCamera(s);
        Vec4 r = cam->pixelRect();
        Vec3 forward = cam->transform().forward();
        float halfV = s.fov / 2;
        // The field of view is vertical, and the aspect scales the tangent, not the angle. For 60
        // degrees at 9:16, tan 30 = 0.577 times 0.5625 is 0.325, which gives about 18 degrees,
        // where scaling the angle would give 16.9.
        float halfH = std::atan(std::tan(halfV * math::DEG2RAD) * cam->aspect()) * math::RAD2DEG;
        Vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
        // Each probe is the middle of an edge, where the ray leaves the axis in one direction
        // only; a corner ray would open wider than either half angle.
        EXPECT_NEAR(math::Angle(cam->ScreenPointToRay(Vec2(centre.x, r.y + r.w)).direction, forward), halfV, 0.01f);
        EXPECT_NEAR(math::Angle(cam->ScreenPointToRay(Vec2(centre.x, r.y)).direction, forward), halfV, 0.01f);
        EXPECT_NEAR(math::Angle(cam->ScreenPointToRay(Vec2(r.x, centre.y)).direction, forward), halfH, 0.01f);
        EXPECT_NEAR(math::Angle(cam->ScreenPointToRay(Vec2(r.x + r.z, centre.y)).direction, forward), halfH, 0.01f);
    }
}

TEST_F(CameraRayTest, OriginIsBottomLeftWithYUpAndXRight) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.name);
        Camera* cam = MakeCamera(s);
        Vec4 r = cam->pixelRect();
        Transform& t = cam->transform();
        Ray bottomLeft = cam->ScreenPointToRay(Vec2(r.x, r.y));
        EXPECT_LT(glm::dot(bottomLeft.direction, t.up()), 0.0f) << "the bottom row looks down";
        EXPECT_LT(glm::dot(bottomLeft.direction, t.right()), 0.0f) << "the left column looks left";
        // Built from the camera's own axes, so the expected quadrant holds for whatever pose
        // MakeCamera gives.
        Vec3 aboveRight = t.position() + t.forward() * 10.0f + t.up() + t.right();
        Vec3 p = cam->WorldToScreenPoint(aboveRight);
        EXPECT_GT(p.x, r.x + r.z / 2);
        EXPECT_GT(p.y, r.y + r.w / 2);
    }
}

TEST_F(CameraRayTest, ScreenPointsSurviveTheRoundTripThroughTheWorld) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.name);
        Camera* cam = MakeCamera(s);
        Vec4 r = cam->pixelRect();
        const Vec2 points[] = {{r.x, r.y}, {r.x + r.z, r.y}, {r.x, r.y + r.w}, {r.x + r.z, r.y + r.w},
                               {r.x + r.z / 2, r.y + r.w / 2}, {r.x + r.z * 0.3f, r.y + r.w * 0.8f}};
        for (const Vec2& screen : points) {
            for (float distance : {1.0f, 25.0f, 400.0f}) {
                Ray ray = cam->ScreenPointToRay(screen);
                Vec3 world = ray.GetPoint(distance);
                Vec3 back = cam->WorldToScreenPoint(world);
                EXPECT_NEAR(back.x, screen.x, 0.05f) << "distance " << distance;
                EXPECT_NEAR(back.y, screen.y, 0.05f) << "distance " << distance;
                // GetPoint measures from the near plane along the ray, while z is the distance
                // from the camera along its axis: the centre ray at 25 has a depth of 25.5.
                float depth = glm::dot(world - cam->transform().position(), cam->transform().forward());
                EXPECT_NEAR(back.z, depth, 1e-3f * std::max(depth, 1.0f));
                // The z that came back is fed in again as the depth; the pixel alone would name a
                // whole ray.
                Vec3 again = cam->ScreenToWorldPoint(back);
                EXPECT_NEAR(glm::length(again - world), 0.0f, 1e-3f * std::max(distance, 1.0f));
            }
        }
    }
}

TEST_F(CameraRayTest, ARenderTargetCameraMeasuresItsTargetNotTheScreen) {
    Camera* cam = MakeCamera(SHAPES[0]);
    cam->targetTexture.ptr = Texture::CreateRenderTarget(512, 256);
    // The screen is 1080x1920 here, so a camera that still measured it would report an aspect of
    // 0.5625, not 2.
    EXPECT_EQ(cam->pixelRect(), Vec4(0, 0, 512, 256));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    Ray ray = cam->ScreenPointToRay(Vec2(256, 128));
    EXPECT_NEAR(glm::length(ray.direction - cam->transform().forward()), 0.0f, EPS);
}

TEST_F(CameraRayTest, MainIsTheEnabledCameraTaggedMainCamera) {
    // Camera::main() takes no scene and looks in the active one. It is cleared again at the end
    // because this scene dies with the fixture.
    Scene::SetActive(&scene);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera(SHAPES[0]);
    Camera* mainCam = MakeCamera(SHAPES[0]);
    EXPECT_EQ(Camera::main(), nullptr) << "no camera has the tag yet";
    mainCam->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), mainCam);
    mainCam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainCam->SetEnabled(true);
    mainCam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    mainCam->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), mainCam);
    scene.Destroy(mainCam->gameObject());
    // The checks below describe the state after a full frame, not the moment right after Destroy.
    scene.Frame(1.0f / 60);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
    Scene::SetActive(nullptr);
}

// WorldToScreenPoint: exact values a square 90-degree camera gives.
TEST(ScreenPointTest, KnownPointsOfASquareNinetyDegreeCamera) {
    Scene scene;
    Screen::SetSize(1000, 1000);
    GameObject* go = scene.CreateObject("Camera");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 90.0f;
    struct Case {
        Vec3 world;
        Vec3 screen;
    };
    // With half the field of view at 45 degrees the tangent is 1, so a pixel is 500 + 500 * x / z,
    // and likewise for y. For (-2, 2, 4) that is 500 - 250 = 250 and 500 + 250 = 750.
    const Case cases[] = {
        {{0, 0, 10}, {500, 500, 10}},    // straight ahead: the centre
        {{10, 0, 10}, {1000, 500, 10}},  // 45 degrees right: the right edge
        {{0, -5, 5}, {500, 0, 5}},       // 45 degrees down: the bottom edge
        {{-2, 2, 4}, {250, 750, 4}},     // up left
        {{0, 0, -10}, {500, 500, -10}},  // behind: negative distance
    };
    for (const Case& c : cases) {
        Vec3 p = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(p.x, c.screen.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(p.y, c.screen.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(p.z, c.screen.z, 1e-3f);
    }
    // Turned to face +x, the same screen point sees the turned world.
    go->transform.SetRotation(math::Euler(0, 90, 0));
    Vec3 p = cam->WorldToScreenPoint({10, 0, 0});
    EXPECT_NEAR(p.x, 500, 1e-3f);
    EXPECT_NEAR(p.z, 10, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({10, 0, -3}).x, 500) << "turned right, the old -z lies to the right";
    // There is no fixture here to do this.
    Screen::Reset();
}

TEST(ScreenPointTest, PointsInTheCameraPlaneAndBadScreenPointsStayFinite) {
    Scene scene;
    auto* cam = scene.CreateObject("Camera")->AddComponent<Camera>();
    // The point has depth 0, so a plain perspective divide would give infinity.
    Vec3 p = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    Ray r = cam->ScreenPointToRay(Vec2(NAN, 3));
    EXPECT_TRUE(math::IsFinite(r.direction));
    // An unusable pixel falls back to the view axis itself, hence the exact comparison.
    EXPECT_EQ(r.direction, cam->transform().forward());
}

}  // namespace
}  // namespace tt::test
