// Rigid bodies: frozen and released blocks, gravity at run time, bodies added at run time,
// transform sync both ways, and the radial explosion force.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tt::test {
namespace {

// Each test builds a small scene through the fixture's helpers, advances it a fixed number of
// steps, then compares transforms and velocities with values worked out by hand. Free falls are
// checked against Drop, which holds only for a body starting at rest with nothing else acting on
// it, so the tests clear away contacts and count steps from the moment of release. The explosion
// cases are a table run through one parameterised test. Changes to a body are made between steps,
// and their effect is mostly read after the next one.
constexpr float G = 9.81f;

/// Drop of a body released at rest after `steps` steps: the integrator adds the step's
/// velocity before it moves, so the drop is g dt^2 n (n + 1) / 2.
float Drop(int steps) { return G * STEP * STEP * float(steps) * float(steps + 1) * 0.5f; }

class KinematicTest : public PhysicsTest {};

TEST_F(KinematicTest, FrozenBlockStaysPutUnderContactAndFallsWhenReleased) {
    // The block's top face is at 5.5, so the weight falls half a unit before landing and rests
    // with its centre at 6.0.
    GameObject* block = Box("Block", {0, 5, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    RigidBody* rb = Body(block);
    rb->SetUseGravity(false);
    GameObject* weight = Box("Weight", {0, 6.5f, 0}, Vec3(1.0f), Kind::Dynamic);
    Body(weight)->SetMass(50.0f);
    GameObject* shell = Ball("Shell", {-5, 5, 0}, 0.3f);
    Body(shell)->SetUseGravity(false);
    Body(shell)->SetVelocity({60, 0, 0});
    Step(60);
    EXPECT_EQ(block->transform.position(), Vec3(0, 5, 0)) << "pushed by a weight and hit by a shell";
    EXPECT_NEAR(weight->transform.position().y, 6.0f, 0.05f) << "the weight rests on the frozen block";
    // The block's near face is at x = -0.5, so a shell centre still short of -0.7 has not passed
    // through.
    EXPECT_LT(shell->transform.position().x, -0.7f);

    Body(weight)->SetKinematic(true);  // keep it out of the fall
    // The fall is compared with Drop to a millimetre, so nothing may touch the block on its way
    // down.
    shell->SetActive(false);
    rb->SetUseGravity(true);
    rb->SetKinematic(false);
    // Drop assumes a start at rest; velocity left over from the contacts would spoil the next two
    // checks.
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
    Step(50);
    EXPECT_NEAR(block->transform.position().y, 5.0f - Drop(50), 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -G * 50 * STEP, 1e-3f);

    rb->SetKinematic(true);
    float frozenAt = block->transform.position().y;
    Step(30);
    EXPECT_EQ(block->transform.position().y, frozenAt) << "frozen again, it stops where it was";
    EXPECT_EQ(rb->velocity(), Vec3(0.0f));
}

TEST_F(KinematicTest, FrozenBlocksCostNothingUntilReleased) {
    std::vector<GameObject*> blocks;
    // Builds a wall ten wide and ten high: block 95 lands in column 5 of the top row, with its
    // centre at y = 9.5.
    for (int i = 0; i < 100; ++i)
        blocks.push_back(Box("Block" + std::to_string(i), {float(i % 10), float(i / 10) + 0.5f, 0}, Vec3(1.0f),
                             Kind::Kinematic, BUILDING));
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50}, Kind::Static, GROUND);
    Step(5);
    // The static ground counts as a body too: 100 blocks plus 1.
    EXPECT_EQ(world().bodyCount(), 101u);
    EXPECT_EQ(world().awakeBodyCount(), 0u) << "a standing building is not simulated";
    Body(blocks[95])->SetKinematic(false);
    Step();
    EXPECT_EQ(world().awakeBodyCount(), 1u) << "releasing one block wakes that block only";
}

TEST_F(KinematicTest, GravityCanBeSwitchedOffAndOnInFlight) {
    GameObject* box = Box("Box", {0, 100, 0}, Vec3(1.0f), Kind::Dynamic);
    RigidBody* rb = Body(box);
    Step(10);
    rb->SetUseGravity(false);
    // Sampled after gravity is off and before stepping, so it is the speed the next 20 steps must
    // preserve. The near-exact comparison also leaves no room for drag.
    float vy = rb->velocity().y;
    Step(20);
    EXPECT_FLOAT_EQ(rb->velocity().y, vy) << "without gravity the body keeps its speed";
    rb->SetUseGravity(true);
    Step(10);
    EXPECT_NEAR(rb->velocity().y, vy - G * 10 * STEP, 1e-3f);
}

TEST_F(KinematicTest, RigidBodyAddedAtRunTimeMakesAStaticColliderFall) {
    GameObject* block = Box("Block", {0, 3, 0});
    // These steps must not move the block: the expected drop below counts only the 20 steps after
    // the body is added.
    Step(10);
    EXPECT_EQ(block->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    auto* rb = block->AddComponent<RigidBody>();
    EXPECT_EQ(block->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    Step(20);
    EXPECT_NEAR(block->transform.position().y, 3.0f - Drop(20), 1e-3f);
    scene.Destroy(rb);
    // The height is read after this step, so the check holds whether removal takes effect at once
    // or during the step.
    Step();
    float y = block->transform.position().y;
    Step(10);
    EXPECT_EQ(block->transform.position().y, y) << "without its body the collider is static again";
}

TEST_F(KinematicTest, TemplateCopiesWithColliderAndBodyBecomeOneBodyEach) {
    GameObject block("Block");
    block.AddComponent<BoxCollider>()->SetSize({1, 2, 1});
    auto* rb = block.AddComponent<RigidBody>();
    rb->SetMass(3.0f);
    rb->SetKinematic(true);
    GameObject* a = scene.Instantiate(block, {0, 10, 0}, Quat(1, 0, 0, 0));
    GameObject* b = scene.Instantiate(block, {5, 10, 0}, Quat(1, 0, 0, 0));
    // Only the two copies are counted; the template, which was never put in the scene, adds no
    // body.
    EXPECT_EQ(world().bodyCount(), 2u);
    Step(10);
    EXPECT_EQ(a->transform.position().y, 10.0f) << "copies start frozen, as the template says";
    Body(b)->SetKinematic(false);
    Step(10);
    EXPECT_EQ(a->transform.position().y, 10.0f);
    EXPECT_NEAR(b->transform.position().y, 10.0f - Drop(10), 1e-3f);
    EXPECT_EQ(Body(b)->mass(), 3.0f);
    scene.Destroy(b);
    Step();
    EXPECT_EQ(world().bodyCount(), 1u);
}

TEST_F(KinematicTest, MovingKinematicBodyPushesADynamicOne) {
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50}, Kind::Static, GROUND);
    GameObject* pusher = Box("Pusher", {-2, 0.5f, 0}, Vec3(1.0f), Kind::Kinematic);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, Vec3(1.0f), Kind::Dynamic);
    Step(20);
    for (int i = 1; i <= 60; ++i) {
        // The target advances 0.05 per step, ending at -2 + 0.05 * 60 = 1.0.
        Body(pusher)->MovePosition({-2.0f + 0.05f * float(i), 0.5f, 0});
        Step();
    }
    EXPECT_NEAR(pusher->transform.position().x, 1.0f, 1e-4f);
    // The pusher's front face ends at 1.5, which puts the crate's centre at 2.0 or beyond; 1.8
    // leaves some slack.
    EXPECT_GT(crate->transform.position().x, 1.8f) << "the crate was pushed ahead of the mover";
}

TEST_F(KinematicTest, DynamicBodyUnderATurnedParentWritesItsWorldPose) {
    GameObject* building = scene.CreateObject("Building");
    building->transform.SetPositionAndRotation({10, 0, 0}, math::Euler(0, 90, 0));
    GameObject* block = scene.CreateObject("Block", building);
    block->transform.SetLocalPosition({0, 5, 0});
    block->AddComponent<BoxCollider>();
    block->AddComponent<RigidBody>();
    Step(30);
    Vec3 p = block->transform.position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 5.0f - Drop(30), 1e-3f);
    // The parent sits at height 0 and is turned about the vertical axis only, so local and world
    // heights must agree.
    EXPECT_NEAR(block->transform.localPosition().y, p.y, 1e-4f);
    // Moving the object by hand puts the body there.
    block->transform.SetPosition({10, 50, 0});
    Step();
    // By now the block had fallen to about 3.2, so a body that overwrote the manual move with its
    // old pose would fail clearly. The margin of 1 covers the fall during the step.
    EXPECT_GT(block->transform.position().y, 49.0f);
}

TEST_F(KinematicTest, SleepingBodyWakesWhenPushed) {
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50}, Kind::Static, GROUND);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, Vec3(1.0f), Kind::Dynamic);
    Step(200);
    // An assertion that stops the test, since waking means nothing if the crate never fell asleep.
    ASSERT_TRUE(Body(crate)->IsSleeping());
    Body(crate)->AddForce({0, 0, 10}, ForceMode::VelocityChange);
    // Checked before any step: the push itself must wake the body.
    EXPECT_FALSE(Body(crate)->IsSleeping());
    Step(10);
    EXPECT_GT(crate->transform.position().z, 0.5f);
}

// --- explosion force ---

struct ExplosionCase {
    // Used as the test name suffix, so it must be unique and made of letters and digits.
    const char* name;
    Vec3 body;         // body centre; the blast is at the origin with radius 4 and force 10
    float upwards;
    ForceMode mode;
    Vec3 expected;     // velocity after one step, gravity off, mass 2
};

class ExplosionForceTest : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

// Falloff is 1 - distance / radius, measured to the body's centre: at distance 3 it is 0.25,
// giving 10 * 0.25 / 2 = 1.25. The box at distance 4 gets nothing although its near face lies
// inside the radius.
TEST_P(ExplosionForceTest, PushesAwayWithLinearFalloff) {
    const ExplosionCase& c = GetParam();
    GameObject* go = Box("Block", c.body, Vec3(0.5f), Kind::Dynamic);
    RigidBody* rb = Body(go);
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    rb->AddExplosionForce(10.0f, {0, 0, 0}, 4.0f, c.upwards, c.mode);
    Step();
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
}

// One over the square root of two, a component of a 45 degree direction. An upwards value of 2
// lowers the apparent blast origin by 2, so the push on a body at (2, 0, 0) points along (2, 2,
// 0). Its strength stays 2.5 because falloff still uses the true distance.
const float R2 = 0.70710678f;
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionForceTest,
    ::testing::Values(
        // Impulse: velocity change = force * falloff / mass.
        ExplosionCase{"AtTheCentreGoesUp", {0, 0, 0}, 0, ForceMode::Impulse, {0, 5, 0}},
        ExplosionCase{"AtHalfRadiusHalfForce", {2, 0, 0}, 0, ForceMode::Impulse, {2.5f, 0, 0}},
        ExplosionCase{"AtThreeQuarters", {0, 0, -3}, 0, ForceMode::Impulse, {0, 0, -1.25f}},
        ExplosionCase{"AtTheRadiusNothing", {4, 0, 0}, 0, ForceMode::Impulse, {0, 0, 0}},
        ExplosionCase{"OutsideNothing", {6, 0, 0}, 0, ForceMode::Impulse, {0, 0, 0}},
        ExplosionCase{"UpwardModifierLifts", {2, 0, 0}, 2, ForceMode::Impulse, {2.5f * R2, 2.5f * R2, 0}},
        // The other modes on the half-radius body (falloff 0.5, so 5 units of force).
        ExplosionCase{"ForceActsOverOneStep", {2, 0, 0}, 0, ForceMode::Force, {5 * STEP / 2, 0, 0}},
        ExplosionCase{"AccelerationIgnoresMass", {2, 0, 0}, 0, ForceMode::Acceleration, {5 * STEP, 0, 0}},
        ExplosionCase{"VelocityChangeIsImmediate", {2, 0, 0}, 0, ForceMode::VelocityChange, {5, 0, 0}}),
    [](const ::testing::TestParamInfo<ExplosionCase>& p) { return std::string(p.param.name); });

// One unit from a blast of radius 5, the same falloff would leave 800 of the 1000 force, so the
// exact comparison would expose even a small leak into a kinematic body.
TEST_F(KinematicTest, ExplosionLeavesFrozenBlocksAlone) {
    GameObject* block = Box("Block", {1, 0, 0}, Vec3(1.0f), Kind::Kinematic);
    Body(block)->AddExplosionForce(1000.0f, {0, 0, 0}, 5.0f);
    Step(10);
    EXPECT_EQ(block->transform.position(), Vec3(1, 0, 0));
}

}  // namespace
}  // namespace tt::test
