/*
 * Checks the forecast's sampled shell path and its chain of markers against a scene with live
 * colliders and bodies. A test takes the gravity-free flight from Level50, places obstacles with
 * Block, and runs Sample, which applies the cannon's own layer mask and resting-block filter.
 * Other tests step a free ball through the physics loop and compare it with the forecast's
 * formula, or hand points to Layout and read the markers back. Settings must be loaded before a
 * layer is looked up by name, and obstacles must be synced into the physics world before the path
 * is sampled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/BuildingBlock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/Cannon.h"
#include "weapons/TrajectoryForecast.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using Flight = TrajectoryForecast::Flight;

// Steps asked of each sampled path. With nothing struck the path holds exactly this many points; a
// strike shortens it.
constexpr int N = 20;

/// A scene with the game's layers and 1-unit blocks; the forecast probes its physics world.
class TrajectoryForecastTest : public ::testing::Test {
protected:
    Scene scene{"Forecast"};

    void SetUp() override {
        ProjectSettings::Get().Load(std::string(TT_TEST_DATA_DIR) + "/../../assets/ProjectSettings.json");
        Scene::SetActive(&scene);
    }
    void TearDown() override {
        // The active-scene pointer is cleared while the `scene` member still exists, so the next
        // test does not inherit a dangling one.
        Scene::SetActive(nullptr);
        ProjectSettings::Get().Reset();
    }

    // The box is one unit wide and centred on `position`, so a block at z = 5 has its near face at
    // 4.5. `resting` becomes the kinematic flag, the state that separates a standing block from a
    // released one.
    GameObject* Block(const Vec3& position, bool resting = true) {
        GameObject* go = scene.CreateObject("Block");
        go->layer = ProjectSettings::Get().NameToLayer("Building");
        go->transform.SetPosition(position);
        go->AddComponent<BoxCollider>();
        RigidBody* body = go->AddComponent<RigidBody>();
        body->SetKinematic(resting);
        body->SetUseGravity(false);
        go->AddComponent<BuildingBlock>();
        // No frame runs between placing a block and sampling, so the new pose has to be pushed to
        // the physics world here.
        scene.System<PhysicsWorld>().SyncTransforms();
        return go;
    }

    /// Straight along +z at 50 units/s from (0, 1, 0), the standard shell's probe.
    static Flight Level50() {
        Flight f;
        f.start = Vec3(0, 1, 0);
        f.velocity = Vec3(0, 0, 50);
        f.gravityY = 0.0f;
        f.probeRadius = 0.5f;
        f.layerMask = Cannon::AimLayerMask();
        return f;
    }

    static TrajectoryForecast::Path Sample(const Flight& f) {
        return TrajectoryForecast::Sample(f, N, Cannon::IsRestingBlock);
    }
};

TEST_F(TrajectoryForecastTest, AClearSkySamplesEveryStepWithoutAStrike) {
    Flight f = Level50();
    // Gravity bends only y, so z still grows by 50 units/s: 20 steps of 0.2 s end at 200.
    f.gravityY = -9.81f;
    const auto path = Sample(f);
    EXPECT_FALSE(path.hit);
    ASSERT_EQ(path.points.size(), static_cast<size_t>(N));
    EXPECT_NEAR(path.points.back().z, 50.0f * N * TrajectoryForecast::TIME_STEP, 1e-3f);
}

TEST_F(TrajectoryForecastTest, ABlockWithinTheFirstStepEndsThePathAtItsFace) {
    Block(Vec3(0, 1, 5));
    const auto path = Sample(Level50());
    ASSERT_TRUE(path.hit);
    // The first step covers z = 0 to 10 and meets the block, so the strike point is the only
    // point.
    ASSERT_EQ(path.points.size(), 1u);
    // The probe's centre stops one radius short of the face at z = 4.5.
    EXPECT_NEAR(path.points[0].z, 4.0f, 1e-3f);
    EXPECT_NEAR(path.points[0].y, 1.0f, 1e-4f);
}

TEST_F(TrajectoryForecastTest, FallenBlocksAndOtherObjectsArePassedThrough) {
    Block(Vec3(0, 1, 5), false);  // already released
    // It shares the blocks' layer but has no BuildingBlock, so the layer alone must not count as a
    // strike. The obstacles at z = 5, 15 and 25 fall in the first, second and third 10-unit
    // segments.
    GameObject* wall = scene.CreateObject("NotABlock");
    wall->layer = ProjectSettings::Get().NameToLayer("Building");
    wall->transform.SetPosition(Vec3(0, 1, 15));
    wall->AddComponent<BoxCollider>();
    GameObject* backdrop = scene.CreateObject("Backdrop");
    backdrop->layer = ProjectSettings::Get().NameToLayer("ShellsDeleteSpaceAndBackTouchAria");
    backdrop->transform.SetPosition(Vec3(0, 1, 25));
    backdrop->AddComponent<BoxCollider>()->SetSize(Vec3(10, 10, 1));
    scene.System<PhysicsWorld>().SyncTransforms();
    const auto path = Sample(Level50());
    EXPECT_FALSE(path.hit);
    EXPECT_EQ(path.points.size(), static_cast<size_t>(N));
}

TEST_F(TrajectoryForecastTest, OfTwoRestingBlocksInOneSegmentTheNearerWins) {
    // Both within the first 10-unit segment; the farther one is made first.
    Block(Vec3(0, 1, 8), true);
    Block(Vec3(0, 1, 3), true);
    const auto path = Sample(Level50());
    ASSERT_TRUE(path.hit);
    // The near face is at 2.5, less the 0.5 radius gives 2.0. Stopping at the farther block would
    // give 7.0.
    EXPECT_NEAR(path.points.back().z, 2.0f, 1e-3f);
}

TEST_F(TrajectoryForecastTest, AZeroLengthSegmentProbesNothingAndDrawsAnEmptyMarker) {
    Flight f = Level50();
    f.velocity = Vec3(0.0f);
    ScopedLogCapture capture;
    const auto path = Sample(f);
    EXPECT_EQ(capture.Count(Level::Error), 0) << "no query with a zero direction";
    ASSERT_EQ(path.points.size(), static_cast<size_t>(N));
    GameObject* marker = scene.CreateObject("Marker");
    // The length of 3 and the tilt below are deliberately not the expected results, so the test
    // proves that Layout overwrites both.
    marker->transform.SetLocalScale(Vec3(0.12f, 0.12f, 3.0f));
    marker->transform.SetRotation(math::Euler(10, 20, 30));
    TrajectoryForecast::Layout(f.start, {path.points[0]}, {marker});
    EXPECT_EQ(marker->transform.localScale(), Vec3(0.12f, 0.12f, 0.0f));
    EXPECT_EQ(marker->transform.rotation(), Quat(1, 0, 0, 0));
}

TEST_F(TrajectoryForecastTest, SamplesSitWhereTheFixedStepsPutAFreeShell) {
    // A drag-free ball launched the way a shell is, stepped 0.2 s by the physics loop.
    GameObject* ball = scene.CreateObject("Ball");
    ball->transform.SetPosition(Vec3(0, 50, 0));
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    RigidBody* body = ball->AddComponent<RigidBody>();
    body->SetDrag(0.0f);
    const Vec3 launch(3.0f, 20.0f, 40.0f);
    body->SetVelocity(launch);
    // Rounded, because a float quotient just under a whole number would be cut to one step too
    // few.
    const int steps = static_cast<int>(std::lround(TrajectoryForecast::TIME_STEP / Time::FIXED_DELTA_TIME));
    for (int i = 0; i < steps; ++i) scene.Frame(Time::FIXED_DELTA_TIME);

    Flight f;
    f.start = Vec3(0, 50, 0);
    f.velocity = launch;
    f.gravityY = ProjectSettings::Get().gravity.y;
    f.fixedStep = Time::FIXED_DELTA_TIME;
    const Vec3 predicted = f.start + TrajectoryForecast::Offset(f, TrajectoryForecast::TIME_STEP);
    EXPECT_NEAR(glm::length(ball->transform.position() - predicted), 0.0f, 1e-3f);
    // Zero selects the ideal parabola. Stepping n times by h drops the body g·h²·n(n+1)/2, which
    // is ½·g·t² plus ½·g·h·t, and that second term is the gap tested below.
    f.fixedStep = 0.0f;
    const Vec3 parabola = f.start + TrajectoryForecast::Offset(f, TrajectoryForecast::TIME_STEP);
    EXPECT_GT(glm::length(ball->transform.position() - parabola), 0.015f)
        << "the ideal parabola is ½·g·h·t above the stepped body";
}

TEST_F(TrajectoryForecastTest, MarkersChainTheSegmentsAndThoseBeyondTheStrikeHide) {
    std::vector<Ref<GameObject>> markers;
    for (int i = 0; i < 4; ++i) {
        GameObject* m = scene.CreateObject("Marker" + std::to_string(i));
        m->transform.SetLocalScale(Vec3(0.12f, 0.2f, 1.0f));
        markers.emplace_back(m);
    }
    const Vec3 start(0, 1, 0);
    const std::vector<Vec3> points{{0, 1, 4}, {3, 5, 4}};
    TrajectoryForecast::Layout(start, points, markers);
    struct Expect {
        Vec3 position;
        Vec3 forward;
        float length;
    };
    // Each marker sits at its segment's midpoint. The second runs from (0, 1, 4) to (3, 5, 4): the
    // difference (3, 4, 0) has length 5 and direction (0.6, 0.8, 0).
    const Expect expected[] = {{{0, 1, 2}, {0, 0, 1}, 4.0f}, {{1.5f, 3, 4}, {0.6f, 0.8f, 0}, 5.0f}};
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const Transform& t = markers[static_cast<size_t>(j)]->transform;
        EXPECT_TRUE(markers[static_cast<size_t>(j)]->activeSelf());
        EXPECT_NEAR(glm::length(t.position() - expected[j].position), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(t.forward() - expected[j].forward), 0.0f, 1e-5f);
        EXPECT_EQ(t.localScale(), Vec3(0.12f, 0.2f, expected[j].length)) << "x and y scale are kept";
    }
    EXPECT_FALSE(markers[2]->activeSelf());
    EXPECT_FALSE(markers[3]->activeSelf());
    // Four points use all four markers, so Layout must switch hidden ones back on as well as hide
    // spare ones.
    TrajectoryForecast::Layout(start, {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}}, markers);
    EXPECT_TRUE(markers[3]->activeSelf()) << "a longer path shows them again";
}

}  // namespace
}  // namespace tt::test
