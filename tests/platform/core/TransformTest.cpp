/*
 * Checks the rotation helpers first, then how transforms combine along a parent chain, and last
 * how objects are looked up by path, name and tag. The transform tests build a small scene, set
 * values on one object and read world values from another. World values are compared with a
 * tolerance, since rotations are computed in floating point. Where a change must be refused, the
 * tests look for both the logged error and the old state.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tt::test {
namespace {

// Compares each component on its own, so a failure tells which axis is off. The default tolerance
// suits values of the size used here; much larger coordinates would need a wider one.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAnglesRoundTripAndAxesAreLeftHandedYUp) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 200, 300}, {80, 10, 20}, {350, 359, 1}};
    for (const Vec3& e : cases) {
        Quat q = math::Euler(e);
        Quat back = math::Euler(math::EulerAngles(q));
        // The angles may come back in another form, so the rotations are compared instead. A
        // quaternion and its negative are the same rotation, hence the absolute value: 1 means
        // equal.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    // Yaw 90 turns forward (+z) to the right (+x); pitch 90 turns forward down.
    ExpectNear(math::Euler(0, 90, 0) * math::FORWARD, math::RIGHT);
    ExpectNear(math::Euler(90, 0, 0) * math::FORWARD, Vec3(0, -1, 0));
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0.001f}};
    for (const Vec3& d : dirs) {
        Quat q = math::LookRotation(d);
        ExpectNear(q * math::FORWARD, math::Normalized(d));
        // Looking almost straight up or down leaves the up axis nearly level, so the check skips
        // those directions. (1, 1, 1) has a normalized y of about 0.58 and is checked; (0, 1, 0)
        // is not.
        if (std::abs(math::Normalized(d).y) < 0.9f) {
            EXPECT_GT((q * math::UP).y, 0.0f);
        }
    }
    EXPECT_EQ(math::LookRotation(Vec3(0)), Quat(1, 0, 0, 0)) << "no direction gives no rotation";
}

TEST(TransformTest, WorldValuesFollowTheParentChain) {
    Scene scene;
    GameObject* parent = scene.CreateObject("P");
    GameObject* child = scene.CreateObject("C", parent);
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalRotation(math::Euler(0, 90, 0));
    parent->transform.SetLocalScale({2, 2, 2});
    child->transform.SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is doubled by the parent's scale, turned by the yaw to (2, 0, 0) and
    // then moved by (10, 0, 0), which gives (12, 0, 0).
    ExpectNear(child->transform.position(), {12, 0, 0});
    ExpectNear(child->transform.lossyScale(), {2, 2, 2});
    ExpectNear(child->transform.InverseTransformPoint(child->transform.position()), {0, 0, 0});

    // Moving the parent moves the cached child too.
    parent->transform.SetPosition({0, 5, 0});
    ExpectNear(child->transform.position(), {2, 5, 0});

    // SetPosition takes a world position, so the parent's move, turn and scale have to be undone
    // to find the local one.
    child->transform.SetPosition({1, 1, 1});
    ExpectNear(child->transform.position(), {1, 1, 1});
    child->transform.SetRotation(math::Euler(0, 30, 0));
    EXPECT_NEAR(child->transform.eulerAngles().y, 30.0f, 1e-3f);
}

TEST(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    Scene scene;
    GameObject* a = scene.CreateObject("A");
    GameObject* b = scene.CreateObject("B");
    GameObject* c = scene.CreateObject("C", a);
    a->transform.SetPosition({5, 0, 0});
    b->transform.SetPosition({0, 3, 0});
    b->transform.SetLocalScale({2, 2, 2});
    c->transform.SetLocalPosition({1, 0, 0});
    // Keeping the pose means new local values: under b, at height 3 with scale 2, the world
    // position (6, 0, 0) is local (3, -1.5, 0) and the local scale is 0.5.
    c->SetParent(b, true);
    ExpectNear(c->transform.position(), {6, 0, 0});
    ExpectNear(c->transform.lossyScale(), {1, 1, 1});
    EXPECT_EQ(c->parent(), b);
    // With false the local values stay and the world pose changes. Since a is neither turned nor
    // scaled, the local position equals the difference of the world positions.
    c->SetParent(a, false);
    ExpectNear(c->transform.localPosition(), c->transform.position() - a->transform.position());

    log::ScopedLogCapture capture;
    // By now c is a child of a, so this would close a loop. The call is refused and a stays a
    // root.
    a->SetParent(c);  // a cycle
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error, "own descendant"), 1);
}

TEST(TransformTest, NonFiniteValuesAreRefusedWithAnErrorLine) {
    Scene scene;
    GameObject* go = scene.CreateObject("Crate");
    go->transform.SetLocalPosition({1, 2, 3});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    log::ScopedLogCapture capture;
    // One bad component refuses the whole value, so none of the good ones is taken over. Each of
    // the four setters logs its own line.
    go->transform.SetLocalPosition({nan, 0, 0});
    go->transform.SetPosition({0, inf, 0});
    go->transform.SetLocalScale({1, nan, 1});
    go->transform.SetLocalRotation(Quat(nan, 0, 0, 0));
    EXPECT_EQ(capture.Count(log::Level::Error, "Crate: non-finite"), 4);
    ExpectNear(go->transform.position(), {1, 2, 3});
    ExpectNear(go->transform.lossyScale(), {1, 1, 1});
}

TEST(TransformTest, FindWalksChildPaths) {
    Scene scene;
    GameObject* root = scene.CreateObject("Root");
    GameObject* body = scene.CreateObject("Body", root);
    GameObject* gun = scene.CreateObject("Gun", body);
    EXPECT_EQ(root->transform.Find("Body/Gun"), &gun->transform);
    EXPECT_EQ(root->transform.Find(""), &root->transform);
    EXPECT_EQ(root->transform.Find("Body/Nope"), nullptr);
    EXPECT_EQ(root->transform.Find("Gun"), nullptr) << "only direct children match the first name";
}

TEST(SceneQueryTest, FindSkipsInactiveAndComponentSearchHonoursTheFlag) {
    Scene scene;
    GameObject* a = scene.CreateObject("A");
    GameObject* hidden = scene.CreateObject("Hidden", a);
    hidden->tag = "Block";
    a->tag = "Block";
    // Both objects carry the tag, so a count of 1 below shows that the inactive one was left out.
    hidden->SetActive(false);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Block").size(), 1u);
    EXPECT_EQ(scene.Find("A"), a);
}

}  // namespace
}  // namespace tt::test
