#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tests/weapons/WeaponsFixture.h"
#include "upgrades/LevelUpManager.h"

namespace tt::test {
namespace {

/// A row of five resting blocks 4 units apart (0.08 s at 50 units/s) and a pierce shell of
/// power 3 flying through them.
class PierceShellTest : public WeaponsFixture {
public:
    std::vector<BuildingBlock*> row;
    EndCount count;
    Shells* shell = nullptr;
    std::set<std::pair<uint32_t, uint32_t>> explosions;

    void Fly(float collideNotCountTime) {
        Arm();
        Find("Backdrop")->SetActive(false);
        gm->haveCoin = 0;
        gm->levelUpManager->piercePowerDefault = 3;
        row.clear();
        for (int i = 0; i < 5; ++i) row.push_back(Block(Vec3(0, 1, 10.0f + 4.0f * static_cast<float>(i))));
        shell = Launch(Vec3(0, 1, 0), Vec3(0, 0, 50), 6.0f, count, "Prefabs/Shells/Shells", true);
        shell->explosionRadius = 0.8f;  // each blast reaches only the block it is in
        shell->collideNotCountTime = collideNotCountTime;
        shell->rigid->SetUseGravity(false);
        // Explosions remove themselves once played out: note each as it appears.
        for (int i = 0; i < 48; ++i) {
            Frames(1);
            for (Explosion* e : scene->FindObjectsOfType<Explosion>())
                explosions.insert({e->slotIndex(), e->slotGeneration()});
        }
    }
    int Released() const {
        int n = 0;
        for (BuildingBlock* b : row) n += !b->isKinematic();
        return n;
    }
};

TEST_F(PierceShellTest, WithShortPausesTheThirdBlockIsTheLast) {
    Fly(0.02f);
    EXPECT_EQ(count.ends(), 1);
    EXPECT_EQ(explosions.size(), 3u);
    EXPECT_EQ(Released(), 3) << "blocks 4 and 5 are never reached";
    EXPECT_EQ(gm->haveCoin, 10) << "only the first block pays";
}

TEST_F(PierceShellTest, BlocksPassedDuringAPauseExplodeWithoutCounting) {
    Fly(0.1f);
    // Counted: 1, 3, 5; blocks 2 and 4 come 0.08 s after a counted one.
    EXPECT_EQ(count.ends(), 1);
    EXPECT_EQ(explosions.size(), 5u);
    EXPECT_EQ(Released(), 5);
    EXPECT_EQ(gm->haveCoin, 10);
}

}  // namespace
}  // namespace tt::test
