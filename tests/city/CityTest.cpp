/*
 * Tests how a city picks targets, counts broken blocks, raises its buildings, sweeps up loose
 * blocks, runs a boss core's charge and turns itself into a compact stage. The tests load a city,
 * add buildings and then start it, in that order, because targets and block counts are taken from
 * the buildings present at the start. Afterwards they release or move single blocks by hand
 * instead of firing shells, run a set number of frames and read the state of the city and the
 * game. Scripted random draws make the choice of targets predictable where the order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CityFixture.h"
#include "city/Explosion.h"
#include "city/InstantBuilding.h"
#include "city/TargetBlock.h"
#include "game/StageData.h"
#include "platform/render/MeshRenderer.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using ST = City::StageType;

// Builds the two parallel candidate lists as City fields, with a leading comma so they can follow
// other fields. Candidates({"A", "B"}, {2, 1}) offers Block2 of A and Block1 of B. Lengths are not
// checked here.
std::string Candidates(const std::vector<std::string>& names, const std::vector<int>& ids) {
    std::string n, i;
    for (const std::string& s : names) n += (n.empty() ? "\"" : ", \"") + s + "\"";
    for (int id : ids) i += (i.empty() ? "" : ", ") + std::to_string(id);
    return R"(, "targetBlockBuildingNameList": [)" + n + R"(], "targetBlockIDList": [)" + i + "]";
}

// Compares by distance, so one tolerance covers the three axes together, and the label tells which
// check failed.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, 1e-4f) << what;
}

// Gives the targets as "building/block" names. A set hides the order in which they were drawn, and
// also any repeat, which is why tests check allTargetNum as well. Targets already destroyed are
// left out.
std::set<std::string> TargetNames(const City& c) {
    std::set<std::string> out;
    for (const Ref<BuildingBlock>& b : c.targetBlocks)
        if (b) out.insert(b->gameObject()->parent()->name + "/" + b->gameObject()->name);
    return out;
}

/// Makes a frozen block loose with its body switched off, so the test places it.
void Loosen(BuildingBlock& b) {
    b.KinematicOff(true);
    b.rigid->SetEnabled(false);
}

/// Slides a loose block far enough to break on its next active frame.
void SlideAway(BuildingBlock& b) {
    // The distance grows with the block, at eleven times its bigesDirSize along world x. Nothing
    // breaks inside this call, so the caller has to run frames before checking the result.
    b.transform().SetPosition(b.transform().position() + Vec3(b.bigesDirSize * 11, 0, 0));
}

// ---- Target choice ------------------------------------------------------------------------

class CityTargetTest : public CityFixture {
public:
    // Three separate towers of three blocks each, so valid IDs are 0 to 2 and a candidate can name
    // any block of A, B or C. The buildings must exist before StartCity, which resolves the names.
    void Stage(ST type, int quota, const std::string& candidates) {
        LoadCity(type, quota, candidates);
        AddBuilding("A", Vec3(-10, 0, 0), {1, 3, 1});
        AddBuilding("B", Vec3(0, 0, 0), {1, 3, 1});
        AddBuilding("C", Vec3(10, 0, 0), {1, 3, 1});
        StartCity();
    }
};

TEST_F(CityTargetTest, AQuotaAboveTheCandidatesTakesThemAll) {
    Stage(ST::SNIPE_TARGET_STAGE, 5, Candidates({"A", "B", "C"}, {2, 1, 0}));
    EXPECT_EQ(TargetNames(*city), (std::set<std::string>{"A/Block2", "B/Block1", "C/Block0"}));
    EXPECT_EQ(city->allTargetNum(), 3);
    EXPECT_EQ(city->remainingTargetNum(), 3);
    EXPECT_TRUE(city->targetBlockBuildingNameList.empty()) << "consumed";
    for (const Ref<BuildingBlock>& b : city->targetBlocks) {
        EXPECT_TRUE(b->isTarget);
        EXPECT_FALSE(b->isBossCore);
        EXPECT_NE(b->GetComponent<TargetBlock>(), nullptr);
    }
    // allBlockNum belongs to the breakage ratio, so it stays at 0 here although nine blocks stand.
    EXPECT_EQ(city->allBlockNum, 0) << "target stages count no blocks";
}

TEST_F(CityTargetTest, AQuotaOfZeroTakesNone) {
    Stage(ST::SNIPE_TARGET_STAGE, 0, Candidates({"A", "B"}, {0, 0}));
    EXPECT_TRUE(city->targetBlocks.empty());
    EXPECT_EQ(city->allTargetNum(), 0);
    EXPECT_EQ(city->remainingTargetNum(), 0);
}

TEST_F(CityTargetTest, BadAndRepeatedPairsAreDroppedWithoutCountingTheDraw) {
    random.ranges = {1, 1, 1,
                     0};  // "Nowhere", then "B" Block9, then the repeat of A/Block0, then A/Block0
    ScopedLogCapture capture;
    // Each drawn pair leaves the list, so the scripted indices walk through it. Index 1 is
    // Nowhere, then B/Block9, then the second A/Block0, which is accepted. Index 0 is then the
    // first A/Block0, void because that block is already a target. C/Block2 is left and fills the
    // quota of 2.
    Stage(ST::SNIPE_TARGET_STAGE, 2, Candidates({"A", "Nowhere", "B", "A", "C"}, {0, 1, 9, 0, 2}));
    EXPECT_EQ(TargetNames(*city), (std::set<std::string>{"A/Block0", "C/Block2"}));
    EXPECT_EQ(city->allTargetNum(), 2) << "the quota is met although three draws were void";
    // One line for the unknown building and one for B/Block9, since B ends at Block2.
    EXPECT_EQ(capture.Count(Level::Error, "names no block"), 2);
    EXPECT_EQ(capture.Count(Level::Error, "listed twice"), 1);
}

TEST_F(CityTargetTest, UnequalCandidateListsUseTheShorterOne) {
    ScopedLogCapture capture;
    // Three names against two IDs leave the pairs A/Block0 and B/Block0. C has no ID and is not a
    // candidate, even though the quota of 5 has room for it.
    Stage(ST::SNIPE_TARGET_STAGE, 5,
          R"(, "targetBlockBuildingNameList": ["A", "B", "C"], "targetBlockIDList": [0, 0])");
    EXPECT_EQ(TargetNames(*city), (std::set<std::string>{"A/Block0", "B/Block0"}));
    EXPECT_EQ(capture.Count(Level::Error, "targetBlockIDList 2"), 1);
}

TEST_F(CityTargetTest, ATargetsBreakCountsOnceAndPaysNothing) {
    Stage(ST::SNIPE_TARGET_STAGE, 2, Candidates({"A", "B"}, {2, 2}));
    int broken = 0;
    // The handler already installed is wrapped, not replaced, so the game still reacts to the
    // break while the test counts the calls.
    std::function<void()> controller = city->breakTarget;
    city->breakTarget = [&] {
        ++broken;
        if (controller) controller();
    };
    const int coins = gm->haveCoin;
    // A copied reference becomes empty when the block is destroyed, so it can be tested after the
    // break.
    Ref<BuildingBlock> target = city->targetBlocks[0];
    Loosen(*target);
    SlideAway(*target);
    Frames(4);
    EXPECT_FALSE(target) << "it vanishes at once";
    // A further 150 frames, or 2.5 seconds, give a second report of the same break time to show
    // up.
    Frames(150);
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(city->remainingTargetNum(), 1);
    EXPECT_EQ(gm->haveCoin, coins);
    EXPECT_FALSE(gm->isGameEnded);
}

TEST_F(CityTargetTest, TheTargetListSkipsADestroyedTarget) {
    Stage(ST::SNIPE_TARGET_STAGE, 3, Candidates({"A", "B", "C"}, {0, 0, 0}));
    scene->Destroy(city->targetBlocks[1]->gameObject());
    Frames(1);
    // The destroyed target keeps its slot in targetBlocks as an empty reference, so indices there
    // do not shift. targetTransList closes the gap, and its second entry is therefore slot 2.
    const auto list = city->targetTransList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0] == city->targetBlocks[0]->gameObject());
    EXPECT_TRUE(list[1] == city->targetBlocks[2]->gameObject());
}

TEST_F(CityTargetTest, TheLastTargetClearsTheStage) {
    Stage(ST::SNIPE_TARGET_STAGE, 2, Candidates({"A", "B"}, {0, 0}));
    // Loops over a copy, so changes to the city's own list during the loop could not disturb it.
    for (const Ref<BuildingBlock>& target : std::vector<Ref<BuildingBlock>>(city->targetBlocks)) {
        Loosen(*target);
        SlideAway(*target);
    }
    Frames(4);
    EXPECT_EQ(city->remainingTargetNum(), 0);
    EXPECT_TRUE(gm->isGameEnded);
}

TEST_F(CityFixture, ABreakageStageCountsItsBlocksAndItsBrokenOnes) {
    LoadCity(ST::BREAKEGE_RATIO_STAGE, 10, Candidates({"A"}, {0}));
    Building* a = AddBuilding("A", Vec3(-10, 0, 0), {1, 4, 1});
    AddBuilding("B", Vec3(10, 0, 0), {2, 3, 1});
    StartCity();
    // 1 × 4 × 1 blocks in A and 2 × 3 × 1 in B make 10.
    EXPECT_EQ(city->allBlockNum, 10);
    EXPECT_EQ(city->remainingRatio(), 1.0f);
    EXPECT_TRUE(city->targetBlocks.empty()) << "no targets on a breakage stage";
    for (int i : {1, 2, 3}) {
        Loosen(BlockOf(*a, i));
        EXPECT_TRUE(BlockOf(*a, i).DeleteAndGetCoin());
    }
    EXPECT_EQ(city->breakedBlockNum, 3);
    // Three of ten blocks are broken, so (10 - 3) / 10 remains.
    EXPECT_FLOAT_EQ(city->remainingRatio(), 0.7f);
}

TEST_F(CityFixture, ABreakageStageWithoutBlocksHasARatioOfZero) {
    LoadCity();
    StartCity();
    EXPECT_EQ(city->allBlockNum, 0);
    // With no blocks the ratio would divide by zero. An exact comparison with 0 also fails on NaN,
    // so it proves that the empty case is handled on its own.
    EXPECT_EQ(city->remainingRatio(), 0.0f);
    EXPECT_EQ(city->movingRatio(), 0.0f);
}

TEST_F(CityFixture, InitMainGameLogsWhatItFindsAndWhatIsMissing) {
    LoadCity();
    city->lookdownPoint.reset();
    AddBuilding("A", Vec3(0), {});
    // A child without a Building component counts as a child of the parent but does not enter
    // buildingList, which gives the 2 and the 1 in the log lines below.
    scene->CreateObject("NotABuilding", city->buildingsParent.get());
    Frames(1);
    // Opened after the setup frame, so the counts cover InitMainGame alone.
    ScopedLogCapture capture;
    city->InitMainGame(0);
    EXPECT_EQ(capture.Count(Level::Info, "InitMainGame"), 1);
    EXPECT_EQ(capture.Count(Level::Info, "buildingsParent.childCount：2"), 1);
    EXPECT_EQ(capture.Count(Level::Info, "buildingList.count：1"), 1);
    EXPECT_EQ(capture.Count(Level::Error, "City.lookdownPoint is not set"), 1);
    // The total shows that the missing look-down point is the single complaint.
    EXPECT_EQ(capture.Count(Level::Error), 1);
}

TEST_F(CityFixture, SupportsFollowTheBuildingsWorldRotationUnderATurnedParent) {
    // Long blocks two columns wide: a sweep turned by the building's local rotation (none)
    // instead of its world one would reach across into the other column.
    LoadCity();
    city->gameObject()->transform.SetRotation(math::Euler(0, 90, 0));
    // Under the turned parent the columns stand one unit apart along world z and the blocks are 3
    // long along world x. An unturned 3-long box would reach 1.5 along z from its centre, past the
    // 0.5 where the next column begins.
    Building* b = AddBuilding("B", Vec3(0), {2, 2, 1}, Vec3(1, 1, 3));
    StartCity();
    // Numbering runs up a column before moving to the next, so blocks 1 and 3 rest on blocks 0 and
    // 2.
    for (int upper : {1, 3}) {
        const BuildingBlock& block = BlockOf(*b, upper);
        ASSERT_EQ(block.underBlocks.size(), 1u) << block.gameObject()->name;
        EXPECT_TRUE(block.underBlocks[0] == &BlockOf(*b, upper - 1));
    }
}

TEST_F(CityFixture, WithoutAnUpgradeManagerBlocksPayTheirBaseWithOneLine) {
    LoadCity();
    Building* b =
        AddBuilding("B", Vec3(0, 20, 0), {3, 1, 1}, Vec3(1), [](Building& t) { t.getCoinNum = 4; });
    StartCity();
    // Removed after the start, so the payments below are the first to miss it. Two blocks at a
    // base of 4 pay 8, and the error is logged once instead of once per payment.
    gm->levelUpManager.reset();
    const int coins = gm->haveCoin;
    ScopedLogCapture capture;
    for (int i : {0, 1}) {
        BlockOf(*b, i).KinematicOff(true);
        BlockOf(*b, i).DeleteAndGetCoin();
    }
    EXPECT_EQ(gm->haveCoin - coins, 8);
    EXPECT_EQ(capture.Count(Level::Error, "levelUpManager"), 1);
}

// ---- Rise-up ------------------------------------------------------------------------------

TEST_F(CityFixture, ABreakageStageRisesOutOfTheGroundAndShakesTheCamera) {
    LoadCity();
    Building* tall = AddBuilding("Tall", Vec3(5, 0, 3), {1, 4, 1});
    tall->transform().SetLocalScale(Vec3(1, 2, 1));
    Frames(1);
    city->InitMainGame(1.0f);
    // The start depth is the scaled height plus half a unit: four blocks at a y scale of 2 are 8
    // high, so the base starts at -8.5 and the top is just under the ground. Only y is changed.
    EXPECT_FLOAT_EQ(tall->transform().position().y, -0.5f - 4.0f * 2.0f);
    EXPECT_FLOAT_EQ(tall->transform().position().x, 5.0f);
    // Thirty frames are half a second, so the tower is still on its way. The 0.6 seconds after
    // that take it past the one second given to InitMainGame, and the shake comes with the
    // arrival, not before.
    Frames(30);
    EXPECT_GT(tall->transform().position().y, -8.5f);
    EXPECT_LT(tall->transform().position().y, 0.0f);
    EXPECT_EQ(gm->mainCamera->lastShakePower(), 0.0f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(tall->transform().position().y, 0.0f);
    EXPECT_EQ(gm->mainCamera->lastShakePower(), 2.0f);
    EXPECT_TRUE(BlockOf(*tall, 0).isKinematic()) << "the blocks ride up frozen";
}

TEST_F(CityFixture, NoRiseUpFromTheTitleOrOnATargetStage) {
    // Each case takes away one condition: the breakage stage gets a rise time of 0, and the target
    // stage gets a time of 1 but is of the wrong type.
    for (ST type : {ST::BREAKEGE_RATIO_STAGE, ST::SNIPE_TARGET_STAGE}) {
        LoadCity(type, 1);
        Building* b = AddBuilding("B", Vec3(0, 0, 0), {1, 2, 1});
        Frames(1);
        city->clearType = type;
        city->InitMainGame(type == ST::BREAKEGE_RATIO_STAGE ? 0.0f : 1.0f);
        Seconds(1.5f);
        EXPECT_EQ(b->transform().position().y, 0.0f);
        EXPECT_EQ(gm->mainCamera->lastShakePower(), 0.0f);
        // Drops the world so that the second case starts with a fresh city and camera.
        scene.reset();
    }
}

// ---- The end-of-stage sweep ---------------------------------------------------------------

class CitySweepTest : public CityFixture {
public:
    Building* building = nullptr;
    int ended = 0;

    // A single layer of 5 × 6 = 30 blocks paying 2 each, of which the first `loose` are released.
    // Having one layer means no block rests on another, so releasing some does not take support
    // from the rest.
    void Stage(int loose) {
        LoadCity(ST::BREAKEGE_RATIO_STAGE, 0);
        building = AddBuilding("B", Vec3(0, 40, 0), {5, 1, 6}, Vec3(1),
                               [](Building& t) { t.getCoinNum = 2; });
        StartCity();
        for (int i = 0; i < loose; ++i) BlockOf(*building, i).KinematicOff(true);
    }
    // Counts blocks switched off by their own flag. A destroyed block has an empty reference and
    // is not counted, which matters where a test mixes destroyed and hidden blocks.
    int Removed() const {
        int n = 0;
        for (const Ref<BuildingBlock>& b : building->blocks())
            n += b && !b->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(CitySweepTest, LooseBlocksAreFrozenAtOnceThenRemovedTenAFrame) {
    Stage(25);
    city->DeleteBreakingBlock([this] { ++ended; });
    // Freezing is immediate and covers the whole batch before the first removal, so blocks waiting
    // for their turn do not keep falling.
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(BlockOf(*building, i).isKinematic()) << i;
    EXPECT_EQ(Removed(), 0);
    const std::vector<int> expected{10, 20, 25};
    // 25 loose blocks go as 10, 10 and 5. The callback comes in the same frame as the last batch,
    // and the extra frames below show that it is not called again.
    for (int removed : expected) {
        Frames(1);
        EXPECT_EQ(Removed(), removed);
        EXPECT_EQ(ended, removed == 25 ? 1 : 0);
    }
    Frames(3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Removed(), 25) << "frozen blocks stay";
}

TEST_F(CitySweepTest, EveryRemovalPaysAndCountsFrozenGoneAndHiddenBlocksAreSkipped) {
    Stage(8);
    BuildingBlock& broken = BlockOf(*building, 0);  // already counted
    // The body is switched off so that the slide alone moves block 0. On a breakage stage a broken
    // block stays in the scene, so the sweep still finds it.
    broken.rigid->SetEnabled(false);
    SlideAway(broken);
    Frames(2);
    ASSERT_EQ(city->breakedBlockNum, 1);
    scene->Destroy(BlockOf(*building, 1).gameObject());
    BlockOf(*building, 2).gameObject()->SetActive(false);
    const int coins = gm->haveCoin;
    const int counted = city->breakedBlockNum;
    city->DeleteBreakingBlock([this] { ++ended; });
    Frames(3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Removed(), 7) << "blocks 0 and 3-7 by the sweep, and block 2 hidden before";
    // Six blocks are swept, 0 and 3 to 7, at 2 coins each. Block 0 is paid for here but adds
    // nothing to the broken count, so that rises by 5. Block 1 is destroyed and so missing from
    // Removed().
    EXPECT_EQ(gm->haveCoin - coins, 6 * 2);
    EXPECT_EQ(city->breakedBlockNum - counted, 5) << "the broken one was counted before";
    EXPECT_TRUE(BlockOf(*building, 8).gameObject()->activeSelf());
}

TEST_F(CitySweepTest, ASweepWhoseCityGoesNeverEnds) {
    Stage(25);
    city->DeleteBreakingBlock([this] { ++ended; });
    // One frame removes ten of the 25 blocks, so the city goes in the middle of the sweep and its
    // callback is dropped with it.
    Frames(1);
    scene->Destroy(city->gameObject());
    gm->city.reset();
    Frames(5);
    EXPECT_EQ(ended, 0);
}

// ---- The boss core ------------------------------------------------------------------------

class CityBossTest : public CityFixture {
public:
    Building* tower = nullptr;
    Building* other = nullptr;
    int broken = 0;

    // Tower's core is Block2, with two blocks below and two above it. Other's is Block1, the upper
    // block of its first column. With one core the scripted draw picks Tower, and with two both
    // are taken.
    void Stage(int cores, float power = 1000.0f) {
        random.ranges = {0, 0};  // Tower's core first
        Resources::AddFromText("Prefabs/Explosions/Boss",
                               R"({"name": "BossExplosion", "components": [
            {"type": "Explosion", "chargeEffectObj": {"ref": "Charge"}}], "children": [{"name": "Charge", "active": false}]})");
        LoadCity(ST::BOSS_STAGE, cores,
                 R"(, "bossCoreExplosionPower": )" + std::to_string(power) +
                     Candidates({"Tower", "Other"}, {2, 1}));
        // Has to be in place before the core is hit, because the charge uses this explosion. Its
        // child named Charge starts inactive.
        gm->defaultExplosion = Resources::Load("Prefabs/Explosions/Boss");
        tower = AddBuilding("Tower", Vec3(0, 0, 0), {1, 5, 1});
        other = AddBuilding("Other", Vec3(20, 0, 0), {2, 2, 1});
        StartCity();
        std::function<void()> controller = city->breakTarget;
        // Captures the old handler by value because this function lives on in the city after Stage
        // has returned.
        city->breakTarget = [this, controller] {
            ++broken;
            if (controller) controller();
        };
    }
    BuildingBlock& Core() { return BlockOf(*tower, 2); }
    std::vector<Explosion*> Explosions() { return scene->FindObjectsOfType<Explosion>(); }
};

TEST_F(CityBossTest, AShellSetsTheCoreOffAndTwoSecondsLaterTheCityFalls) {
    Stage(1);
    BuildingBlock& core = Core();
    // The plain reference `core` is invalid once the charge ends, so the check that the core is
    // gone goes through this one.
    Ref<BuildingBlock> coreRef = &core;
    ASSERT_TRUE(core.isBossCore);
    EXPECT_EQ(core.explosionRatio, 1000.0f);
    int triggered = 0;
    std::function<void()> handler = core.bossBreakAction;
    core.bossBreakAction = [&] {
        ++triggered;
        handler();
    };
    ASSERT_TRUE(hud().snipeTouchAriaAction);

    core.KinematicOff(false);  // what a shell's first contact does
    // The second contact arrives while the core is already charging and must not start a second
    // charge, which the trigger count of 1 and the single explosion confirm.
    core.KinematicOff(false);
    EXPECT_TRUE(core.isKinematic()) << "the core stays frozen while it charges";
    EXPECT_TRUE(core.explosionNow);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(hud().snipeTouchAriaAction) << "no more aiming";
    const auto explosions = Explosions();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_FLOAT_EQ(explosions[0]->power, 1000.0f) << "mass 1 × bossCoreExplosionPower";
    EXPECT_FLOAT_EQ(explosions[0]->radius, 5.0f);
    EXPECT_FLOAT_EQ(explosions[0]->lifeTime, 0.1f);
    EXPECT_TRUE(BlockOf(*tower, 3).isKinematic()) << "the blocks above wait for the blast";

    // Checked at 1.9 and then 2.1 seconds, which brackets the two-second charge without depending
    // on the exact frame.
    Seconds(1.9f);
    EXPECT_TRUE(core.gameObject()->activeInHierarchy());
    EXPECT_EQ(broken, 0);
    Seconds(0.2f);
    EXPECT_FALSE(coreRef) << "the core is gone";
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(city->remainingTargetNum(), 0);
    EXPECT_EQ(gm->mainCamera->lastShakePower(), 50.0f);
    EXPECT_TRUE(gm->isGameEnded);
    for (Building* b : {tower, other})
        for (const Ref<BuildingBlock>& block : b->blocks())
            if (block) {
                EXPECT_FALSE(block->isKinematic()) << block->gameObject()->name;
            }
}

TEST_F(CityBossTest, ABlastOrALostSupportDoesNotSetTheCoreOff) {
    Stage(1);
    BuildingBlock& core = Core();
    // Releasing the bottom block takes the support from Block1, which comes loose, but the chain
    // stops at the core above it.
    BlockOf(*tower, 0).KinematicOff(false);
    EXPECT_FALSE(BlockOf(*tower, 1).isKinematic());
    EXPECT_TRUE(core.isKinematic());
    // A huge blast at the core's own centre and a direct grounding check are the two other ways a
    // block is released. Neither may start the charge, so the core reacts to a shell or to the
    // release of the whole city.
    core.Blasted(1.0e6f, core.transform().position(), 3.0f);
    core.CheckGrounding();
    Frames(10);
    EXPECT_TRUE(core.isKinematic());
    EXPECT_FALSE(core.explosionNow);
    EXPECT_TRUE(Explosions().empty());
}

TEST_F(CityBossTest, WithTwoCoresTheFirstBlastSetsOffTheSecond) {
    Stage(2);
    ASSERT_EQ(city->allTargetNum(), 2);
    Core().KinematicOff(false);
    Seconds(2.1f);
    EXPECT_EQ(city->remainingTargetNum(), 1);
    EXPECT_TRUE(BlockOf(*other, 1).explosionNow)
        << "the release of the whole city reaches the other core";
    // The second charge starts when the first one ends, at about 2 seconds, so it is over by 4.2
    // seconds in total.
    Seconds(2.1f);
    EXPECT_EQ(city->remainingTargetNum(), 0);
    EXPECT_EQ(broken, 2);
    EXPECT_TRUE(gm->isGameEnded);
}

TEST_F(CityBossTest, LeavingTheStageDuringTheChargeLeavesTheNextStageAlone) {
    Stage(1);
    Core().KinematicOff(false);
    // Half a second into the charge, so about 1.5 seconds of it are still pending when the stage
    // is left.
    Frames(30);
    gm->OnTitleButton();
    scene->Destroy(city->gameObject());  // what the title's stage load does to the old city
    gm->city.reset();
    Frames(1);
    city = nullptr;
    // Put under its own root, outside the old city, and at the place where the old tower stood, so
    // a late blast would reach it.
    Building* next = AddBuilding("Next", Vec3(0, 0, 0), {1, 5, 1}, Vec3(1), {},
                                 scene->CreateObject("NextStage"));
    // Runs well past the moment when the abandoned charge would have gone off.
    Seconds(2.5f);
    ASSERT_EQ(next->blockNum(), 5);
    for (const Ref<BuildingBlock>& b : next->blocks()) EXPECT_TRUE(b->isKinematic());
    EXPECT_TRUE(Explosions().empty()) << "the charge's explosion is removed";
    EXPECT_EQ(broken, 0);
    EXPECT_NE(gm->mainCamera->lastShakePower(), 50.0f);
}

TEST_F(CityBossTest, TheCoreEffectFollowsTheCoreAFrameLater) {
    Resources::AddFromText("Prefabs/Effects/Core", R"({"name": "CoreEffect", "scale": [3, 3, 3]})");
    // Set up by hand instead of through Stage, because the effect template has to be set on the
    // game before the main game begins.
    LoadCity(ST::BOSS_STAGE, 1, Candidates({"Tower"}, {2}));
    gm->bossCoreEffect = Resources::Load("Prefabs/Effects/Core");
    tower = AddBuilding("Tower", Vec3(4, 0, 0), {1, 5, 1});
    Frames(1);
    gm->SceneChange(GameManager::Scene::MAIN_GAME, false);
    GameObject* effect = scene->Find("CoreEffect");
    ASSERT_NE(effect, nullptr);
    // The template has a scale of 3, so a result of 1 shows that the scale is set when the effect
    // is placed.
    ExpectNear(effect->transform.localScale(), Vec3(1), "scale");
    ExpectNear(effect->transform.position(), Core().transform().position(), "placed on the core");
    EXPECT_EQ(effect->parent(), nullptr);
    Frames(2);
    EXPECT_EQ(effect->parent(), Core().gameObject());
    // The parent changes but the world position must not, although the core stands well away from
    // the origin.
    ExpectNear(effect->transform.position(), Core().transform().position(), "kept in place");
}

// ---- Authoring ----------------------------------------------------------------------------

class CityInstantTest : public CityFixture {
public:
    // Adds the plane, deletion space and background parent that the compact city copies, and gives
    // House a turn, a stretch and a night version so that lost values would show. Passing false
    // leaves out the placeholder template for the failure test.
    void Authoring(bool withPlaceholder = true) {
        if (withPlaceholder)
            Resources::AddFromText(
                City::INSTANT_BUILDING_PATH,
                R"({"name": "InstantBuiding", "components": [{"type": "InstantBuilding"}]})");
        LoadCity(ST::BREAKEGE_RATIO_STAGE, 0, R"(, "bossCoreExplosionPower": 800)");
        GameObject* root = city->gameObject();
        GameObject* plane = scene->CreateObject("Plane", root);
        plane->AddComponent<MeshRenderer>()->SetMesh(Mesh::Plane());
        city->plane = plane->GetComponent<MeshRenderer>();
        GameObject* deletion = scene->CreateObject("ShellsDeleteSpace", root);
        deletion->AddComponent<BoxCollider>()->SetTrigger(true);
        city->ShellsDeleteSpace = deletion->GetComponent<BoxCollider>();
        city->bgObjParent = scene->CreateObject("BG", root);
        city->lookdownPoint->transform.SetPosition(Vec3(0, 30, -20));
        Building* house = AddBuilding("House", Vec3(-6, 0, 2), {2, 2, 2});
        house->haveNightVersion = true;
        house->transform().SetRotation(math::Euler(0, 90, 0));
        house->transform().SetLocalScale(Vec3(1, 1.5f, 1));
        AddBuilding("Shop", Vec3(6, 0, 0), {3, 1, 2});
        Frames(1);
        // House has 2 × 2 × 2 = 8 blocks and Shop has 3 × 1 × 2 = 6, so Block5 and Block3 both
        // exist.
        BlockNamed(*house->gameObject(), "Block5")->SetTargetBlock();
        BlockNamed(*house->gameObject(), "Block5")->SetTargetBlock();  // listed once
        BlockNamed(*scene->Find("Shop"), "Block3")->SetTargetBlock();
    }
};

TEST_F(CityInstantTest, TheCompactCityKeepsWhatPlayNeeds) {
    Authoring();
    ASSERT_EQ(city->targetBlocks.size(), 2u);
    City* old = city;
    City* made = city->CreateInstantCity();
    ASSERT_NE(made, nullptr);
    GameObject* root = made->gameObject();
    EXPECT_EQ(root->name, "instantCity");
    EXPECT_NE(root->GetComponent<StageData>(), nullptr);
    ASSERT_TRUE(made->buildingsParent);
    ASSERT_EQ(made->buildingsParent->children().size(), 2u);
    const GameObject& house = *made->buildingsParent->children()[0];
    EXPECT_EQ(house.name, "House");
    ExpectNear(house.transform.position(), Vec3(-6, 0, 2), "placeholder position");
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(house.transform.rotation(), math::Euler(0, 90, 0))), 1.0f, 1e-5f);
    ExpectNear(house.transform.localScale(), Vec3(1, 1.5f, 1), "placeholder scale");
    EXPECT_TRUE(house.GetComponent<InstantBuilding>()->haveNightVersion);
    EXPECT_FALSE(
        made->buildingsParent->children()[1]->GetComponent<InstantBuilding>()->haveNightVersion);
    EXPECT_TRUE(made->plane && made->plane->gameObject()->parent() == root);
    EXPECT_TRUE(made->ShellsDeleteSpace && made->ShellsDeleteSpace->isTrigger());
    EXPECT_TRUE(made->fixedPoint && made->fixedPoint->parent() == root);
    ASSERT_TRUE(made->lookdownPoint) << "the look-down camera needs it";
    ExpectNear(made->lookdownPoint->transform.position(), Vec3(0, 30, -20), "look-down point");
    EXPECT_EQ(made->bossCoreExplosionPower, 800.0f)
        << "or a core made this way blasts with power 0";
    EXPECT_TRUE(made->survivableSpace && made->survivableSpace->radius == 60.0f);
    EXPECT_TRUE(made->bgObjParent && made->ufo_Space);
    // The marked blocks are stored as names and IDs instead of references, because the compact
    // city holds placeholders and not blocks. Entry i of one list belongs to entry i of the other.
    EXPECT_EQ(made->targetBlockBuildingNameList, (std::vector<std::string>{"House", "Shop"}));
    EXPECT_EQ(made->targetBlockIDList, (std::vector<int32_t>{5, 3}));
    // The source city is switched off, not destroyed, and the game now points to the new one.
    EXPECT_FALSE(old->gameObject()->activeSelf());
    EXPECT_TRUE(gm->city == made);
}

TEST_F(CityInstantTest, MissingFieldsOrPlaceholderGiveTheirLinesAndNothing) {
    Authoring(false);
    const std::string root = Resources::root();
    // With no template registered in memory, the load has to look in the assets folder. The real
    // root is restored straight after the call so that later loads find their files.
    Resources::SetRoot(dir.path.string());  // an empty assets folder: no placeholder template
    ScopedLogCapture capture;
    EXPECT_EQ(city->CreateInstantCity(), nullptr);
    Resources::SetRoot(root);
    EXPECT_EQ(capture.Count(Level::Error,
                            "ステージデータが読み込めませんでした　読み込もうとしたステージプレハブ"
                            "：Prefabs/InstantBuiding"),
              1);
    // A failed attempt must leave no half-built object behind and keep the old city active.
    EXPECT_EQ(scene->Find("instantCity"), nullptr);
    EXPECT_TRUE(city->gameObject()->activeSelf());

    // Second failure: a required reference is missing. The total of one error shows that the
    // attempt stops at that message.
    city->fixedPoint.reset();
    capture.Clear();
    EXPECT_EQ(city->CreateInstantCity(), nullptr);
    EXPECT_EQ(capture.Count(
                  Level::Error,
                  "Inspectorに必要情報が設定されていないため、簡易街データが作成できませんでした"),
              1);
    EXPECT_EQ(capture.Count(Level::Error), 1);
    EXPECT_TRUE(gm->city == city);
}

}  // namespace
}  // namespace tt::test
