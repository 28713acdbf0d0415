// Fast bodies against thin targets: shells at cannon speeds, blocks thrown at the ground, and
// a fast trigger shell, which Bullet's continuous collision does not sweep.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tt::test {
namespace {

struct ShotCase {
    float speed;
    Kind target;
    float thickness;  // of the target along the flight
};

std::string Name(const ::testing::TestParamInfo<ShotCase>& p) {
    const char* kind = p.param.target == Kind::Static ? "Static" : p.param.target == Kind::Kinematic ? "Frozen" : "Sleeping";
    return std::string(kind) + std::to_string(int(p.param.speed)) + (p.param.thickness < 1 ? "ThinWall" : "Block");
}

class TunnellingTest : public PhysicsTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(TunnellingTest, ShellNeverPassesThroughItsTarget) {
    const ShotCase& c = GetParam();
    // Forty shots, each starting a fortieth of a step's flight further back, so the shell
    // meets the target at every phase of a step.
    const int SHOTS = 40;
    int stopped = 0;
    for (int k = 0; k < SHOTS; ++k) {
        Scene local;
        GameObject* target = local.CreateObject("Target");
        target->transform.SetPosition({0, 0, 0});
        target->AddComponent<BoxCollider>()->SetSize({c.thickness, 1, 1});
        if (c.target != Kind::Static) {
            auto* rb = target->AddComponent<RigidBody>();
            rb->SetKinematic(c.target == Kind::Kinematic);
            rb->SetUseGravity(false);
            rb->Sleep();
        }
        GameObject* shell = local.CreateObject("Shell");
        float start = -10.0f - c.speed * STEP * float(k) / SHOTS;
        shell->transform.SetPosition({start, 0.1f * float(k % 5) - 0.2f, 0});
        shell->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = shell->AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        rb->SetVelocity({c.speed, 0, 0});
        float slowest = c.speed;
        for (int i = 0; i < 50; ++i) {
            local.Frame(STEP);
            slowest = std::min(slowest, rb->velocity().x);
        }
        bool held;
        if (c.target == Kind::Dynamic) {
            // A loose target is knocked away and may spin aside; what tunnelling would show is
            // a shell that never gave it its momentum.
            held = slowest < 0.75f * c.speed;
        } else {
            held = shell->transform.position().x < target->transform.position().x;
        }
        EXPECT_TRUE(held) << "shot " << k << " went through";
        stopped += held;
    }
    EXPECT_EQ(stopped, SHOTS);
}

INSTANTIATE_TEST_SUITE_P(Shells, TunnellingTest,
                         ::testing::Values(ShotCase{50, Kind::Static, 1}, ShotCase{75, Kind::Static, 1},
                                           ShotCase{100, Kind::Static, 1}, ShotCase{50, Kind::Kinematic, 1},
                                           ShotCase{75, Kind::Kinematic, 1}, ShotCase{100, Kind::Kinematic, 1},
                                           ShotCase{100, Kind::Dynamic, 1}, ShotCase{50, Kind::Static, 0.1f},
                                           ShotCase{100, Kind::Static, 0.1f}, ShotCase{100, Kind::Kinematic, 0.1f}),
                         Name);

class BlockTunnellingTest : public PhysicsTest {};

TEST_F(BlockTunnellingTest, BlocksThrownAtTheGroundStayAboveIt) {
    Box("Ground", {0, -0.1f, 0}, {200, 0.2f, 200}, Kind::Static, GROUND);
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 20; ++i) {
        GameObject* b = Box("Block" + std::to_string(i), {float(i) * 3.0f - 30.0f, 4.0f + 0.13f * float(i), 0},
                            Vec3(1.0f), Kind::Dynamic, BUILDING, math::Euler(float(i) * 17.0f, float(i) * 29.0f, 0));
        Body(b)->SetVelocity({0, -60.0f - 2.0f * float(i), 0});
        Body(b)->SetAngularVelocity({3, 0, 5});
        blocks.push_back(b);
    }
    Step(100);
    for (GameObject* b : blocks) EXPECT_GT(b->transform.position().y, 0.0f) << b->name;
}

class TriggerTunnellingTest : public PhysicsTest {};

TEST_F(TriggerTunnellingTest, FastTriggerShellReportsEveryThinWallItCrosses) {
    GameObject* shell = Ball("Pierce", {-5, 0, 0}, 0.3f);
    shell->GetComponent<SphereCollider>()->SetTrigger(true);
    Body(shell)->SetUseGravity(false);
    Body(shell)->SetVelocity({100, 0, 0});
    auto* log = shell->AddComponent<EventLog>();
    for (int i = 0; i < 5; ++i)
        Box("Wall" + std::to_string(i), {1.0f + 3.3f * float(i), 0, 0}, {0.1f, 2, 2}, Kind::Kinematic, BUILDING);
    Step(20);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(log->Count(true, "Wall" + std::to_string(i)), 1) << i;
}

}  // namespace
}  // namespace tt::test
