/*
 * Plays whole stages to their result and checks what the result screen shows, credits, stores and
 * hands back. StartAt seeds the save, boots the scene and starts a stage; ClearBreakage, ClearBoss
 * or Fail then forces the outcome and waits for the result scene. Once there, CountHandBacks wraps
 * the stored continuations, so a test can count hand-backs while the real ones still move the game
 * on. Coins are compared in three places that change at different times: the label, the manager's
 * balance and the save on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ScreenFixture.h"

namespace tt::test {
namespace {

using S = GameManager::Scene;
using Ev = AnalyticsEventKind;

class ResultUITest : public ScreenFixture {
public:
    int nexts = 0;
    int ends = 0;
    int retries = 0;

    // The save is seeded before the scene boots, so the game starts from these values. The stage
    // then gets 100 blocks with none broken and three targets still standing, which keeps it from
    // clearing before a test asks for it.
    void StartAt(int progress, const std::function<void(Store&)>& more = {}) {
        Seed([&](Store& s) {
            s.SetInt("progressCondition", progress);
            if (more) more(s);
        });
        BootScreens();
        Frames(1);
        StartGame();
        SetBlocks(100, 0);
        gm->city->SetTargetNum(3, 3);
    }
    /// Wraps the continuations the router stored, so the test sees each hand-back.
    void CountHandBacks() {
        // Copies the originals before replacing them, so each wrapper can count and then pass the
        // call on. Run it once per stored set: a second run would wrap the wrappers and count each
        // hand-back twice.
        auto next = result().onNext;
        auto end = result().onEnd;
        auto retry = result().retryAction;
        result().onNext = [this, next] {
            ++nexts;
            if (next) next();
        };
        result().onEnd = [this, end](bool seenAd) {
            ++ends;
            if (end) end(seenAd);
        };
        result().retryAction = [this, retry] {
            ++retries;
            if (retry) retry();
        };
    }
    void ClearBreakage() {
        SetBlocks(100, 70);  // 30 % standing: below the first stage's 40 %
        // Calls the gauge's clear callback directly instead of waiting for its animation to report
        // the clear.
        hud().breakegeRatioGauge()->clearAction();
        // A failed ASSERT leaves only this helper, not the test that called it; the hand-backs
        // then stay unwrapped and their counters remain at 0.
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
        CountHandBacks();
    }
    void ClearBoss() {
        // One target remains, so the single break reported next is the one that finishes the boss
        // stage.
        gm->city->SetTargetNum(1, 1);
        gm->city->OnTargetBroken();
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
        CountHandBacks();
    }
    void Fail() {
        // Leaves a single shell, so that the shot ended next uses up the stage's supply and the
        // result is a failure.
        gm->cannon->remainingShells = 1;
        EndShotAndWatch();
        hud().OnSnipeTouchAria({540, 960});
        ASSERT_TRUE(RunUntil([&] { return gm->nowScene() == S::RESULT; }));
        CountHandBacks();
    }
    // A path that finds nothing counts as not shown, so a negative check also passes for a
    // misspelt path. Label and LeaveButton dereference what they find and need the element to
    // exist.
    bool Shown(const char* path) {
        GameObject* go = ResultPart(path);
        return go && go->activeInHierarchy();
    }
    std::string Label(const char* path) { return ResultPart<Text>(path)->text; }
    Button& LeaveButton(const char* path) { return *ResultPart<Button>(path); }
    /// Waits for the leave button, then taps it.
    void Leave(const char* path) {
        ASSERT_TRUE(RunUntil([&] { return Shown(path); }, 120));
        TapOn(*ResultPart(path));
    }
    // The counter has two permanent children, its sounds, so three children mean one coin in
    // flight.
    int FlyingCoins(const char* counter) { return static_cast<int>(ResultPart(counter)->children().size()) - 2; }
};

// ---- The clear panel ---------------------------------------------------------------------

TEST_F(ResultUITest, TheClearPanelShowsTheStageTheOldBalanceAndTheAwardAlreadyStored) {
    StartAt(0, [](Store& s) { s.SetInt("HaveCoin", 200); });
    ClearBreakage();
    EXPECT_TRUE(Shown("NormalStagePanel/Clear"));
    EXPECT_FALSE(Shown("NormalStagePanel/Failled"));
    EXPECT_FALSE(Shown("Boss"));
    EXPECT_EQ(result().clearStageNumber->shownDigit(), 1) << "the first stage of the cycle";
    EXPECT_EQ(Label("NormalStagePanel/Balance/Count"), "200") << "the balance before the award";
    EXPECT_EQ(Label("NormalStagePanel/Award"), "+100");
    EXPECT_TRUE(Shown("NormalStagePanel/Award"));
    // The award is credited as the panel opens, 200 + 100 = 300, while the label still reads 200
    // until the coins have been counted.
    EXPECT_EQ(gm->playerCoin(), 300);
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 300) << "credited before the result entry's save";
    EXPECT_TRUE(Shown("Gauge"));
    EXPECT_FALSE(Shown("TargetNum"));
    EXPECT_FALSE(Shown("NormalStagePanel/Clear/AdButton")) << "no ad offer in this game";
}

TEST_F(ResultUITest, TheClearExitCountsShowsTheStepAndGoesOnOnce) {
    StartAt(0, [](Store& s) { s.SetInt("HaveCoin", 200); });
    ClearBreakage();
    EXPECT_FALSE(Shown("NormalStagePanel/Clear/NoThanks")) << "the leave button comes after a delay";
    // The two waits bracket the delay: 0.1 s before it the button must be hidden, and 0.05 s after
    // it the button must be there.
    Seconds(result().buttonApperSeconds - 0.1f);
    EXPECT_FALSE(Shown("NormalStagePanel/Clear/NoThanks"));
    Seconds(0.15f);
    ASSERT_TRUE(Shown("NormalStagePanel/Clear/NoThanks"));
    // Press skips the input path and runs no frame, which is what puts both presses into the same
    // one. A tap would take two frames.
    LeaveButton("NormalStagePanel/Clear/NoThanks").Press();
    LeaveButton("NormalStagePanel/Clear/NoThanks").Press();  // a second press in the same frame
    EXPECT_TRUE(Shown("TouchSuppress"));
    EXPECT_EQ(FlyingCoins("NormalStagePanel/RewardCoin"), 1);
    // The count ends 1.8 s plus 0.1 s per coin after the start. An award of 100 sends one coin, so
    // that is 1.9 s, with 0.05 s to spare.
    Seconds(1.8f + 0.1f + 0.05f);
    EXPECT_EQ(Label("NormalStagePanel/Balance/Count"), "300") << "the count ends on the new balance";
    EXPECT_TRUE(Shown("ProgressHolder/Progress"));
    EXPECT_TRUE(result().progressUI->IsLit(0));
    EXPECT_EQ(nexts, 0);
    // The track needs 0.4 s to drop in, 0.5 s for one step and 1.5 s for the hold, 2.4 s in all
    // before the hand-back.
    Seconds(0.4f + 0.5f + 1.5f);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME) << "the next stage";
    EXPECT_EQ(gm->progressCondtion, 1);
    SetBlocks(100, 0);  // the next stage, far from its clear
    Seconds(2.0f);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(gm->playerCoin(), 300) << "credited once";
}

// ---- The boss panel and the presentation ---------------------------------------------------

TEST_F(ResultUITest, TheBossExitCountsShowsTheGoalThenPresentsTheNewCannon) {
    StartAt(5, [](Store& s) { s.SetInt("HaveCoin", 50); });
    ClearBoss();
    EXPECT_TRUE(Shown("Boss"));
    EXPECT_FALSE(Shown("NormalStagePanel"));
    EXPECT_EQ(Label("Boss/BossBalance/Count"), "50") << "the label starts at the old balance";
    EXPECT_EQ(Label("Boss/BossAward"), "+1000");
    EXPECT_EQ(gm->playerCoin(), 1050) << "credited when the panel opens";
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 1050) << "a quit on the panel keeps the award";
    EXPECT_TRUE(Shown("TargetNum"));
    Leave("Boss/NoThanks");
    Seconds(1.8f + 0.5f + 0.1f);  // five coins
    EXPECT_EQ(Label("Boss/BossBalance/Count"), "1050") << "the count ends on the new balance";
    EXPECT_EQ(gm->playerCoin(), 1050) << "not credited again at the count's end";
    ASSERT_TRUE(RunUntil([&] { return Shown("NewFireTypeUI"); }, 300)) << "after the goal";
    EXPECT_TRUE(result().progressUI->IsLit(5));
    EXPECT_FALSE(Shown("ProgressHolder/Progress"));
    // The scene's fire type list asks for 0, 1, 2 and 3 clears. This clear is the first, which
    // matches the second entry, Rapid Fire.
    EXPECT_EQ(ResultPart<Text>("NewFireTypeUI/Obi/Text")->text, "Rapid Fire") << "the first cycle unlocks rapid fire";
    EXPECT_EQ(gm->unusedFiretypeList, std::vector<FireType>{FireType::RAPID_FIRE});

    GameObject* toNext = ResultPart("NewFireTypeUI/ToNext");
    // The waits bracket the moment the button becomes clickable: the tap after 1.9 s must do
    // nothing, and the one after a further 0.3 s must hand back.
    Seconds(1.9f);
    TapOn(*toNext);
    EXPECT_EQ(ends, 0) << "not clickable before the banner is in";
    Seconds(0.3f);
    TapOn(*toNext);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    Seconds(2.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gm->playerCoin(), 1050);
}

TEST_F(ResultUITest, WithEveryTypeOwnedTheCycleEndPaysABonusAndStoresIt) {
    StartAt(5, [](Store& s) {
        // The last fire type needs 3 clears, so at 4 all of them are owned and the presentation
        // has only coins to give.
        s.SetInt("clearCount", 4);  // this clear finishes cycle 5
        s.SetInt("GetCoinLevel", 2);
        s.SetInt("HaveCoin", 0);
    });
    ClearBoss();
    const float factor = gm->levelUpManager->status_getCoin();
    const int award = static_cast<int>(std::ceil(factor * 1000.0f));
    // The bonus grows by 500 for each cycle past the fourth: cycle 5 gives 1500 before the factor.
    // The coin level scales award and bonus alike, and each is rounded up separately before they
    // are summed.
    const int bonus = static_cast<int>(std::ceil(factor * static_cast<float>(1000 + 500 * (5 - 4))));
    Leave("Boss/NoThanks");
    ASSERT_TRUE(RunUntil([&] { return Shown("NewFireTypeUI"); }, 400));
    EXPECT_EQ(ResultPart<Text>("NewFireTypeUI/Obi/Text")->text, "+" + std::to_string(bonus));
    EXPECT_EQ(gm->playerCoin(), award + bonus);
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), award + bonus) << "the bonus is stored at once";
    EXPECT_TRUE(Shown("NewFireTypeUI/BigCoin"));
    EXPECT_TRUE(gm->unusedFiretypeList.empty());
    Seconds(2.2f);
    TapOn(*ResultPart("NewFireTypeUI/ToNext"));
    EXPECT_EQ(gm->playerCoin(), award + bonus) << "credited once";
}

// ---- The failure panel -------------------------------------------------------------------

TEST_F(ResultUITest, AFailureOffersItsRetryOnceAndLeavesAfterTheDelay) {
    StartAt(2);
    Fail();
    EXPECT_TRUE(Shown("NormalStagePanel/Failled"));
    EXPECT_FALSE(Shown("NormalStagePanel/Award"));
    EXPECT_EQ(FlyingCoins("NormalStagePanel/RewardCoin"), 0) << "no coins for a failure";
    EXPECT_TRUE(Shown("NormalStagePanel/Failled/YetContinue"));
    EXPECT_FALSE(Shown("NormalStagePanel/Failled/AlreadyRetry"));
    ASSERT_EQ(analytics.Count(Ev::AdOffer), 1);
    // Reads the newest event, so this also requires that nothing is logged after the offer.
    EXPECT_EQ(*analytics.events().back().params.Find("failled"), AnalyticsValue("retry"));
    LeaveButton("NormalStagePanel/Failled/YetContinue/RetryButton").Press();
    EXPECT_EQ(retries, 0) << "the retry button is never interactable";
    EXPECT_FALSE(Shown("NormalStagePanel/Failled/YetContinue/ToMenu"));
    Leave("NormalStagePanel/Failled/YetContinue/ToMenu");
    EXPECT_TRUE(result().progressUI->IsLit(2)) << "the reset walks back from the failed stage";
    // Walking back from stage 2 takes two steps: 0.4 + 2 × 0.5 + 1.5 = 2.9 s, plus 0.1 s to spare.
    Seconds(0.4f + 2 * 0.5f + 1.5f + 0.1f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_EQ(gm->progressCondtion, 0);
}

TEST_F(ResultUITest, AfterAUsedContinueTheLeaveButtonWorksAtOnceAndNothingIsOffered) {
    StartAt(2);
    Fail();
    // Calls the continuation directly, because the retry button does not react to a press. It
    // returns the game to the same stage with the retry marked as used.
    result().retryAction();
    ASSERT_EQ(gm->nowScene(), S::MAIN_GAME);
    ASSERT_TRUE(gm->isRetryed);
    Fail();
    EXPECT_TRUE(Shown("NormalStagePanel/Failled/AlreadyRetry"));
    EXPECT_FALSE(Shown("NormalStagePanel/Failled/YetContinue"));
    EXPECT_EQ(analytics.Count(Ev::AdOffer), 1) << "only the first failure offered";
    ASSERT_TRUE(Shown("NormalStagePanel/Failled/AlreadyRetry/ContinueToMenu"));
    // No wait comes before this tap: after a used retry the leave button has to work as soon as
    // the panel is up.
    TapOn(*ResultPart("NormalStagePanel/Failled/AlreadyRetry/ContinueToMenu"));
    EXPECT_TRUE(Shown("TouchSuppress"));
}

TEST_F(ResultUITest, AFailureAtTheFirstStageHandsBackAtOnceAndOnlyOnce) {
    StartAt(0);
    Fail();
    Seconds(result().buttonApperSeconds + 0.05f);
    Button& leave = LeaveButton("NormalStagePanel/Failled/YetContinue/ToMenu");
    // No frame runs between the press and the check, so the hand-back has to happen inside the
    // press itself. A reset from stage 0 has nothing to walk and ends at once.
    leave.Press();
    EXPECT_EQ(ends, 1) << "no walk from stage 0";
    leave.Press();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gm->nowScene(), S::TITLE);
}

}  // namespace
}  // namespace tt::test
