// A released building must stand: frozen blocks made dynamic at rest neither creep, wobble
// nor fall over by themselves.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tt::test {
namespace {

class SettleTest : public PhysicsTest {
protected:
    /// Blocks of a width x depth x height stack, frozen, with their start positions.
    std::vector<GameObject*> Stack(int width, int depth, int height, const Vec3& block) {
        std::vector<GameObject*> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int z = 0; z < depth; ++z)
                    out.push_back(Box("Block", {float(x) * block.x, (float(y) + 0.5f) * block.y, float(z) * block.z},
                                      block, Kind::Kinematic, BUILDING));
        return out;
    }
    void ReleaseGently(const std::vector<GameObject*>& blocks) {
        for (GameObject* b : blocks) {
            Body(b)->SetDrag(0.01f);
            Body(b)->SetKinematic(false);
        }
    }
    /// Largest distance and tilt (degrees) any block has moved from where it stood.
    std::pair<float, float> Drift(const std::vector<GameObject*>& blocks, const std::vector<Vec3>& start) {
        float move = 0, tilt = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            move = std::max(move, math::Distance(blocks[i]->transform.position(), start[i]));
            tilt = std::max(tilt, math::Angle(blocks[i]->transform.up(), math::UP));
        }
        return {move, tilt};
    }
};

TEST_F(SettleTest, TenHighTowerReleasedGentlyStandsForTenSeconds) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, Kind::Static, GROUND);
    auto blocks = Stack(1, 1, 10, Vec3(1.0f));
    std::vector<Vec3> start;
    for (GameObject* b : blocks) start.push_back(b->transform.position());
    ReleaseGently(blocks);
    float worstMove = 0;
    std::vector<Vec3> halfway;
    for (int s = 0; s < 500; ++s) {
        Step();
        worstMove = std::max(worstMove, Drift(blocks, start).first);
        if (s == 249)
            for (GameObject* b : blocks) halfway.push_back(b->transform.position());
    }
    auto [move, tilt] = Drift(blocks, start);
    EXPECT_LT(worstMove, 0.03f) << "wobbled on the way";
    EXPECT_LT(move, 0.03f);
    EXPECT_LT(tilt, 0.5f);
    EXPECT_LT(Drift(blocks, halfway).first, 1e-4f) << "crept between 5 s and 10 s";
    EXPECT_EQ(world().awakeBodyCount(), 0u) << "a standing tower falls asleep";
}

TEST_F(SettleTest, FlatBlocksOfABuildingStackStandToo) {
    // Thin slab-like blocks, as buildings are sliced, are the hardest stack to keep still.
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, Kind::Static, GROUND);
    auto blocks = Stack(3, 3, 10, {1.5f, 0.5f, 1.5f});
    std::vector<Vec3> start;
    for (GameObject* b : blocks) start.push_back(b->transform.position());
    ReleaseGently(blocks);
    Step(500);
    auto [move, tilt] = Drift(blocks, start);
    EXPECT_LT(move, 0.05f);
    EXPECT_LT(tilt, 1.0f);
}

}  // namespace
}  // namespace tt::test
