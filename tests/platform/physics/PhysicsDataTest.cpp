// The physics components as data files name them: registered types, editor fields, and
// broken values repaired with one error line each.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"

namespace tt::test {
namespace {

// Tests here go the way of a data file: LoadObjectTree turns JSON into a detached tree,
// Scene::Adopt takes it over and returns the live object, and the checks then read its components
// and query the world.
class PhysicsDataTest : public PhysicsTest {
protected:
    // Resources are dropped before the base class resets the project settings, so neither carries
    // over into the next test.
    void TearDown() override {
        Resources::UnloadAll();
        PhysicsTest::TearDown();
    }
};

// The capture spans both loading and adopting, so an error from parsing or from joining the world
// would show up.
TEST_F(PhysicsDataTest, BlockTemplateLoadsFrozenWithItsFields) {
    log::ScopedLogCapture capture;
    auto block = LoadObjectTree(R"({"name": "Block", "layer": 8, "position": [0, 5, 0], "components": [
        {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0]},
        {"type": "RigidBody", "mass": 4, "drag": 0.01, "angularDrag": 0.1, "isKinematic": true, "useGravity": false}]})",
                                "block.json");
    ASSERT_TRUE(block);
    GameObject* live = scene.Adopt(std::move(block));
    // The message is built just on failure, so front() is not called on an empty list.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    auto* box = live->GetComponent<BoxCollider>();
    auto* rb = live->GetComponent<RigidBody>();
    ASSERT_TRUE(box && rb);
    EXPECT_EQ(box->size(), Vec3(2, 1, 1));
    EXPECT_EQ(rb->mass(), 4.0f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.01f);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    // The collider comes before the body in the JSON, yet it must end up attached to it.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    Step(20);
    // An exact comparison: a kinematic body must not drift at all over the twenty frames.
    EXPECT_EQ(live->transform.position().y, 5.0f);
    // Layer 8 in the JSON is BUILDING, so the masked ray also proves that the layer was loaded.
    // The object is at y = 5, its box centre 0.5 higher and half its height another 0.5, which
    // puts the top at 6.
    auto hit = world().Raycast({{0, 20, 0}, {0, -1, 0}}, 40, {1u << BUILDING});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->point.y, 6.0f) << "the centre lifts the box by half a unit";
}

// Queries include triggers unless told otherwise, so the same ray hits with the default filter and
// misses with QueryTriggers::Ignore.
TEST_F(PhysicsDataTest, TriggerSphereFromData) {
    auto zone = LoadObjectTree(R"({"name": "Zone", "components": [
        {"type": "SphereCollider", "radius": 3, "isTrigger": true}]})",
                               "zone.json");
    GameObject* live = scene.Adopt(std::move(zone));
    EXPECT_TRUE(live->GetComponent<SphereCollider>()->isTrigger());
    EXPECT_TRUE(world().Raycast({{-10, 0, 0}, {1, 0, 0}}, 20));
    EXPECT_FALSE(world().Raycast({{-10, 0, 0}, {1, 0, 0}}, 20, {ALL_LAYERS, QueryTriggers::Ignore}));
}

// A component tree with one bad value, and a piece of text that the single error line must
// contain.
struct BrokenCase {
    const char* name;
    const char* json;
    const char* errorContains;
};

class PhysicsDataRepairTest : public PhysicsDataTest, public ::testing::WithParamInterface<BrokenCase> {};

// The capture opens before loading because the bad value may be reported while parsing, on joining
// the world or during a step; all of these together may give one line.
TEST_P(PhysicsDataRepairTest, OneErrorLineAndAUsableBody) {
    log::ScopedLogCapture capture;
    auto tree = LoadObjectTree(GetParam().json, "broken.json");
    ASSERT_TRUE(tree);
    GameObject* live = scene.Adopt(std::move(tree));
    Step(10);
    // Fatal, since the first error is indexed on the next line.
    ASSERT_EQ(capture.Count(log::Level::Error), 1) << ::testing::PrintToString(capture.errors());
    EXPECT_NE(capture.errors()[0].find(GetParam().errorContains), std::string::npos) << capture.errors()[0];
    EXPECT_TRUE(math::IsFinite(live->transform.position()));
}

// The collider cases have no RigidBody, so they also cover repair of purely static objects.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsDataRepairTest,
    ::testing::Values(
        BrokenCase{"ZeroMass", R"({"name": "A", "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "mass": 0}]})",
                   "mass"},
        BrokenCase{"NegativeDrag",
                   R"({"name": "A", "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "drag": -1}]})", "drag"},
        BrokenCase{"NegativeSize", R"({"name": "A", "components": [{"type": "BoxCollider", "size": [1, -2, 1]}]})",
                   "negative box collider size"},
        BrokenCase{"NegativeRadius", R"({"name": "A", "components": [{"type": "SphereCollider", "radius": -1}]})",
                   "negative sphere collider radius"},
        BrokenCase{"ZeroSize", R"({"name": "A", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]})",
                   "no volume"}),
    [](const ::testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

// Needs no scene or settings, as it asks the registry by the names that data files use.
TEST(PhysicsRegistryTest, DataFilesCanNameEveryPhysicsComponent) {
    for (const char* name : {"BoxCollider", "SphereCollider", "RigidBody"}) EXPECT_TRUE(ComponentRegistry::Has(name)) << name;
}

}  // namespace
}  // namespace tt::test
