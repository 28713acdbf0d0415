/*
 * Plays whole stages of the booted game and checks the outcome in the scene, the HUD state, the
 * coins, the saved store and the analytics events. A test seeds the store, boots, starts the main
 * game and then moves time on by frames or seconds, so delayed results come due at chosen moments.
 * Shots, target hits and gauge clears are fired by calling the game's own actions directly. The
 * shared fixture brings a stage to a known point, and two parameterized suites build on it for the
 * tap that decides a stage and for the roll that brings in the UFO.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "GameFixture.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using S = GameManager::Scene;
using ST = City::StageType;
using UI = MainGameUI::UI_State;
using Kind = LevelUpManager::PowerUpType;
using Ev = AnalyticsEventKind;

class GameManagerStagePlayTest : public GameFixture {
public:
    /// The main game at `progress` with a stage far from its clear.
    void StartAt(int progress, const std::function<void(Store&)>& more = {}) {
        // The store must be filled before Boot, so that the game starts from these values. `more`
        // runs last and can therefore also override the progress.
        Seed([&](Store& s) {
            s.SetInt("progressCondition", progress);
            if (more) more(s);
        });
        Boot();
        Frames(1);
        StartGame();
        // None of 100 blocks is broken and 3 of 3 targets are left, so neither kind of stage can
        // clear until the test changes these numbers.
        SetBlocks(100, 0);
        gm->city->SetTargetNum(3, 3);
    }

    /// Fires the last shell and waits until the tap may decide the stage.
    void LastShotWatched() {
        // Forcing the count to 1 makes this shot the last whatever the shell upgrades give, so the
        // next tap has to decide the stage instead of starting another shot.
        gm->cannon->remainingShells = 1;
        EndShotAndWatch();
        ASSERT_TRUE(gm->isFireEnd);
    }

    // The same touch does different work by state: it starts aiming while the HUD is in PowerUp,
    // and after the view time it moves on to the next shot or to the result.
    void Tap() { hud().OnSnipeTouchAria({540, 960}); }

    bool ResultPanel(const char* name) { return Find(name) != nullptr; }
};

// ---- The shot cycle ----------------------------------------------------------------------

TEST_F(GameManagerStagePlayTest, ShotCycleMovesTheHudThroughItsStates) {
    StartAt(0);
    EXPECT_EQ(hud().uIState(), UI::PowerUp);
    // The counts below are compared with this starting value, so the test does not depend on how
    // many shells a new game grants.
    const int shells = gm->cannon->remainingShells;

    Tap();  // aiming
    EXPECT_EQ(hud().uIState(), UI::Snipe);
    Tap();  // aiming again changes nothing
    EXPECT_EQ(hud().uIState(), UI::Snipe);

    hud().OnFireButton();
    EXPECT_EQ(gm->cannon->remainingShells, shells - 1);
    EXPECT_EQ(hud().remainingShellsNumText, std::to_string(shells - 1));
    EXPECT_EQ(hud().uIState(), UI::Fire);

    // Ends the flight by hand, so no real shell has to land before the view time starts.
    gm->cannon->fireEndedAction();
    EXPECT_EQ(hud().uIState(), UI::Wait);
    // Stops 3 frames short of the view time and then runs 5 more, so the check brackets the limit
    // and a rounding error of one frame cannot upset it.
    Frames(static_cast<int>(gm->minTimeLookingCity / FRAME) - 3);
    EXPECT_FALSE(gm->isFireEnd) << "the view rests on the city first";
    EXPECT_FALSE(hud().tapToNextShown());
    Frames(5);
    EXPECT_TRUE(gm->isFireEnd);
    EXPECT_TRUE(hud().tapToNextShown());

    Tap();  // shells left and not cleared: the next shot
    EXPECT_FALSE(gm->isFireEnd);
    EXPECT_EQ(hud().uIState(), UI::PowerUp);
    EXPECT_TRUE(gm->cannon->canFire);
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
}

TEST_F(GameManagerStagePlayTest, TheFireButtonMovesTheHudOnlyWhenAShellLeaves) {
    StartAt(0);
    gm->cannon->remainingShells = 0;
    // The count is changed behind the HUD's back, so the text still shows the old number. A press
    // that fires nothing must leave that text as it is, not refresh it to 0.
    const std::string shown = hud().remainingShellsNumText;
    hud().OnFireButton();
    EXPECT_EQ(hud().uIState(), UI::PowerUp) << "no shell left: nothing flies, nothing to follow";
    EXPECT_EQ(hud().remainingShellsNumText, shown);

    gm->cannon->remainingShells = 2;
    hud().OnFireButton();
    ASSERT_EQ(hud().uIState(), UI::Fire);
    EXPECT_EQ(hud().remainingShellsNumText, "1");
    // A press during the flight must not spend a shell: the count stays at 1, where a second shot
    // would have made it 0.
    hud().OnFireButton();  // the shot is still flying
    EXPECT_EQ(gm->cannon->remainingShells, 1);
    EXPECT_EQ(hud().remainingShellsNumText, "1");
    EXPECT_EQ(hud().uIState(), UI::Fire);
}

TEST_F(GameManagerStagePlayTest, AShotEndingWhileTheControllerGoesStartsNoWait) {
    StartAt(0);
    hud().OnFireButton();
    ScopedLogCapture capture;
    // Held separately so the cannon can still be reached once the controller has been destroyed.
    Ref<Cannon> cannon = gm->cannon;
    scene->Destroy(gm->gameObject());  // the scene ending under a flying shot
    cannon->fireEndedAction();
    // The message after << is evaluated only when the check fails, which means the list has an
    // entry and front() is valid.
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
    EXPECT_EQ(hud().uIState(), UI::Fire) << "nothing to watch any more";
}

TEST_F(GameManagerStagePlayTest, AClearDuringTheViewTimeHidesTheTapHintForGood) {
    // Progress 1 is a target stage, so broken targets decide it and the block count plays no part.
    StartAt(1);
    hud().OnFireButton();
    gm->cannon->fireEndedAction();
    // StartAt left 3 targets, so this hit leaves 2 and the stage goes on. The count is then set to
    // 1 so that the next hit is the last.
    gm->city->OnTargetBroken();  // not the last
    EXPECT_FALSE(gm->isGameEnded);
    gm->city->SetTargetNum(3, 1);
    gm->city->OnTargetBroken();  // the last
    EXPECT_TRUE(gm->isGameEnded);
    // Lets the view time that began before the clear run out. Its end must neither show the hint
    // nor open the tap, because the stage is already over.
    Seconds(gm->minTimeLookingCity);
    EXPECT_FALSE(hud().tapToNextShown());
    EXPECT_FALSE(gm->isFireEnd);
}

TEST_F(GameManagerStagePlayTest, AdditionalShellsUpgradeAddsOneShellAtOnce) {
    StartAt(0);
    const int shells = gm->cannon->remainingShells;
    gm->levelUpManager->additionalShellsLevelUpAction();
    EXPECT_EQ(gm->cannon->remainingShells, shells + 1);
    EXPECT_EQ(hud().remainingShellsNumText, std::to_string(shells + 1));
}

// ---- The decisive tap --------------------------------------------------------------------

struct DecisiveTap {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    int progress;    // 0 breakage, 1 target, 2 boss
    bool cleared;
    bool atOnce;     // the result opens within the tap
    float opensBy;   // otherwise: seconds after the tap by which it has opened
    // Looked up as an object name, so the spelling must match the scene's exactly.
    const char* panel;
};

// gtest picks this overload up to print a row by its name; without it a failure would show the
// struct as raw bytes.
void PrintTo(const DecisiveTap& t, std::ostream* os) { *os << t.name; }

class DecisiveTapTest : public GameManagerStagePlayTest, public ::testing::WithParamInterface<DecisiveTap> {};

TEST_P(DecisiveTapTest, OpensItsResult) {
    const DecisiveTap& t = GetParam();
    StartAt(t.progress);
    LastShotWatched();
    // Sets the targets left to 0 without reporting a hit. OnTargetBroken would start the clear by
    // itself, and then the tap would not be what decides.
    if (t.cleared) gm->city->SetTargetNum(3, 0);
    Tap();
    EXPECT_FALSE(hud().tapToNextShown());
    if (t.atOnce) {
        EXPECT_EQ(gm->nowScene(), S::RESULT) << "no sweep, no pause";
    } else {
        EXPECT_EQ(gm->nowScene(), S::MAIN_GAME) << "the sweep comes first";
        // Looks 0.2 s before the limit and again 0.1 s after it. With opensBy 1.5 the scene must
        // still be the main game at 1.3 s and be the result at 1.6 s.
        Frames(static_cast<int>((t.opensBy - 0.2f) / FRAME));
        EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
        Frames(static_cast<int>(0.3f / FRAME));
        EXPECT_EQ(gm->nowScene(), S::RESULT);
    }
    EXPECT_TRUE(ResultPanel(t.panel)) << t.panel;
}

// The boss rows open their result inside the tap, so their opensBy is not read. The other rows
// wait for the sweep and a delay.
INSTANTIATE_TEST_SUITE_P(
    BossAndOther, DecisiveTapTest,
    ::testing::Values(DecisiveTap{"BossCleared", 2, true, true, 0, "Boss"},
                      DecisiveTap{"BossNotCleared", 2, false, true, 0, "Failled"},
                      // the sweep (a frame), then the clear delay
                      DecisiveTap{"OtherCleared", 1, true, false, 1.5f, "Clear"},
                      // the sweep, then the 1-second pause
                      DecisiveTap{"OtherNotCleared", 1, false, false, 1.0f, "Failled"}),
    [](const ::testing::TestParamInfo<DecisiveTap>& row) { return std::string(row.param.name); });

TEST_F(GameManagerStagePlayTest, ABreakageStageWithoutBlocksCountsAsClearedAtTheFirstCheck) {
    StartAt(0);
    // With no blocks there is no share left to compare with the quota, and the check has to answer
    // cleared.
    SetBlocks(0, 0);
    EXPECT_TRUE(gm->ReslutCheck(1));
    // The quota includes its limit: 60 of 100 broken leaves exactly 40 % and clears, while 59
    // leaves 41 % and does not.
    SetBlocks(100, 60);
    EXPECT_TRUE(gm->ReslutCheck(1)) << "40 % left of a 40 % quota";
    SetBlocks(100, 59);
    EXPECT_FALSE(gm->ReslutCheck(1));
    // The blocks still miss the quota here, so the true result can only come from the shells.
    gm->cannon->remainingShells = 0;
    EXPECT_TRUE(gm->ReslutCheck(0)) << "no shells left decides it too";
}

// ---- Several clear triggers --------------------------------------------------------------

TEST_F(GameManagerStagePlayTest, TwoTriggersInOneFrameGiveOneResultOneRewardOneEvent) {
    StartAt(0);
    // Starting from 0 makes the balance at the end equal to the reward, so a double payment would
    // show as 200.
    gm->haveCoin = 0;
    bool waitRan = false;
    // An unrelated wait that comes due after the result has opened. Dropping the duplicate clear
    // must not drop this one too.
    gm->WaitFunctionSeconds([&] { waitRan = true; }, 2.5f);
    SetBlocks(100, 70);
    BreakegeRatioGauge* gauge = hud().breakegeRatioGauge();
    gauge->clearAction();
    gauge->clearAction();
    Seconds(gm->clearWaitTime);
    EXPECT_EQ(gm->nowScene(), S::RESULT);
    Seconds(2.0f);
    EXPECT_EQ(gm->progressCondtion, 1);
    EXPECT_EQ(gm->playerCoin(), 100) << "the reward is paid once";
    EXPECT_EQ(analytics.Count(Ev::LevelUp, "stage"), 1);
    EXPECT_TRUE(waitRan) << "the cancel is for delayed calls only";
}

TEST_F(GameManagerStagePlayTest, TwoTriggersInOneStageGiveOneResult) {
    StartAt(1);
    gm->city->SetTargetNum(3, 1);
    gm->city->OnTargetBroken();  // GameClear now
    // Half a second is less than the clear delay, so the second trigger arrives while the first
    // result is still pending.
    Seconds(0.5f);
    gm->city->OnTargetBroken();  // and again, half a second later
    Seconds(3.0f);
    EXPECT_EQ(gm->nowScene(), S::RESULT);
    EXPECT_EQ(gm->progressCondtion, 2);
    EXPECT_EQ(analytics.Count(Ev::LevelUp, "stage"), 1);
    EXPECT_EQ(gm->playerCoin(), 150);
}

TEST_F(GameManagerStagePlayTest, ASweepEndingAfterTheResultDoesNotClearAgain) {
    StartAt(0);
    LastShotWatched();
    SetBlocks(100, 70);
    Tap();  // the sweep starts; it ends next frame
    // Opens the result by hand while the sweep is still running, so the sweep ends on a stage that
    // is already decided.
    gm->ToClearResult();  // the gauge's clear came due meanwhile
    ASSERT_EQ(gm->nowScene(), S::RESULT);
    // Long enough for a second clear, started by the end of the sweep, to open its result and pay
    // again.
    Seconds(2 * gm->clearWaitTime);
    EXPECT_EQ(gm->nowScene(), S::RESULT);
    EXPECT_EQ(gm->progressCondtion, 1) << "progress moves once";
    EXPECT_EQ(gm->playerCoin(), 100) << "the reward is paid once";
    EXPECT_EQ(analytics.Count(Ev::LevelUp, "stage"), 1);
    EXPECT_FALSE(Find("ClearEffect")) << "no second clear replays the effect";
}

TEST_F(GameManagerStagePlayTest, ATitleButtonWhileAClearResultIsPendingLeavesNoResult) {
    StartAt(0);
    // Starts the delayed clear, and the title button follows before it comes due. Leaving the
    // stage has to cancel it.
    hud().breakegeRatioGauge()->clearAction();
    hud().titleButtonAction();
    Frames(2);
    // Taken after the title has set up its own city. If the old clear still ran and replaced the
    // city, the comparison at the end would fail.
    Ref<City> titleCity = gm->city;
    ASSERT_TRUE(titleCity);
    Seconds(2 * gm->clearWaitTime);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_TRUE(title().gameObject()->activeSelf());
    EXPECT_FALSE(result().gameObject()->activeSelf());
    EXPECT_EQ(gm->progressCondtion, 0);
    EXPECT_EQ(gm->playerCoin(), 0);
    EXPECT_EQ(analytics.Count(Ev::LevelUp, "stage"), 0);
    EXPECT_TRUE(gm->city == titleCity) << "the title's city is left alone";
}

TEST_F(GameManagerStagePlayTest, ATitleButtonDuringThePauseBeforeAFailureLeavesNoResult) {
    StartAt(1);
    LastShotWatched();
    Tap();
    // The sweep takes about one frame, so after 3 frames the failure's 1-second pause is pending.
    // The 1.5 s below would be enough for it to fire.
    Frames(3);  // the sweep has ended; the pause runs
    hud().titleButtonAction();
    Seconds(1.5f);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(analytics.Count(Ev::GameOver), 0);
    EXPECT_FALSE(result().gameObject()->activeSelf());
}

// ---- Results and the cycle ---------------------------------------------------------------

TEST_F(GameManagerStagePlayTest, RewardIsCeiledInSinglePrecision) {
    // Coin level 2 gives a factor of 1.1f, which is slightly more than 1.1. In float 150 * 1.1f
    // rounds to exactly 165, while in double the tiny excess would survive and ceil would give
    // 166.
    StartAt(1, [](Store& s) { s.SetInt("GetCoinLevel", 2); });
    ASSERT_EQ(gm->levelUpManager->status_getCoin(), 1.1f);
    gm->haveCoin = 0;
    gm->city->SetTargetNum(3, 1);
    gm->city->OnTargetBroken();
    Seconds(gm->clearWaitTime);
    ASSERT_EQ(gm->nowScene(), S::RESULT);
    EXPECT_EQ(result().getCoinInGame(), 165);
    EXPECT_EQ(gm->playerCoin(), 165) << "the clear panel credits at once";
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 165) << "shown before the result entry saves";
    EXPECT_EQ(OnDisk().GetString("LastPlayStage", "?"), "") << "the cleared stage is forgotten";
}

TEST_F(GameManagerStagePlayTest, CycleEndResetsSixKindsAndKeepsCoinGainCoinsAndCount) {
    StartAt(2, [](Store& s) {
        s.SetInt("clearCount", 0);
        s.SetInt("HaveCoin", 50);
        for (const char* key : {"ExplosionPowerLevel", "ExplosionRadiusLevel", "GetCoinLevel", "AdditionalShellsNum",
                                "RapidFireNum", "ShotgunShellsNum", "PierecePower"})
            s.SetInt(key, 5);
    });
    // One target in all and one left, so a single hit completes the last stage of the cycle.
    gm->city->SetTargetNum(1, 1);
    gm->city->OnTargetBroken();
    Seconds(2 * gm->clearWaitTime);
    ASSERT_EQ(gm->nowScene(), S::RESULT);
    EXPECT_EQ(gm->progressCondtion, 0);
    EXPECT_EQ(gm->clearCount, 1);
    // NONE_OR_NUM ends the enum and serves as the number of kinds. Every level was seeded with 5;
    // the coin gain keeps it and the others fall back to 1.
    for (int i = 0; i < static_cast<int>(Kind::NONE_OR_NUM); ++i) {
        auto kind = static_cast<Kind>(i);
        EXPECT_EQ(gm->levelUpManager->GetLevel(kind), kind == Kind::GET_COIN ? 5 : 1) << i;
    }
    // Uses the same float arithmetic as the reward. The factor can be read after the reset because
    // the coin gain level survives it.
    const int award = static_cast<int>(std::ceil(gm->levelUpManager->status_getCoin() * 1000.0f));
    EXPECT_EQ(result().getCoinInGame(), award) << "the reward of the last position, although progress is already 0";
    EXPECT_EQ(gm->playerCoin(), 50 + award) << "the boss panel pays when it opens";
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 50 + award) << "and the result entry's save keeps it";
    EXPECT_TRUE(gm->isFirstUfoApper());
    EXPECT_EQ(OnDisk().GetInt("FirstUFO", -1), 1);
    EXPECT_EQ(OnDisk().GetInt("clearCount", -1), 1);
}

TEST_F(GameManagerStagePlayTest, OnlyTheFirstCompletedCycleOwesTheUfo) {
    // One cycle is already complete, so this one raises the count to 2 and must not set the flag
    // again.
    StartAt(2, [](Store& s) { s.SetInt("clearCount", 1); });
    gm->city->SetTargetNum(1, 1);
    gm->city->OnTargetBroken();
    Seconds(2 * gm->clearWaitTime);
    EXPECT_EQ(gm->clearCount, 2);
    EXPECT_FALSE(gm->isFirstUfoApper());
    EXPECT_EQ(OnDisk().GetInt("FirstUFO", -1), 0);
}

struct UfoRoll {
    const char* name;
    int clearCount;
    // Seeds the saved FirstUFO flag: 1 means a UFO is still due whatever the draw says.
    int owed;
    float draw;
    bool retry;
    bool ufo;
    // How many random values the start may consume, so a needless draw fails the row even when the
    // UFO's state is right.
    int draws;
};

void PrintTo(const UfoRoll& r, std::ostream* os) { *os << r.name; }

class UfoRollTest : public GameManagerStagePlayTest, public ::testing::WithParamInterface<UfoRoll> {};

TEST_P(UfoRollTest, BringsTheUfoIn) {
    const UfoRoll& r = GetParam();
    // Seeds and boots without StartAt because StartGame is itself the call under test in most
    // rows.
    Seed([&](Store& s) {
        s.SetInt("clearCount", r.clearCount);
        s.SetInt("FirstUFO", r.owed);
        s.SetInt("progressCondition", 1);
    });
    Boot();
    Frames(1);
    if (r.retry) {
        StartGame();
        gm->city->SetTargetNum(3, 3);
        LastShotWatched();
        Tap();
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
        // The first start may already have brought the UFO in. Hiding it shows whether the retry
        // turns it on again.
        gm->city->ufo_Space->SetActive(false);
    }
    // Set after the setup, so draws made by booting or by the first start are not counted.
    random.values = {r.draw};
    random.valueDraws = 0;
    if (r.retry)
        result().retryAction();
    else
        StartGame();
    EXPECT_EQ(gm->city->ufo_Space->activeSelf(), r.ufo);
    EXPECT_EQ(random.valueDraws, r.draws);
    if (r.ufo) {
        // Once the UFO has appeared the debt is paid, in memory and in the store.
        EXPECT_FALSE(gm->isFirstUfoApper());
        EXPECT_EQ(store().GetInt("FirstUFO", -1), 0);
    }
}

// The chance includes its limit: 0.3 brings the UFO and 0.31 does not. Before the first completed
// cycle nothing is drawn, and after it one value is drawn even when a UFO is owed.
INSTANTIATE_TEST_SUITE_P(
    Table, UfoRollTest,
    ::testing::Values(UfoRoll{"NoCycleNoFlag", 0, 0, 0.0f, false, false, 0},
                      UfoRoll{"NoCycleOwed", 0, 1, 1.0f, false, true, 0},
                      UfoRoll{"DrawAtTheChance", 1, 0, 0.3f, false, true, 1},
                      UfoRoll{"DrawAboveTheChance", 1, 0, 0.31f, false, false, 1},
                      UfoRoll{"OwedWinsOverALostDraw", 2, 1, 0.9f, false, true, 1},
                      UfoRoll{"RetryRollsNothing", 1, 0, 0.0f, true, false, 0}),
    [](const ::testing::TestParamInfo<UfoRoll>& row) { return std::string(row.param.name); });

TEST_F(GameManagerStagePlayTest, RetryKeepsTheBrokenBlocksAndRefillsTheShells) {
    StartAt(0);
    // 30 broken blocks leave 70 %, well above the 40 % quota, so the last tap ends in a failure.
    SetBlocks(100, 30);
    LastShotWatched();
    Tap();
    ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
    EXPECT_EQ(analytics.Count(Ev::GameOver), 1);
    // Kept to prove that the retry goes on with the same city object and not with an equal new
    // one.
    Ref<City> failed = gm->city;
    result().retryAction();
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
    EXPECT_TRUE(gm->isRetryed);
    EXPECT_TRUE(gm->city == failed);
    EXPECT_EQ(gm->city->breakedBlockNum, 30);
    EXPECT_EQ(gm->cannon->remainingShells,
              gm->cannon->initRemainingShells + gm->levelUpManager->status_additionalShellsNum());
    // No entry animation on a retry: the ratio updates start at once and follow the city.
    SetBlocks(100, 65);
    Frames(2);
    // The clear has been noticed but its delay is still running, so the stage has ended while the
    // scene is unchanged.
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
    EXPECT_TRUE(gm->isGameEnded) << "the gauge saw 35 % of a 40 % quota";
}

TEST_F(GameManagerStagePlayTest, FailureToTitleAndTheTitleButtonResetProgressOnly) {
    for (bool viaTitleButton : {false, true}) {
        SCOPED_TRACE(viaTitleButton ? "title button" : "failure to title");
        // Drops the scene of the previous pass before booting again; the seeding then overwrites
        // what that pass saved.
        scene.reset();
        StartAt(1, [](Store& s) {
            s.SetInt("clearCount", 3);
            s.SetInt("HaveCoin", 400);
            s.SetInt("ExplosionPowerLevel", 4);
        });
        if (viaTitleButton) {
            hud().titleButtonAction();
            // The default -9 tells a missing key from the stored -1.
            EXPECT_EQ(OnDisk().GetInt("LastPlayStage", -9), -1) << "the left stage is forgotten at once";
        } else {
            LastShotWatched();
            Tap();
            ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
            result().onEnd(false);
        }
        Frames(2);
        EXPECT_EQ(gm->nowScene(), S::TITLE);
        EXPECT_EQ(gm->progressCondtion, 0);
        EXPECT_EQ(gm->clearCount, 3);
        EXPECT_EQ(gm->playerCoin(), 400);
        EXPECT_EQ(gm->levelUpManager->GetLevel(Kind::EXPLOSITON_POWER), 4);
        EXPECT_EQ(gm->city->clearType, ST::BREAKEGE_RATIO_STAGE) << "a stage of the first type";
    }
}

}  // namespace
}  // namespace tt::test
