/*
 * Plays three whole stages from start to finish. Stage, building and shell templates are written
 * as JSON text and registered as resources, the game loads a stage chosen by the saved progress,
 * and one fired shell hits it. SetUp has to register the templates before Play starts the game,
 * and Play has to come before Shoot because it loads the scene and sets the city pointer the tests
 * read. Each test then lets time run and checks block counts, coins or the end of the game.
 * Expected numbers follow from the building grids, and aim points from the fixed z of 10 given to
 * buildings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CityFixture.h"
#include "city/Explosion.h"
#include "city/ReferenceShell.h"
#include "weapons/Shells.h"

namespace tt::test {
namespace {

/// A building template of unit blocks, its root at its base, paying one coin a block.
std::string BuildingJson(const std::string& name, Grid g) {
    // Block numbers follow the loops, with z fastest and x slowest, and the target ID lists in
    // SetUp depend on that order. Core {1, 3, 1} gets Block0 to Block2 from bottom to top, while
    // Row {3, 1, 1} gets them along x.
    std::string blocks;
    int n = 0;
    for (int i = 0; i < g.x; ++i)
        for (int j = 0; j < g.y; ++j)
            for (int k = 0; k < g.z; ++k) {
                // Centres the grid on the root in x and z: three columns land at -1, 0 and 1.
                // Height is not centred, so the lowest blocks have their centre at y 0.5 and stand
                // on the root.
                const float x = static_cast<float>(i) + 0.5f - static_cast<float>(g.x) * 0.5f;
                const float z = static_cast<float>(k) + 0.5f - static_cast<float>(g.z) * 0.5f;
                blocks += std::string(blocks.empty() ? "" : ",") + R"({"name": "Block)" +
                          std::to_string(n++) + R"(", "position": [)" + std::to_string(x) + ", " +
                          std::to_string(static_cast<float>(j) + 0.5f) + ", " + std::to_string(z) +
                          R"(], "components": [{"type": "BoxCollider"},
                   {"type": "RigidBody", "isKinematic": true, "useGravity": false, "drag": 0.01},
                   {"type": "BuildingBlock"}]})";
            }
    return R"({"name": ")" + name + R"(", "components": [{"type": "Building", "getCoinNum": 1,
        "buildingHeight": )" +
           std::to_string(g.y) + R"(}], "children": [)" + blocks + "]}";
}

/// A stage template: ground, scenery nodes and placeholders for `buildings` at their x.
std::string StageJson(const std::string& name, const std::string& cityFields,
                      const std::vector<std::pair<std::string, float>>& buildings) {
    std::string placeholders;
    // Each entry brings its own leading comma because it follows the UFO_Space child, so an empty
    // list still gives valid JSON.
    for (const auto& [building, x] : buildings)
        placeholders += R"(, {"name": ")" + building + R"(", "position": [)" + std::to_string(x) +
                        R"(, 0, 10], "components": [{"type": "InstantBuilding"}]})";
    // cityFields is pasted straight after the last City field, so it must be empty or begin with a
    // comma. The ground box is 1 high and centred at y -0.5, which puts its top at y 0, where the
    // buildings stand.
    return R"({"name": ")" + name + R"(", "components": [{"type": "StageData"},
        {"type": "City", "survivableSpace": {"ref": "Survivable"}, "fixedPoint": {"ref": "FixedPoint"},
         "lookdownPoint": {"ref": "LookdownPoint"}, "ufo_Space": {"ref": "UFO_Space"})" +
           cityFields + R"(}],
      "children": [{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
                    "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
                   {"name": "Survivable", "components": [{"type": "SurvivableSpace", "radius": 40}]},
                   {"name": "FixedPoint"}, {"name": "LookdownPoint"}, {"name": "UFO_Space"})" +
           placeholders + "]}";
}

/// The shipped controller loading its stages from templates, playing them with the reference
/// shell.
class CityPlayTest : public CityFixture {
public:
    void SetUp() override {
        Resources::AddFromText("Prefabs/Explosions/Test",
                               R"({"name": "Boom", "components": [{"type": "Explosion"}]})");
        // Radius and mass come from ReferenceShell, as do the values Shoot passes, so the template
        // and the shot agree.
        Resources::AddFromText("Prefabs/Shells/Reference",
                               R"({"name": "Shell", "tag": "Shells", "components": [
            {"type": "Shells", "explosionPrefab": {"template": "Prefabs/Explosions/Test"}},
            {"type": "SphereCollider", "radius": )" +
                                   std::to_string(ReferenceShell::RADIUS) +
                                   R"(},
            {"type": "RigidBody", "useGravity": false, "mass": )" +
                                   std::to_string(ReferenceShell::MASS) + "}]}");
        Resources::AddFromText("Prefabs/Buildings/House", BuildingJson("House", {3, 4, 3}));
        Resources::AddFromText("Prefabs/Buildings/Row", BuildingJson("Row", {3, 1, 1}));
        Resources::AddFromText("Prefabs/Buildings/Core", BuildingJson("Core", {1, 3, 1}));
        const std::string house = StageJson("BreakA", "", {{"House", 0}});
        Resources::AddFromText("Prefabs/Stages/BreakA", house);
        Resources::AddFromText("Prefabs/Stages/BreakB", house);
        // The two lists pair up by index, giving Row/Block0, Row/Block1 and Row/Block2, so the
        // whole building is made of targets.
        Resources::AddFromText(
            "Prefabs/Stages/TargetA",
            StageJson(
                "TargetA",
                R"(, "targetBlockBuildingNameList": ["Row", "Row", "Row"], "targetBlockIDList": [0, 1, 2])",
                {{"Row", 0}}));
        Resources::AddFromText(
            "Prefabs/Stages/BossA",
            StageJson("BossA",
                      R"(, "bossCoreExplosionPower": 400, "targetBlockBuildingNameList": ["Core"],
                                            "targetBlockIDList": [1])",
                      {{"Core", 0}}));
    }

    /// The main game at `progress`: [breakage, target, boss].
    void Play(int progress) {
        // The progress has to be in the store before Load, since it decides which kind of stage
        // the game starts.
        Seed([&](Store& s) { s.SetInt("progressCondition", progress); });
        Load(R"(, "defaultExplosion": {"template": "Prefabs/Explosions/Test"})");
        Frames(2);
        StartGame();
        Frames(2);
        city = gm->city.get();
        ASSERT_NE(city, nullptr);
    }

    /// Fires the reference shell from the cannon's side at `target`.
    void Shoot(const Vec3& target) {
        // Sharing x and y with the target makes the flight run straight along +z. The target must
        // not lie at z -10 itself, or the direction would have no length to normalise.
        const Vec3 from(target.x, target.y, -10);
        Shells* shell = Shells::Create(*Resources::Load("Prefabs/Shells/Reference"));
        ASSERT_NE(shell, nullptr);
        shell->Initialize(1, ReferenceShell::POWER, ReferenceShell::BLAST_RADIUS, from,
                          ReferenceShell::MASS);
        // Fire takes the product of direction, speed and mass, so a heavier shell would need a
        // larger value for the same speed.
        shell->Fire(glm::normalize(target - from) * ReferenceShell::SPEED * ReferenceShell::MASS,
                    10.0f, {}, {});
    }
};

TEST_F(CityPlayTest, ABreakageStageFallsAndPaysExactlyWhatItsBlocksAndTheShellPaid) {
    Play(0);
    ASSERT_EQ(city->allBlockNum, 36);
    // Read before the shot so that the shell's own payment is part of the difference taken below.
    const int coins = gm->haveCoin;
    Shoot(Vec3(0, 1.5f, 8.5f));  // the front face, a third of the way up
    Seconds(4);
    EXPECT_GT(city->breakedBlockNum, 0);
    EXPECT_LT(city->remainingRatio(), 1.0f);
    // The sweep removes loose blocks in batches over several frames. At ten a frame even all 36
    // blocks need four, so six frames are enough.
    city->DeleteBreakingBlock({});
    Frames(6);
    // Every payment here is one coin and makes one coin number.
    const int paid = gm->haveCoin - coins;
    EXPECT_EQ(paid, static_cast<int>(gm->coinEffectsList.size()));
    EXPECT_GT(paid, 1) << "blocks paid as well as the shell";
    for (const Ref<Building>& b : city->buildingList)
        for (const Ref<BuildingBlock>& block : b->blocks())
            if (block && block->gameObject()->activeInHierarchy()) {
                EXPECT_TRUE(block->isKinematic()) << "no loose block survives the sweep";
            }
}

TEST_F(CityPlayTest, ATargetStageClearsWhenItsTargetsAreHit) {
    Play(1);
    ASSERT_EQ(city->allTargetNum(), 3);
    // The Row is one block deep around z 10, so its front is at z 9.5. The shell meets the middle
    // block, and the neighbours on both sides have to go as well for the stage to clear.
    Shoot(Vec3(0, 0.5f, 9.5f));
    ASSERT_TRUE(RunUntil([&] { return city->remainingTargetNum() == 0; }, 240));
    EXPECT_TRUE(gm->isGameEnded);
}

TEST_F(CityPlayTest, ABossStageClearsWhenItsCoreIsHit) {
    Play(2);
    ASSERT_EQ(city->allTargetNum(), 1);
    // Height 1.5 is the centre of Block1, the block that BossA lists as its core.
    Shoot(Vec3(0, 1.5f, 9.5f));
    Seconds(1);
    EXPECT_FALSE(gm->isGameEnded) << "the core charges first";
    ASSERT_TRUE(RunUntil([&] { return city->remainingTargetNum() == 0; }, 120));
    EXPECT_TRUE(gm->isGameEnded);
    // Destroyed blocks leave empty references in the list, hence the null test. Whatever remains
    // must have been released by the core's blast.
    for (const Ref<Building>& b : city->buildingList)
        for (const Ref<BuildingBlock>& block : b->blocks())
            if (block) {
                EXPECT_FALSE(block->isKinematic()) << block->gameObject()->name;
            }
}

}  // namespace
}  // namespace tt::test
