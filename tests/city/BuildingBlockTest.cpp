/*
 * Checks how a building's blocks stand, fall, break, pay and sound. A block starts frozen, held by
 * the ground or by its underBlocks; KinematicOff releases it and, unless told not to, checks its
 * aboveBlocks in turn. A loose block that slides or tumbles far enough enters delete mode, is
 * counted by the city, and is removed by a timer, a blast or a sweep. The tests run frames first
 * so that start-up has happened, then set links or transforms by hand. Frame counts matter because
 * a block applies its breaking rule only every other frame.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CityFixture.h"
#include "city/BlockHitSoundLimiter.h"

namespace tt::test {
namespace {

using ST = City::StageType;

bool Frozen(const BuildingBlock& b) {
    return b.isKinematic();
}

// Test names in gtest must be unique and hold only letters, digits and underscores, so the rows'
// names have to keep to that.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

std::vector<std::string> Names(const std::vector<Ref<BuildingBlock>>& blocks) {
    std::vector<std::string> out;
    for (const Ref<BuildingBlock>& b : blocks) out.push_back(b ? b->gameObject()->name : "(gone)");
    return out;
}

// ---- Grounding and size -------------------------------------------------------------------

struct GroundingCase {
    const char* name;
    float bottomOverHeight;  // the block's bottom above the ground, in block heights
    bool grounded;
};

class BuildingBlockGroundingTest : public CityFixture,
                                   public ::testing::WithParamInterface<GroundingCase> {};

// The block is 2 units high, so 0.04 and 0.06 of a height are gaps of 0.08 and 0.12 units. The
// first still counts as grounded and the second does not, which puts the ray's reach between them.
TEST_P(BuildingBlockGroundingTest, TheRayReachesJustBeyondTheBlockBottom) {
    const GroundingCase& c = GetParam();
    LoadCity();
    const float height = 2.0f;
    Building* b = AddBuilding("B", Vec3(0, c.bottomOverHeight * height, 0), {}, Vec3(1, height, 1));
    Frames(1);
    EXPECT_EQ(BlockOf(*b, 0).isGrounding, c.grounded);
}

INSTANTIATE_TEST_SUITE_P(Table, BuildingBlockGroundingTest,
                         ::testing::Values(GroundingCase{"OnTheGround", 0.0f, true},
                                           GroundingCase{"JustAbove", 0.04f, true},
                                           GroundingCase{"TooHigh", 0.06f, false}),
                         RowName<GroundingCase>);

// The box of 1 x 2 x 4, turned a quarter about y, measures 4 x 2 x 1 along the building's axes.
// The scale of 2, 1, 3 makes that 8 x 2 x 3, and the largest of these, 8, is bigesDirSize.
TEST_F(CityFixture, ColliderSizeIsTheExtentAlongTheBuildingAxesTurnedAndScaled) {
    LoadCity();
    GameObject* root = scene->CreateObject("B", city->buildingsParent.get());
    root->AddComponent<Building>();
    root->transform.SetLocalScale(Vec3(2, 1, 3));
    BuildingBlock* block = AddBlock(*root, "Block0", Vec3(0, 10, 0));
    block->GetComponent<BoxCollider>()->SetSize(Vec3(1, 2, 4));
    block->transform().SetLocalRotation(math::Euler(0, 90, 0));
    Frames(1);
    // x and z swap with the quarter turn, then each takes the building's scale on its axis.
    EXPECT_NEAR(block->colliderSize.x, 8.0f, 1e-4f);
    EXPECT_NEAR(block->colliderSize.y, 2.0f, 1e-4f);
    EXPECT_NEAR(block->colliderSize.z, 3.0f, 1e-4f);
    EXPECT_NEAR(block->bigesDirSize, 8.0f, 1e-4f);
}

// Block0 has a box of zero height and Block1 has a body but no box. Both have to stay frozen
// through a release and a strong blast, because without a size there is no distance to judge their
// breaking by.
TEST_F(CityFixture, ABlockWithoutAUsableBoxIsLoggedAndNeverReleased) {
    LoadCity();
    GameObject* root = scene->CreateObject("B", city->buildingsParent.get());
    root->AddComponent<Building>();
    BuildingBlock* flat = AddBlock(*root, "Block0", Vec3(0, 10, 0));
    flat->GetComponent<BoxCollider>()->SetSize(Vec3(1, 0, 1));
    GameObject* bare = scene->CreateObject("Block1", root);
    bare->AddComponent<RigidBody>()->SetKinematic(true);
    BuildingBlock* boxless = bare->AddComponent<BuildingBlock>();
    // The capture starts before the first frame, since that is when the blocks measure their boxes
    // and log.
    log::ScopedLogCapture capture;
    Frames(1);
    EXPECT_EQ(capture.Count(log::Level::Error, "Block0: BuildingBlock's BoxCollider has no volume"),
              1);
    EXPECT_EQ(capture.Count(log::Level::Error, "Block1: BuildingBlock has no BoxCollider"), 1);
    for (BuildingBlock* b : {flat, boxless}) {
        b->KinematicOff(false);
        b->Blasted(1000.0f, b->transform().position(), 5.0f);
        EXPECT_TRUE(Frozen(*b)) << b->gameObject()->name;
    }
    Frames(4);
    EXPECT_FALSE(flat->isDeleteMode) << "a zero threshold must not break it at once";
}

// ---- Supports -----------------------------------------------------------------------------

TEST_F(CityFixture, SideNeighboursCarryOnlyABlockWithNothingBeneath) {
    // Block0 and Block1 stand side by side on the ground, Block2 stands on Block0, and Block3
    // hangs beside Block2 over nothing. Only Block3 has to look sideways for a support.
    LoadCity();
    GameObject* root = scene->CreateObject("L", city->buildingsParent.get());
    root->AddComponent<Building>();
    BuildingBlock* ground = AddBlock(*root, "Block0", Vec3(0, 0.5f, 0));
    BuildingBlock* groundNext = AddBlock(*root, "Block1", Vec3(1, 0.5f, 0));
    BuildingBlock* upper = AddBlock(*root, "Block2", Vec3(0, 1.5f, 0));
    BuildingBlock* overhang = AddBlock(*root, "Block3", Vec3(-1, 1.5f, 0));
    StartCity();
    EXPECT_TRUE(ground->isGrounding);
    EXPECT_TRUE(ground->underBlocks.empty())
        << "grounded: no side search although Block1 is beside it";
    EXPECT_TRUE(groundNext->underBlocks.empty());
    EXPECT_EQ(Names(upper->underBlocks), std::vector<std::string>{"Block0"})
        << "Block3 beside it is no support";
    EXPECT_FALSE(overhang->isGrounding);
    EXPECT_EQ(Names(overhang->underBlocks), std::vector<std::string>{"Block2"});
}

TEST_F(CityFixture, AboveBlocksAreTheExactReverseOfUnderBlocks) {
    LoadCity();
    // The 2 x 3 x 2 grid has four columns, and in each the two upper blocks have one link, which
    // makes 8 in all.
    Building* b = AddBuilding("B", Vec3(0), {2, 3, 2});
    StartCity();
    int links = 0;
    // Every ordered pair is compared, a block with itself included. A link missing on either side
    // would break the release chain, which climbs by aboveBlocks and counts by underBlocks.
    for (const Ref<BuildingBlock>& a : b->blocks()) {
        for (const Ref<BuildingBlock>& c : b->blocks()) {
            const bool under =
                std::find(a->underBlocks.begin(), a->underBlocks.end(), c) != a->underBlocks.end();
            const bool above =
                std::find(c->aboveBlocks.begin(), c->aboveBlocks.end(), a) != c->aboveBlocks.end();
            EXPECT_EQ(under, above) << a->gameObject()->name << " / " << c->gameObject()->name;
            links += under;
        }
        EXPECT_EQ(std::count(a->aboveBlocks.begin(), a->aboveBlocks.end(), a), 0);
        EXPECT_EQ(std::count(a->underBlocks.begin(), a->underBlocks.end(), a), 0);
    }
    EXPECT_EQ(links, 8) << "each block of the two upper rows rests on the one beneath";
}

struct CountCase {
    const char* name;
    const char* supports;  // per support in order: F frozen, L loose, D destroyed
    bool falls;
};

class BuildingBlockSupportTest : public CityFixture,
                                 public ::testing::WithParamInterface<CountCase> {};

TEST_P(BuildingBlockSupportTest, FallsWhenTooFewSupportsStandCountingUpToTheFirstGoneOne) {
    const CountCase& c = GetParam();
    LoadCity();
    GameObject* root = scene->CreateObject("B", city->buildingsParent.get());
    root->AddComponent<Building>();
    BuildingBlock* subject = AddBlock(*root, "Block0", Vec3(0, 20, 0));
    std::vector<BuildingBlock*> supports;
    // The supports stand 3 units apart, too far to be found as neighbours, so the subject's list
    // holds only what the test puts in.
    for (size_t i = 0; c.supports[i]; ++i)
        supports.push_back(AddBlock(*root, "S" + std::to_string(i),
                                    Vec3(3.0f * static_cast<float>(i + 1), 20, 0)));
    Frames(1);
    for (size_t i = 0; i < supports.size(); ++i) {
        subject->underBlocks.push_back(supports[i]);
        // KinematicOff(true) skips the check of the blocks above, so the subject is judged only by
        // the explicit call below.
        if (c.supports[i] == 'L') supports[i]->KinematicOff(true);
        if (c.supports[i] == 'D') scene->Destroy(supports[i]->gameObject());
    }
    Frames(1);
    subject->CheckGrounding();
    EXPECT_EQ(!Frozen(*subject), c.falls);
}

// One frozen support of two is too few, while two of three are enough. In FDFF the count stops at
// 1 out of 4, so the block falls although three supports stand.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildingBlockSupportTest,
    ::testing::Values(CountCase{"TwoSupportsOneFrozen", "FL", true},
                      CountCase{"ThreeSupportsTwoFrozen", "FFL", false},
                      CountCase{"FourFrozen", "FFFF", false},
                      // Three still stand, but the count stops at the gone one.
                      CountCase{"FrozenDestroyedFrozenFrozen", "FDFF", true},
                      CountCase{"NoSupports", "", true}),
    RowName<CountCase>);

TEST_F(CityFixture, GroundedBlocksAndCoresNeverFallByTheCheck) {
    LoadCity();
    Building* b = AddBuilding("B", Vec3(0), {1, 2, 1});
    StartCity();
    BuildingBlock& bottom = BlockOf(*b, 0);
    BuildingBlock& top = BlockOf(*b, 1);
    ASSERT_TRUE(bottom.isGrounding);
    bottom.CheckGrounding();
    EXPECT_TRUE(Frozen(bottom));

    top.isBossCore = true;
    // KinematicOff(false) also checks the blocks above, so the core on top is tested once by the
    // chain and once by the direct call.
    bottom.KinematicOff(false);
    top.CheckGrounding();
    EXPECT_TRUE(Frozen(top)) << "a core is set off only by a shell";
    EXPECT_FALSE(top.explosionNow);
}

TEST_F(CityFixture, ReleasingTheBottomOfAColumnReleasesItAllInTheSameCall) {
    LoadCity();
    Building* b = AddBuilding("B", Vec3(0), {1, 10, 1});
    StartCity();
    // No frame runs between this release and the checks, so the chain of ten has to finish inside
    // this one call.
    BlockOf(*b, 0).KinematicOff(false);
    for (const Ref<BuildingBlock>& block : b->blocks())
        EXPECT_FALSE(Frozen(*block)) << block->gameObject()->name;
}

TEST_F(CityFixture, NotCheckingNextBlocksReleasesOnlyThatBlock) {
    LoadCity();
    Building* b = AddBuilding("B", Vec3(0), {1, 2, 1});
    StartCity();
    // The argument true stops the chain: the top block loses its only support but is not checked.
    BlockOf(*b, 0).KinematicOff(true);
    EXPECT_FALSE(Frozen(BlockOf(*b, 0)));
    EXPECT_TRUE(Frozen(BlockOf(*b, 1)));
}

TEST_F(CityFixture, TheReleaseChainRunsDepthFirst) {
    // A carries B and C, B carries D, C also rests on D. Depth-first, D is released before C is
    // checked, so C finds neither support frozen; checking A's above blocks first would find D
    // still frozen and leave C standing (0.4 × 2 < 1).
    LoadCity();
    GameObject* root = scene->CreateObject("B", city->buildingsParent.get());
    root->AddComponent<Building>();
    BuildingBlock* a = AddBlock(*root, "A", Vec3(0, 20, 0));
    BuildingBlock* b = AddBlock(*root, "B", Vec3(3, 20, 0));
    BuildingBlock* c = AddBlock(*root, "C", Vec3(6, 20, 0));
    BuildingBlock* d = AddBlock(*root, "D", Vec3(9, 20, 0));
    Frames(1);
    // The blocks hang 3 units apart in the air and have no neighbours of their own, so the lists
    // written here are the whole graph.
    a->aboveBlocks = {b, c};
    b->underBlocks = {a};
    b->aboveBlocks = {d};
    d->underBlocks = {b};
    c->underBlocks = {a, d};
    c->chainClashRatio = 0.4f;
    a->KinematicOff(false);
    for (BuildingBlock* x : {a, b, c, d}) EXPECT_FALSE(Frozen(*x)) << x->gameObject()->name;
}

// pthreads are used because std::thread gives no way to choose the stack size.
struct SmallStack {
    std::function<void()> work;
    static void* Run(void* self) {
        static_cast<SmallStack*>(self)->work();
        return nullptr;
    }
    /// Runs `work` on a thread with a stack of `bytes`, waiting for it.
    static void On(size_t bytes, std::function<void()> work) {
        // The job lives on the caller's stack, and the join below keeps it alive until the thread
        // is done with it.
        SmallStack job{std::move(work)};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, bytes);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, &SmallStack::Run, &job), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    }
};

TEST_F(CityFixture, ATallColumnCollapsesOnASmallStack) {
    LoadCity();
    GameObject* root = scene->CreateObject("B", city->buildingsParent.get());
    root->AddComponent<Building>();
    // With 3000 blocks and the 256 KiB stack used below, about 87 bytes are left for each block,
    // too little for a nested call per block.
    constexpr int HEIGHT = 3000;
    std::vector<BuildingBlock*> column;
    // The blocks lie side by side, 2 units apart; only the links set below make them a column.
    for (int i = 0; i < HEIGHT; ++i)
        column.push_back(AddBlock(*root, "Block" + std::to_string(i),
                                  Vec3(2.0f * static_cast<float>(i), 50, 0)));
    Frames(1);
    for (int i = 1; i < HEIGHT; ++i) {
        column[static_cast<size_t>(i)]->underBlocks = {column[static_cast<size_t>(i - 1)]};
        column[static_cast<size_t>(i - 1)]->aboveBlocks = {column[static_cast<size_t>(i)]};
    }
    // A phone's worker stack; one recursion level per block would need far more.
    SmallStack::On(256 * 1024, [&] { column.front()->KinematicOff(false); });
    // The last block can be reached only through the 2999 before it, so finding it loose shows
    // that the whole chain was followed.
    EXPECT_FALSE(Frozen(*column.back()));
}

// ---- Breaking and removal -----------------------------------------------------------------

/// One loose block in the air whose transform the test sets: its body is switched off, so
/// physics neither moves it nor overrides what the test writes.
class BuildingBlockBreakTest : public CityFixture {
public:
    BuildingBlock* block = nullptr;  // use only while `ref` holds
    // Turns empty once the block is destroyed, while the raw pointer would then dangle.
    Ref<BuildingBlock> ref;
    RigidBody* body = nullptr;
    Vec3 start{0.0f};

    // The loose block measures 1 x 2 x 0.5, so the distances in the tests below are judged against
    // its largest extent, 2. A survivableRadius of 0 builds the city without that space.
    void MakeLooseBlock(float survivableRadius = 60.0f) {
        LoadCity(ST::BREAKEGE_RATIO_STAGE, 0, {}, survivableRadius);
        Building* b = AddBuilding("B", Vec3(0, 5, 0), {}, Vec3(1, 2, 0.5f),
                                  [](Building& t) { t.getCoinNum = 3; });
        AddBuilding("Standing", Vec3(10, 0, 10),
                    {});  // so that breaking the block does not clear the stage
        StartCity();
        block = &BlockOf(*b, 0);
        ref = block;
        block->KinematicOff(true);
        body = block->rigid.get();
        body->SetEnabled(false);
        start = block->transform().position();
    }
    /// Enough frames for one active frame, whatever the parity.
    void Active() { Frames(2); }
    // Removal can show in three ways: an emptied reference, an object marked for destruction in
    // this frame, or one merely switched off.
    bool Gone() const {
        return !ref || ref->gameObject()->isDestroying() || !ref->gameObject()->activeInHierarchy();
    }
};

struct BreakCase {
    const char* name;
    Vec3 move;
    float turnDegrees;
    bool broken;
};

class BuildingBlockBreakTableTest : public BuildingBlockBreakTest,
                                    public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BuildingBlockBreakTableTest, BreaksBySlidingFarOrBySinkingWhileTumbling) {
    const BreakCase& c = GetParam();
    MakeLooseBlock();
    // One active frame passes before the move and one after it, so the rule sees the change as a
    // single step.
    Active();
    block->transform().SetPositionAndRotation(start + c.move, math::Euler(0, 0, c.turnDegrees));
    Active();
    EXPECT_EQ(block->isDeleteMode, c.broken);
    // The city counts a block when it breaks, not when it is removed.
    EXPECT_EQ(city->breakedBlockNum, c.broken ? 1 : 0);
}

// The largest extent is 2, so ten of them are 20 units.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildingBlockBreakTableTest,
    ::testing::Values(BreakCase{"SlidTenExtents", Vec3(20, 0, 0), 0, true},
                      BreakCase{"SlidJustShort", Vec3(19.8f, 0, 0), 0, false},
                      BreakCase{"SankAndTurned60", Vec3(0, -0.1f, 0), 60, true},
                      BreakCase{"TurnedWhileRaised", Vec3(0, 0.1f, 0), 60, false},
                      BreakCase{"SankAndTurned59", Vec3(0, -0.1f, 0), 59, false}),
    RowName<BreakCase>);

// q and -q describe the same rotation. An angle taken from their dot product without its absolute
// value would read a full turn here and add 360 degrees to the 30 already counted.
TEST_F(BuildingBlockBreakTest, TurningToTheNegatedQuaternionIsNoTurn) {
    MakeLooseBlock();
    const Quat q = math::Euler(30, 0, 0);
    block->transform().SetRotation(q);
    Active();
    EXPECT_NEAR(block->totalRotate, 30.0f, 1e-3f);
    block->transform().SetRotation(-q);
    Active();
    EXPECT_NEAR(block->totalRotate, 30.0f, 1e-3f);
}

TEST_F(BuildingBlockBreakTest, ASlowBrokenBlockGoesAfterOneSecondOfActiveFrames) {
    MakeLooseBlock();
    const int coins = gm->haveCoin;
    block->transform().SetPosition(start + Vec3(20, 0, 0));
    Active();
    ASSERT_TRUE(block->isDeleteMode);
    // The breaking frame already gives one tick, and 114 frames add 57: 58 ticks of 1/60 s, just
    // under the second. The 8 frames that follow add up to 4 more and pass it.
    Frames(114);  // about 1.9 s of play: the timer counts only every other frame
    EXPECT_FALSE(Gone());
    EXPECT_NEAR(block->stopCount, 58.0f / 60.0f, 2.0f / 60.0f);
    Frames(8);
    EXPECT_TRUE(Gone());
    EXPECT_EQ(gm->haveCoin, coins + 3);
}

TEST_F(BuildingBlockBreakTest, AFastBrokenBlockOutsideTheSphereGoesOnItsNextActiveFrame) {
    MakeLooseBlock();
    block->transform().SetPosition(start + Vec3(20, 0, 0));
    Active();
    ASSERT_TRUE(block->isDeleteMode);
    ASSERT_FALSE(Gone()) << "broken inside the sphere, and slow";
    block->transform().SetPosition(Vec3(100, 5, 0));
    // The body is switched off, so this speed moves nothing; it is only there for the rule to
    // read.
    body->SetVelocity(Vec3(5, 0, 0));
    Frames(1);
    // The active frame may be the first or the second, depending on the block's half, so a second
    // one is run only if needed.
    if (!Gone()) Frames(1);
    EXPECT_TRUE(Gone());
}

TEST_F(BuildingBlockBreakTest, AFastBrokenBlockInsideTheSphereKeepsItsTimerAtZero) {
    MakeLooseBlock();
    block->transform().SetPosition(start + Vec3(20, 0, 0));
    // 20 frames are ten active ones, enough to start the timer that the speed then resets.
    Frames(20);
    ASSERT_GT(block->stopCount, 0.0f);
    body->SetVelocity(Vec3(5, 0, 0));
    Frames(60);
    EXPECT_EQ(block->stopCount, 0.0f);
    EXPECT_FALSE(Gone());
}

TEST_F(BuildingBlockBreakTest, WithoutASurvivableSpaceAFastBrokenBlockCountsAsOutside) {
    MakeLooseBlock(0.0f);
    block->transform().SetPosition(start + Vec3(20, 0, 0));
    body->SetVelocity(Vec3(5, 0, 0));
    // One active frame both breaks the block and removes it, as no sphere holds it back.
    Active();
    EXPECT_TRUE(Gone());
}

TEST_F(CityFixture, TheTwoHalvesOfABuildingRunTheirRuleOnAlternateFrames) {
    LoadCity();
    Building* b = AddBuilding("B", Vec3(0, 30, 0), {5, 1, 1});
    StartCity();
    for (const Ref<BuildingBlock>& block : b->blocks()) {
        block->KinematicOff(true);
        block->rigid->SetEnabled(false);
        block->isDeleteMode = true;  // slow and broken: the timer shows the active frames
    }
    std::vector<std::set<int>> ran;
    for (int f = 0; f < 4; ++f) {
        // A timer that grew during the frame marks its block as active. Four frames add only two
        // ticks to a block, far from the full second, so none is removed meanwhile.
        std::vector<float> before;
        for (const Ref<BuildingBlock>& block : b->blocks()) before.push_back(block->stopCount);
        Frames(1);
        std::set<int> active;
        for (size_t i = 0; i < before.size(); ++i)
            if (b->blocks()[i]->stopCount > before[i]) active.insert(static_cast<int>(i));
        ran.push_back(active);
    }
    const std::set<int> even{0, 2, 4}, odd{1, 3};
    // Which half goes first is left open; only the alternation is fixed.
    ASSERT_TRUE(ran[0] == even || ran[0] == odd);
    for (size_t f = 1; f < ran.size(); ++f)
        EXPECT_EQ(ran[f], ran[f - 1] == even ? odd : even) << "frame " << f;
}

// ---- Reported and paid once -----------------------------------------------------------------

struct OnceCase {
    const char* name;
    // Gets the fixture rather than the block, because a path may destroy the block halfway and
    // then has to ask Gone() or ref.
    std::function<void(BuildingBlockBreakTest&)> path;
    int coins;  // paid in all, with getCoinNum 3 and a coin factor of 1
};

class BuildingBlockOnceTest : public BuildingBlockBreakTest,
                              public ::testing::WithParamInterface<OnceCase> {};

TEST_P(BuildingBlockOnceTest, EachPathCountsTheBlockOnceAndPaysAtMostOnce) {
    MakeLooseBlock();
    const int coins = gm->haveCoin;
    GetParam().path(*this);
    // 150 frames are 75 ticks or 1.25 s, longer than the one-second removal timer, so a late
    // second payment would show up.
    Frames(150);
    EXPECT_EQ(city->breakedBlockNum, 1);
    EXPECT_EQ(gm->haveCoin - coins, GetParam().coins);
    // A block that still exists must have dropped its callback, so that it cannot report a second
    // time.
    if (ref) {
        EXPECT_FALSE(ref->kinematicedAction);
    }
}

void Break(BuildingBlockBreakTest& t) {
    t.block->transform().SetPosition(t.start + Vec3(20, 0, 0));
    t.Active();
    ASSERT_TRUE(!t.ref || t.ref->isDeleteMode);  // a target is gone at once
}
void BlastAway(BuildingBlockBreakTest& t) {
    // A ratio of 1 and a blast of exactly the block's own power, centred on it, remove it at once
    // instead of throwing it.
    t.block->instantlyDeleteRatio = 1.0f;
    t.block->Blasted(t.block->explosionBlockPower, t.block->transform().position(), 1.0f);
}

// Only the slow timer and a sweep pay the 3 coins. A blast pays nothing even if the block was
// already broken, and neither does a target that vanishes, yet the block is counted once in every
// row.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildingBlockOnceTest,
    ::testing::Values(
        OnceCase{"SlowRemovalOfABrokenBlock", [](BuildingBlockBreakTest& f) { Break(f); }, 3},
        OnceCase{"BlastRemoval", [](BuildingBlockBreakTest& f) { BlastAway(f); }, 0},
        OnceCase{"BlastRemovalOfABrokenBlock",
                 [](BuildingBlockBreakTest& f) {
                     Break(f);
                     BlastAway(f);
                 },
                 0},
        OnceCase{"SweepOfALooseBlock",
                 [](BuildingBlockBreakTest& f) { EXPECT_TRUE(f.block->DeleteAndGetCoin()); }, 3},
        OnceCase{"SweepOfABrokenBlock",
                 [](BuildingBlockBreakTest& f) {
                     Break(f);
                     EXPECT_TRUE(f.block->DeleteAndGetCoin());
                 },
                 3},
        OnceCase{"SweptTwice",
                 [](BuildingBlockBreakTest& f) {
                     f.block->DeleteAndGetCoin();
                     EXPECT_FALSE(f.block->DeleteAndGetCoin());
                 },
                 3},
        OnceCase{"BlastThenSweepInOneFrame",
                 [](BuildingBlockBreakTest& f) {
                     BlastAway(f);
                     EXPECT_FALSE(f.block->DeleteAndGetCoin());
                 },
                 0},
        // It vanishes at once; the removal timer that follows in the same frame
        // must not pay for it.
        OnceCase{"TargetBreak",
                 [](BuildingBlockBreakTest& f) {
                     f.block->isTarget = true;
                     Break(f);
                     EXPECT_TRUE(f.Gone());
                 },
                 0}),
    RowName<OnceCase>);

// ---- Hit sounds ---------------------------------------------------------------------------

/// `n` one-block buildings in a row, each with its own one-second hit sound.
std::vector<Building*> SoundingBuildings(CityFixture& f, int n) {
    std::vector<Building*> out;
    // The source is attached in the set-up callback so that hitAudio is in place before StartCity
    // runs.
    for (int i = 0; i < n; ++i)
        out.push_back(f.AddBuilding("Sounding" + std::to_string(i), Vec3(static_cast<float>(i) * 4.0f, 0, 20), Grid{1, 1, 1},
                                    Vec3(1.0f), [&f](Building& b) {
                                        AudioSource* s = b.gameObject()->AddComponent<AudioSource>();
                                        s->SetPlayOnAwake(false);
                                        s->SetClip(f.Tone());
                                        b.hitAudio = s;
                                    }));
    return out;
}

int Sounding(const std::vector<Building*>& buildings) {
    int n = 0;
    for (const Building* b : buildings) n += b->hitAudio->isPlaying() ? 1 : 0;
    return n;
}

TEST_F(CityFixture, AVolleyOfShellHitsSoundsOnlyTheFirstFewUntilTheyEnd) {
    LoadCity();
    const std::vector<Building*> buildings = SoundingBuildings(*this, 5);
    StartCity();
    // The four hits fall between two frames, so no sound can end in the meantime, and the fourth
    // finds the three places taken.
    for (int i = 0; i < 4; ++i) BlockOf(*buildings[static_cast<size_t>(i)], 0).ShellHit();
    EXPECT_EQ(Sounding(buildings), static_cast<int>(BlockHitSoundLimiter::MAX_SOUNDS));
    EXPECT_FALSE(buildings[3]->hitAudio->isPlaying()) << "the first hits keep their sound";
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Frozen(BlockOf(*buildings[static_cast<size_t>(i)], 0))) << "a refused sound still releases";

    // A block already loose makes no sound, even with a place free.
    buildings[0]->hitAudio->Stop();
    // Building 3 was refused its sound by the limit, but its block came loose then, so this second
    // hit is silent for that other reason.
    BlockOf(*buildings[3], 0).ShellHit();
    EXPECT_FALSE(buildings[3]->hitAudio->isPlaying());

    Frames(70);
    ASSERT_EQ(Sounding(buildings), 0);
    BlockOf(*buildings[4], 0).ShellHit();
    EXPECT_TRUE(buildings[4]->hitAudio->isPlaying()) << "ended sounds free their places";
}

TEST_F(CityFixture, HitsOnOneBuildingRestartItsSoundAndCountOnce) {
    LoadCity();
    const std::vector<Building*> buildings = SoundingBuildings(*this, 3);
    // Two blocks share one AudioSource, so hits on either of them compete for the same place.
    Building* wide = AddBuilding("Wide", Vec3(0, 0, 40), Grid{2, 1, 1}, Vec3(1.0f), [this](Building& b) {
        AudioSource* s = b.gameObject()->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(Tone());
        b.hitAudio = s;
    });
    StartCity();
    BlockOf(*wide, 0).ShellHit();
    // Ten frames move the playing position forward, so that a restart shows as a smaller time.
    Frames(10);
    const float before = wide->hitAudio->time();
    // Block 1 stands on the ground itself, so the release of block 0 left it frozen and its hit
    // can still sound.
    BlockOf(*wide, 1).ShellHit();
    EXPECT_LT(wide->hitAudio->time(), before) << "restarted";
    BlockOf(*buildings[0], 0).ShellHit();
    BlockOf(*buildings[1], 0).ShellHit();
    EXPECT_TRUE(buildings[1]->hitAudio->isPlaying()) << "the wide building holds one place, not two";
    // Wide, building 0 and building 1 hold the three places, so this hit is refused.
    BlockOf(*buildings[2], 0).ShellHit();
    EXPECT_FALSE(buildings[2]->hitAudio->isPlaying());
}

}  // namespace
}  // namespace tt::test
