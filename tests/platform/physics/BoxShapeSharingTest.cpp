// Boxes of one world size share one Bullet shape, and a box that changes size gets its own
// without touching the others.
#include "tests/platform/physics/PhysicsFixture.h"

namespace tt::test {
namespace {

class BoxShapeSharingTest : public PhysicsTest {};

TEST_F(BoxShapeSharingTest, OneShapePerSizeWhateverTheMotion) {
    for (int i = 0; i < 50; ++i) Box("Frozen" + std::to_string(i), Vec3(float(i) * 2.0f, 0.5f, 0.0f), Vec3(1.0f), Kind::Kinematic);
    for (int i = 0; i < 50; ++i) Box("Loose" + std::to_string(i), Vec3(float(i) * 2.0f, 0.5f, 5.0f), Vec3(1.0f), Kind::Dynamic);
    scene.RunFrames(1);
    EXPECT_EQ(world().boxShapeCount(), 1u);
    // A scaled object with a unit box is the same world size as a box of size 2.
    Box("Big", Vec3(0.0f, 1.0f, 10.0f), Vec3(2.0f));
    GameObject* scaled = Box("Scaled", Vec3(5.0f, 1.0f, 10.0f));
    scaled->transform.SetLocalScale(Vec3(2.0f));
    scene.RunFrames(1);
    EXPECT_EQ(world().boxShapeCount(), 2u);
}

TEST_F(BoxShapeSharingTest, ResizingOneBoxLeavesItsTwinsAlone) {
    GameObject* a = Box("A", Vec3(0.0f, 0.5f, 0.0f));
    GameObject* b = Box("B", Vec3(5.0f, 0.5f, 0.0f));
    scene.RunFrames(1);
    a->GetComponent<BoxCollider>()->SetSize(Vec3(3.0f, 1.0f, 1.0f));
    scene.RunFrames(1);
    EXPECT_EQ(world().boxShapeCount(), 2u);
    // B still blocks a ray at its own one-unit faces.
    auto hit = world().Raycast(Ray{Vec3(5.0f, 0.5f, -5.0f), Vec3(0, 0, 1)}, 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit->gameObject(), b);
    // A's wider box is hit 1.5 to the side of its centre.
    auto side = world().Raycast(Ray{Vec3(-1.4f, 0.5f, -5.0f), Vec3(0, 0, 1)}, 10.0f);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->gameObject(), a);
    scene.Destroy(a);
    scene.RunFrames(1);
    EXPECT_EQ(world().boxShapeCount(), 1u);
}

}  // namespace
}  // namespace tt::test
