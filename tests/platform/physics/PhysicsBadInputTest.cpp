// Bad values reaching the physics layer: each is refused or clamped with one error line, and
// nothing non-finite gets into the world.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

// A NaN compares false with everything, so a plain range check such as "mass <= 0" lets it
// through; the NaN cases cover that path separately from the infinite and huge ones.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Plain pointers into the fixture's scene, which owns the objects. The wall has no RigidBody, so
// Rb() on it gives null.
struct Objects {
    GameObject* crate;  // dynamic box in the air
    GameObject* ball;   // dynamic sphere
    GameObject* wall;   // static box straight ahead of the origin along +z
};

// One bad call and what must hold afterwards. act runs while the log is captured and check runs
// after the following steps; a null check leaves just the general assertions of the test body.
// Query cases assert inside act, since their result is there at once.
struct BadCase {
    const char* name;
    std::function<void(PhysicsWorld&, Objects&)> act;
    std::function<void(PhysicsWorld&, Objects&)> check;
};

class PhysicsBadInputTest : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};

// Each case gets a fresh scene, one bad action and twenty frames, then must have logged exactly
// one error. Counting after the frames also catches a bad value that is complained about again on
// each step.
TEST_P(PhysicsBadInputTest, OneErrorLineAndASoundState) {
    Objects o;
    o.crate = Box("Crate", {0, 10, 0}, Vec3(1.0f), Kind::Dynamic);
    o.ball = Ball("Ball", {5, 10, 0}, 0.5f);
    o.wall = Box("Wall", {0, 0, 10}, {4, 4, 1});
    // Lets the bodies settle into the world before the capture starts, so that messages from the
    // set-up are not counted.
    Step();
    log::ScopedLogCapture capture;
    GetParam().act(world(), o);
    Step(20);  // some values are only seen by the next step
    EXPECT_EQ(capture.Count(log::Level::Error), 1) << "errors: " << ::testing::PrintToString(capture.errors());
    // The wall is left out because it has no body to read a velocity from.
    for (GameObject* go : {o.crate, o.ball}) {
        EXPECT_TRUE(math::IsFinite(go->transform.position())) << go->name;
        EXPECT_TRUE(math::IsFinite(Body(go)->velocity())) << go->name;
        // The one unit of slack allows for speed gained on top of the clamped value.
        EXPECT_LE(glm::length(Body(go)->velocity()), world().tuning().maxSpeed + 1.0f) << go->name;
    }
    // Runs after the errors were counted, so a check may change the scene further without
    // upsetting the count.
    if (GetParam().check) GetParam().check(world(), o);
}

// The cases below are free lambdas and cannot reach the fixture's protected Body(), hence this
// copy of it.
auto Rb(GameObject* go) { return go->GetComponent<RigidBody>(); }
// Passes when the crate has gone on gaining downward speed since the bad call, so it was neither
// frozen nor dropped from the simulation.
void StillFalling(PhysicsWorld&, Objects& o) { EXPECT_LT(Rb(o.crate)->velocity().y, -1.0f); }
// The wall's near face is at z = 9.5, straight ahead of the origin and well within the 50 units.
void WallStillHit(PhysicsWorld& w, Objects&) { EXPECT_TRUE(w.Raycast({{0, 0, 0}, {0, 0, 1}}, 50)); }

// The name field becomes part of the test name through the generator at the end, so it must be
// unique and made of letters, digits or underscores. A new case needs an action that logs one
// error in total, counting the twenty frames after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBadInputTest,
    ::testing::Values(
        BadCase{"NanVelocity", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->SetVelocity({NaN, 0, 0}); }, StillFalling},
        BadCase{"InfiniteAngularVelocity",
                [](PhysicsWorld&, Objects& o) { Rb(o.crate)->SetAngularVelocity({0, Inf, 0}); }, StillFalling},
        BadCase{"HugeVelocityIsClamped", [](PhysicsWorld&, Objects& o) { Rb(o.ball)->SetVelocity({1e30f, 0, 0}); },
                [](PhysicsWorld& w, Objects& o) {
                    // The direction of the huge velocity survives: x ends at the maximum speed,
                    // not at zero.
                    EXPECT_NEAR(Rb(o.ball)->velocity().x, w.tuning().maxSpeed, 1.0f);
                }},
        BadCase{"NanForce", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->AddForce({0, NaN, 0}); }, StillFalling},
        BadCase{"HugeImpulseIsClamped",
                [](PhysicsWorld&, Objects& o) { Rb(o.ball)->AddForce({0, 1e20f, 0}, ForceMode::Impulse); }, nullptr},
        BadCase{"HugeExplosionIsClamped",
                [](PhysicsWorld&, Objects& o) { Rb(o.crate)->AddExplosionForce(1e30f, {0, 9, 0}, 5.0f); }, nullptr},
        BadCase{"ExplosionWithNanCentre",
                [](PhysicsWorld&, Objects& o) { Rb(o.crate)->AddExplosionForce(10, {NaN, 0, 0}, 5.0f); }, StillFalling},
        BadCase{"ExplosionWithZeroRadius",
                [](PhysicsWorld&, Objects& o) { Rb(o.crate)->AddExplosionForce(10, {0, 9, 0}, 0.0f); }, StillFalling},
        BadCase{"NanMovePosition", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->MovePosition({0, NaN, 0}); },
                StillFalling},
        BadCase{"ZeroMass", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->SetMass(0.0f); },
                [](PhysicsWorld&, Objects& o) { EXPECT_EQ(Rb(o.crate)->mass(), 1.0f); }},
        BadCase{"NegativeMass", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->SetMass(-3.0f); },
                [](PhysicsWorld&, Objects& o) { EXPECT_EQ(Rb(o.crate)->mass(), 1.0f); }},
        BadCase{"NanMass", [](PhysicsWorld&, Objects& o) { Rb(o.crate)->SetMass(NaN); }, StillFalling},
        BadCase{"LoadedZeroMass",
                [](PhysicsWorld&, Objects& o) {
                    // As a data file would give it: the field written before the body joins.
                    auto rb = std::make_unique<RigidBody>();
                    // CollectFields hands out pointers to the component's own members, so writing
                    // through one skips the check in SetMass. The zero therefore has to be caught
                    // when the body joins the world.
                    FieldList fields;
                    rb->CollectFields(fields);
                    // The cast relies on the mass field being stored as a float.
                    for (Field& f : fields)
                        if (std::string(f.name) == "mass") *static_cast<float*>(f.ptr) = 0.0f;
                    GameObject* go = o.wall->scene()->CreateObject("Loaded");
                    go->transform.SetPosition({-5, 10, 0});
                    go->AddComponent<BoxCollider>();
                    // The body is attached last, with its bad mass already in place, and its
                    // ownership passes to the object.
                    go->AttachComponent(std::move(rb));
                },
                [](PhysicsWorld&, Objects& o) {
                    RigidBody* rb = o.wall->scene()->Find("Loaded")->GetComponent<RigidBody>();
                    EXPECT_EQ(rb->mass(), 1.0f);
                    // A repaired body must also take part in the simulation; a mass of zero is
                    // what Bullet uses for bodies that do not move.
                    EXPECT_LT(rb->velocity().y, -1.0f);
                }},
        BadCase{"NanBoxSize", [](PhysicsWorld&, Objects& o) { o.wall->GetComponent<BoxCollider>()->SetSize({NaN, 1, 1}); },
                WallStillHit},
        BadCase{"InfiniteRadius",
                [](PhysicsWorld&, Objects& o) { o.ball->GetComponent<SphereCollider>()->SetRadius(Inf); }, nullptr},
        BadCase{"ZeroScaleCollider", [](PhysicsWorld&, Objects& o) { o.wall->transform.SetLocalScale({1, 0, 1}); },
                [](PhysicsWorld& w, Objects& o) {
                    // The y scale of 0 flattens the wall to nothing, so it has to drop out of
                    // queries without being lost.
                    EXPECT_FALSE(w.Raycast({{0, 0, 0}, {0, 0, 1}}, 50)) << "no volume, no hit";
                    o.wall->transform.SetLocalScale({1, 1, 1});
                    // Brings the restored scale into the world without running a frame; the
                    // collider must come back by itself.
                    w.SyncTransforms();
                    EXPECT_TRUE(w.Raycast({{0, 0, 0}, {0, 0, 1}}, 50));
                }},
        BadCase{"LayerOutOfRange", [](PhysicsWorld&, Objects& o) { o.crate->layer = 40; }, StillFalling},
        BadCase{"RayWithZeroDirection",
                [](PhysicsWorld& w, Objects&) { EXPECT_FALSE(w.Raycast({{0, 0, 0}, {0, 0, 0}}, 50)); }, nullptr},
        BadCase{"RayWithNegativeLength",
                [](PhysicsWorld& w, Objects&) { EXPECT_TRUE(w.RaycastAll({{0, 0, 0}, {0, 0, 1}}, -1).empty()); },
                nullptr},
        BadCase{"RayFromNanOrigin",
                [](PhysicsWorld& w, Objects&) { EXPECT_TRUE(w.RaycastAll({{NaN, 0, 0}, {0, 0, 1}}, 50).empty()); },
                nullptr},
        BadCase{"SphereCastWithZeroRadius",
                [](PhysicsWorld& w, Objects&) { EXPECT_TRUE(w.SphereCastAll({{0, 0, 0}, {0, 0, 1}}, 0, 50).empty()); },
                nullptr},
        BadCase{"BoxSweepWithZeroDirection",
                [](PhysicsWorld& w, Objects&) {
                    // The sweep has a valid box and the identity rotation, so the zero direction
                    // is the one thing wrong with it.
                    EXPECT_TRUE(w.BoxCastAll({0, 0, 0}, Vec3(0.5f), Vec3(0.0f), Quat(1, 0, 0, 0), 5).empty());
                },
                nullptr},
        BadCase{"OverlapWithNanRadius",
                [](PhysicsWorld& w, Objects&) { EXPECT_TRUE(w.OverlapSphere({0, 0, 10}, NaN).empty()); }, nullptr}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tt::test
