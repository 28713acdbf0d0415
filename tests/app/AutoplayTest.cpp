// The built-in player on the game's own screens (the UI templates as they ship) over a small
// playable city: breakage, target and boss stages of grid buildings, real shells.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/ScreenFixture.h"
#include "app/Autoplay.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"

namespace tt::test {
namespace {

/// A building template of unit blocks, its root at its base, paying one coin a block.
std::string BuildingJson(const std::string& name, int gx, int gy, int gz) {
    // Blocks are numbered with z running fastest, then y, then x, so block (i, j, k) is number i *
    // gy * gz + j * gz + k. In the 5 x 3 x 1 Row that is 3 * i + j. The stages' target lists
    // depend on this order, so swapping the loops would move the targets.
    std::string blocks;
    int n = 0;
    for (int i = 0; i < gx; ++i)
        for (int j = 0; j < gy; ++j)
            for (int k = 0; k < gz; ++k) {
                // Half the size is taken off so that the grid is centred on the root: with gx = 3
                // the centres are -1, 0 and 1, with gx = 2 they are -0.5 and 0.5. Height is not
                // centred, so the lowest block spans 0 to 1 above the root.
                const float x = static_cast<float>(i) + 0.5f - static_cast<float>(gx) * 0.5f;
                const float z = static_cast<float>(k) + 0.5f - static_cast<float>(gz) * 0.5f;
                blocks += std::string(blocks.empty() ? "" : ",") + R"({"name": "Block)" + std::to_string(n++) +
                          R"(", "position": [)" + std::to_string(x) + ", " +
                          std::to_string(static_cast<float>(j) + 0.5f) + ", " + std::to_string(z) +
                          R"(], "components": [{"type": "BoxCollider"},
                   {"type": "RigidBody", "isKinematic": true, "useGravity": false, "drag": 0.01},
                   {"type": "BuildingBlock"}]})";
            }
    return R"({"name": ")" + name + R"(", "components": [{"type": "Building", "getCoinNum": 1, "buildingHeight": )" +
           std::to_string(gy) + R"(}], "children": [)" + blocks + "]}";
}

/// A stage: ground, the camera's anchors in front of the city, placeholders at z = 10.
std::string StageJson(const std::string& name, const std::string& cityFields,
                      const std::vector<std::pair<std::string, float>>& buildings) {
    // Each placeholder brings its own leading comma because it follows UFO_Space in the children
    // array; an empty list therefore still gives valid JSON.
    std::string placeholders;
    for (const auto& [building, x] : buildings)
        placeholders += R"(, {"name": ")" + building + R"(", "position": [)" + std::to_string(x) +
                        R"(, 0, 10], "components": [{"type": "InstantBuilding"}]})";
    // cityFields is spliced in after the City's last field, so it must be empty or start with a
    // comma. The ground box is one unit thick and centred at y = -0.5, which puts its top at y =
    // 0, where the placeholders stand.
    return R"({"name": ")" + name + R"(", "components": [{"type": "StageData"},
        {"type": "City", "survivableSpace": {"ref": "Survivable"}, "fixedPoint": {"ref": "FixedPoint"},
         "lookdownPoint": {"ref": "LookdownPoint"}, "ufo_Space": {"ref": "UFO_Space"})" +
           cityFields + R"(}],
      "children": [{"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
                    "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
                   {"name": "Survivable", "position": [0, 1, 10], "components": [{"type": "SurvivableSpace", "radius": 40}]},
                   {"name": "FixedPoint", "position": [0, 4, -8]}, {"name": "LookdownPoint", "position": [0, 12, 0]},
                   {"name": "UFO_Space"})" +
           placeholders + "]}";
}

// The templates refer to one another by path: the shell names the explosion, and the rapid-fire
// and shotgun templates name the shell. Boot and SEQUENCE repeat some of these paths, so a path
// changed here has to be changed there too.
void AddPlayableTemplates() {
    Resources::AddFromText("Prefabs/Explosions/Explosion", R"({"name": "Explosion", "components": [{"type": "Explosion"}]})");
    const std::string shell = R"({"name": "Shells", "tag": "Shells",
        "components": [{"type": "SphereCollider", "radius": 0.5},
                       {"type": "RigidBody", "mass": 1, "drag": 0, "useGravity": true},
                       {"type": "Shells", "collideNotCountTime": 0.08,
                        "explosionPrefab": {"template": "Prefabs/Explosions/Explosion"}}]})";
    Resources::AddFromText("Prefabs/AutoplayTest/Shells", shell);
    Resources::AddFromText("Prefabs/AutoplayTest/RapidFireShells", R"({"name": "RapidFireShells",
        "components": [{"type": "RapidFireShells", "rapidFireSpan": 0.15,
                        "shellsPrefab": {"template": "Prefabs/AutoplayTest/Shells"}}]})");
    Resources::AddFromText("Prefabs/AutoplayTest/ShotGunShells", R"({"name": "ShotGunShells",
        "components": [{"type": "ShotGunShells", "FireMaxRadius": 8,
                        "shellsPrefab": {"template": "Prefabs/AutoplayTest/Shells"}}]})");
    Resources::AddFromText("Prefabs/Buildings/House", BuildingJson("House", 3, 3, 3));
    Resources::AddFromText("Prefabs/Buildings/Tower", BuildingJson("Tower", 2, 5, 2));
    Resources::AddFromText("Prefabs/Buildings/Row", BuildingJson("Row", 5, 3, 1));
    Resources::AddFromText("Prefabs/Buildings/Core", BuildingJson("Core", 1, 3, 1));
    Resources::AddFromText("Prefabs/Stages/BreakA", StageJson("BreakA", "", {{"House", -2.5f}, {"House", 2.5f}}));
    Resources::AddFromText("Prefabs/Stages/BreakB", StageJson("BreakB", "", {{"Tower", -2}, {"Tower", 2}}));
    // By BuildingJson's count, 1, 4, 7, 10 and 13 are the middle blocks of the Row's five columns.
    // The two lists have equal lengths, one building name for each block number.
    Resources::AddFromText(
        "Prefabs/Stages/TargetA",
        StageJson("TargetA",
                  R"(, "targetBlockBuildingNameList": ["Row", "Row", "Row", "Row", "Row"], "targetBlockIDList": [1, 4, 7, 10, 13])",
                  {{"Row", 0}}));
    Resources::AddFromText("Prefabs/Stages/BossA",
                           StageJson("BossA",
                                     R"(, "bossCoreExplosionPower": 400, "targetBlockBuildingNameList": ["Core"],
                                            "targetBlockIDList": [1])",
                                     {{"Core", 0}}));
}

/// [breakage, target, boss] with quotas a player who aims can reach in three shots.
constexpr const char* SEQUENCE = R"(, "stageTypes": ["BREAKEGE_RATIO_STAGE", "SNIPE_TARGET_STAGE", "BOSS_STAGE"],
     "clearQuota": [95, 2, 1], "clearRewardCoin": [100, 150, 1000], "minTimeLookingCity": 0.5,
     "clearWaitTime": 0.5, "defaultExplosion": {"template": "Prefabs/Explosions/Explosion"})";

// Boots the game's screens over the templates above and lets an Autoplay drive them frame by
// frame. A test calls Boot, builds a player with the same seed and passes it to Play; Run does all
// three on an emptied store.
class AutoplayTest : public ScreenFixture {
public:
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        AddPlayableTemplates();
        // The game's own draws come from the seeded generator, as in the shipped program.
        GameRandom::ClearScript();
    }

    void Boot(uint64_t seed, const std::string& extra = SEQUENCE) {
        // The seed is set before the screens boot, so that draws made while booting are repeatable
        // too.
        Random::Seed(seed);
        Input::Reset();
        BootScreens(extra);
        Cannon& cannon = *gm->cannon;
        // The cannon can be reached only once the screens have booted, so its shells are swapped
        // here, before the first shot.
        cannon.shellsPrefab = Resources::Load("Prefabs/AutoplayTest/Shells");
        cannon.rapidShellsPrefab = Resources::Load("Prefabs/AutoplayTest/RapidFireShells");
        cannon.shotgunShellsPrefab = Resources::Load("Prefabs/AutoplayTest/ShotGunShells");
        // On a stand above the ground, as the shipped cannon is.
        cannon.initPos = Vec3(0, 1, 0);
        cannon.transform().SetPosition(cannon.initPos);
    }

    /// Plays `stages` stages; false when the player did not finish within `maxFrames`.
    bool Play(app::Autoplay& player, int maxFrames = 60 * 60 * 10) {
        // The default limit of 60 * 60 * 10 = 36000 frames is ten minutes of play at 60 frames a
        // second.
        for (int i = 0; i < maxFrames && !player.finished(); ++i) {
            // The player acts before the frame and looks at its outcome afterwards. A false from
            // BeforeFrame ends the loop, and finished() then decides the result.
            if (!player.BeforeFrame(*scene)) break;
            Frames(1);
            player.AfterFrame(*scene);
        }
        return player.finished();
    }

    /// A fresh store and scene, `stages` stages with `seed`; the player's stdout.
    std::string Run(uint64_t seed, int stages) {
        // The scene goes first, then the store is closed, and only then is its file deleted and
        // opened anew. Without the deletion the second run would start with the first run's coins
        // and clear count, and equal seeds could print different lines.
        scene.reset();
        SaveStore::Close();
        std::filesystem::remove(dir.db());
        SaveStore::OpenFile(dir.db());
        Boot(seed);
        // Timings differ from run to run, so they go to a separate stream and are shown only when
        // the exit code is wrong.
        std::ostringstream text;
        std::ostringstream timing;
        app::Autoplay player(stages, seed, text, timing);
        // EXPECT is used because a failing ASSERT returns without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(Play(player));
        EXPECT_EQ(player.ExitCode(), 0) << timing.str();
        return text.str();
    }
};

// Three stages are exactly one pass through SEQUENCE, so the checks after the loop can expect one
// completed cycle.
TEST_F(AutoplayTest, ClearsEachStageTypeAndCompletesTheCycleThroughTheScreens) {
    Boot(11);
    app::Autoplay player(3, 11, out, err);
    player.SetTrace(&err);
    ASSERT_TRUE(Play(player)) << out.str() << err.str();
    ASSERT_EQ(player.ExitCode(), 0) << out.str() << err.str();
    ASSERT_EQ(player.records().size(), 3u) << out.str();
    const char* types[] = {"BREAKEGE_RATIO_STAGE", "SNIPE_TARGET_STAGE", "BOSS_STAGE"};
    for (int i = 0; i < 3; ++i) {
        const app::Autoplay::StageRecord& r = player.records()[static_cast<size_t>(i)];
        EXPECT_EQ(r.position, i);
        EXPECT_EQ(r.stageType, types[i]);
        EXPECT_TRUE(r.cleared) << out.str();
        EXPECT_GE(r.shots, 1);
        EXPECT_GT(r.frames, 0);
        EXPECT_GT(r.coinsAfter, r.coinsBefore - 1000) << "coins are read at the stage's ends";
    }
    EXPECT_EQ(player.records()[0].blocksBroken > 0, true) << "a breakage clear breaks blocks";
    // The controller saw the cycle through: the count, the reward and the unlocked type.
    EXPECT_EQ(gm->clearCount, 1);
    EXPECT_EQ(gm->nowScene(), GameManager::Scene::TITLE);
    // The value is read back from the store with 0 as the default, so a clear count held only in
    // memory would fail here.
    EXPECT_EQ(OnDisk().GetInt("clearCount", 0), 1) << "the title entry saved the cycle";
    EXPECT_NE(std::find(gm->unusedFiretypeList.begin(), gm->unusedFiretypeList.end(), FireType::RAPID_FIRE),
              gm->unusedFiretypeList.end());
    EXPECT_NE(out.str().find("summary: 3 stages, 3 cleared, 0 failed, cycles 1"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("stage 3 BOSS_STAGE frame ms: p50"), std::string::npos) << err.str();
}

// Finishing the cycle's three stages unlocks RAPID_FIRE, so the fourth stage, record 3, is the
// first that can be played with it.
TEST_F(AutoplayTest, ANewlyUnlockedFireTypeIsChosenOnTheSelectionScreen) {
    Boot(5);
    app::Autoplay player(4, 5, out, err);
    ASSERT_TRUE(Play(player)) << out.str() << err.str();
    ASSERT_EQ(player.ExitCode(), 0) << out.str() << err.str();
    ASSERT_EQ(player.records().size(), 4u);
    EXPECT_EQ(player.records()[0].fireType, "STANDARD") << "only one type is owned at first";
    EXPECT_EQ(player.records()[3].fireType, "RAPID_FIRE") << out.str();
    EXPECT_EQ(gm->nowFireType, FireType::RAPID_FIRE);
    EXPECT_EQ(OnDisk().GetInt("ChoisedFireType", -1), static_cast<int>(FireType::RAPID_FIRE));
}

TEST_F(AutoplayTest, TheSameSeedPrintsTheSameLinesAndAnotherSeedChoosesOtherStages) {
    const std::string first = Run(3, 4);
    const std::string again = Run(3, 4);
    EXPECT_EQ(first, again);
    ASSERT_NE(first.find("summary"), std::string::npos) << first;
    // Breakage stages have two templates; some seed among a few picks another one somewhere.
    bool differs = false;
    // One differing seed is enough, and the loop stops there because each Run plays four whole
    // stages.
    for (uint64_t seed : {4u, 9u, 21u, 40u})
        if (Run(seed, 4) != first) {
            differs = true;
            break;
        }
    EXPECT_TRUE(differs);
    EXPECT_EQ(first.find(" ms"), std::string::npos) << "no timing on the stage lines";
}

TEST_F(AutoplayTest, AStuckGameEndsTheRunWithAnErrorInsteadOfHanging) {
    Boot(2);
    // A cannon that refuses every aim: taps keep coming and nothing on screen changes.
    gm->cannon->cantTouchDistance = 1000.0f;
    app::Autoplay player(1, 2, out, err);
    // The limit gives the watchdog a minute beyond its own stall time, converted to frames at 60 a
    // second, so running out of frames means that the watchdog did not act.
    const int limit = static_cast<int>((app::Autoplay::STALL_SECONDS + 60.0f) * 60.0f);
    ASSERT_TRUE(Play(player, limit)) << "the watchdog ends the run";
    // finished() is also true for a run that was given up; the exit code tells it from a success.
    EXPECT_EQ(player.ExitCode(), 1);
    EXPECT_NE(err.str().find("giving up: nothing changed"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("autoplay failed after 0 stages"), std::string::npos) << out.str();
}

TEST(AutoplayStats, PercentilesAreNearestRankOverTheStagesFrames) {
    std::vector<double> ms;
    // The samples go in from 100 down to 1, so Stats has to order them itself. Nearest rank takes
    // sample ceil(p * n): the 50th and 95th of 100 here, and the first of one below.
    for (int i = 100; i >= 1; --i) ms.push_back(i);
    const app::Autoplay::FrameStats s = app::Autoplay::Stats(ms);
    EXPECT_DOUBLE_EQ(s.p50, 50);
    EXPECT_DOUBLE_EQ(s.p95, 95);
    EXPECT_DOUBLE_EQ(s.max, 100);
    const app::Autoplay::FrameStats one = app::Autoplay::Stats({7.5});
    EXPECT_DOUBLE_EQ(one.p50, 7.5);
    EXPECT_DOUBLE_EQ(one.p95, 7.5);
    // No samples give zero rather than a read from an empty list.
    EXPECT_DOUBLE_EQ(app::Autoplay::Stats({}).max, 0);
}

}  // namespace
}  // namespace tt::test
