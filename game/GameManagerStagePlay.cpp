// Stage play: the shot cycle, the clear triggers, the results and their continuations.
#include <cmath>

#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/core/Log.h"
#include "platform/analytics/Analytics.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "ui/MainGameUI.h"

namespace tt {

namespace {
// Seconds between the end of the sweep and the failed result.
constexpr float FALL_RESULT_PAUSE = 1.0f;
constexpr const char* STAGE_EVENT = "stage";
}  // namespace

// ---- The shot cycle ----------------------------------------------------------------------

void GameManager::OnSnipeTouchAria(Vec2 touchPos, bool isFireNow) {
    if (!isFireEnd) {
        if (cannon) cannon->Snipe(touchPos, isFireNow);
        return;
    }
    // Used up at once, so a second touch aims instead of running the end check again.
    isFireEnd = false;
    MainGameUI* hud = Hud();
    // ReslutCheck(0) asks whether the stage is over, ReslutCheck(1) whether it was won. A boss
    // stage goes straight to its result; the other types sweep the breaking blocks first and are
    // judged on the city as the sweep leaves it.
    if (ReslutCheck(0)) {
        if (city && city->clearType == City::StageType::BOSS_STAGE) {
            if (ReslutCheck(1))
                ToClearResult();
            else
                ToFallResult();
        } else {
            if (cannon) cannon->GameEndMethod();
            if (city)
                city->DeleteBreakingBlock([this] {
                    // The sweep can outlast a clear that happened meanwhile: act in play only.
                    if (scene != Scene::MAIN_GAME) return;
                    if (ReslutCheck(1))
                        GameClear(false);
                    else
                        WaitFunctionSeconds([this] { ToFallResult(); }, FALL_RESULT_PAUSE);
                });
        }
        if (hud) hud->HideTapToNext();
        return;
    }
    // Neither cleared nor out of shells: the stage goes on with a new shot, starting from the
    // power-up choice.
    if (cannon) cannon->FireInit();
    if (hud) {
        hud->SwithcUIState(MainGameUI::UI_State::PowerUp);
        hud->CheckPowerUpAdButton();
    }
}

// Fire() reports nothing back here, so the shell count before and after tells whether a shot was
// made.
void GameManager::OnFireButton() {
    if (!cannon) return;
    const int before = cannon->remainingShells;
    cannon->Fire();
    // No shell left the barrel (none left, or a shot still flying): the HUD stays as it is.
    if (cannon->remainingShells == before) return;
    if (MainGameUI* hud = Hud()) {
        hud->SetRemainingShellsNum(cannon->remainingShells);
        hud->SwithcUIState(MainGameUI::UI_State::Fire);
    }
}

void GameManager::OnFireEnded() {
    // A shot cut short by the scene's end (quitting mid-flight) has no view time to wait for.
    if (!isActiveAndEnabled() || isDestroying()) return;
    // The tap prompt comes from this task once the viewing time has passed; until then the HUD
    // stays in Wait.
    StartTask(FireEndCroutine());
    if (MainGameUI* hud = Hud()) hud->SwithcUIState(MainGameUI::UI_State::Wait);
}

void GameManager::OnSniping() {
    MainGameUI* hud = Hud();
    // Only PowerUp may turn into Snipe, so aiming calls in the Fire or Wait state leave the HUD
    // alone.
    if (hud && hud->uIState() == MainGameUI::UI_State::PowerUp) hud->SwithcUIState(MainGameUI::UI_State::Snipe);
}

// Gives the extra shells to the cannon in play at once, then shows the new count.
void GameManager::OnAdditionalShellsLevelUp() {
    if (!cannon) return;
    cannon->AddShellsNum();
    if (MainGameUI* hud = Hud()) hud->SetRemainingShellsNum(cannon->remainingShells);
}

FrameTask GameManager::FireEndCroutine() {
    co_await WaitSeconds{minTimeLookingCity};
    // GameClear may have run during the wait. Without this test the tap prompt would appear over
    // the clear effect, and a touch would start a second end check.
    if (isGameEnded) co_return;
    if (MainGameUI* hud = Hud()) hud->ShowTapToNext();
    isFireEnd = true;
}

// With checkFlg 1 the result is true only for a cleared stage. With another value it is also true
// when the main game has no shells left. Without a city nothing counts as cleared.
bool GameManager::ReslutCheck(int checkFlg) const {
    bool cleared = false;
    if (city) {
        switch (city->clearType) {
            case City::StageType::SNIPE_TARGET_STAGE:
            case City::StageType::BOSS_STAGE: cleared = city->remainingTargetNum() <= 0; break;
            // The quota is what may remain, not what must be broken: with stageClearRatio 30, a
            // remaining ratio of 30 clears the stage and 31 does not.
            case City::StageType::BREAKEGE_RATIO_STAGE: cleared = city->remainingRatio() <= stageClearRatio; break;
        }
    }
    if (checkFlg == 1) return cleared;
    return cleared || (scene == Scene::MAIN_GAME && cannon && cannon->remainingShells <= 0);
}

// ---- Clear triggers ----------------------------------------------------------------------

void GameManager::StartRatioStageUpdate() {
    // The gauge may deliver its end more than once; one update task is enough.
    if (ratioUpdateTask_ || !isActiveAndEnabled() || isDestroying()) return;
    // The kept handle is what the test above uses to refuse a second task.
    ratioUpdateTask_ = StartTask(RatioStageUpdate());
}

FrameTask GameManager::RatioStageUpdate() {
    while (true) {
        co_await NextFrame{};
        // Checked after each wait, as the scene or the city can change between frames. This is the
        // loop's only way out.
        if (scene != Scene::MAIN_GAME || !city || city->clearType != City::StageType::BREAKEGE_RATIO_STAGE) co_return;
        MainGameUI* hud = Hud();
        if (BreakegeRatioGauge* gauge = hud ? hud->breakegeRatioGauge() : nullptr) gauge->SetNowRatio(city->remainingRatio());
    }
}

// The scene test drops a signal that arrives once the result or the title is showing.
void GameManager::OnQuotaReached() {
    if (scene == Scene::MAIN_GAME) GameClear(false);
}

void GameManager::OnBreakTarget() {
    MainGameUI* hud = Hud();
    if (BreakTargetNum* row = hud ? hud->breakTargetUI() : nullptr) row->BreakTargetAnimStart();
    // The row above animates for every broken target, but only a stage in play can be cleared.
    // InStagePlay() has to imply a live city, because city is used here without a test.
    if (InStagePlay() && city->remainingTargetNum() <= 0) GameClear(city->clearType == City::StageType::BOSS_STAGE);
}

// Ends the cannon's part now and sweeps one frame later. The sweep gets no callback because
// GameClear times the result itself.
void GameManager::EndShotAndSweep() {
    if (cannon) cannon->GameEndMethod();
    WaitFunctionFrames(
        [this] {
            if (city) city->DeleteBreakingBlock({});
        },
        1);
}

// Starts the clear effects and times the way to the result. With clearWaitTime 2, a normal stage
// sweeps now and shows its result after 2 seconds; a boss stage sweeps after 2 and shows it after
// 4.
void GameManager::GameClear(bool isBossStage) {
    isGameEnded = true;
    if (clearEffectParticles) clearEffectParticles->SetActive(true);
    PlaySe(gameClearAudio.get());
    float delay = clearWaitTime;
    if (isBossStage) {
        WaitFunctionSeconds([this] { EndShotAndSweep(); }, clearWaitTime);
        delay = 2.0f * clearWaitTime;
    } else {
        EndShotAndSweep();
    }
    DeleteShellsList();
    // Uses Invoke, not a wait task, so the CancelInvoke in ToClearResult also removes a result
    // still pending from a second clear.
    Invoke("ToClearResult", [this] { ToClearResult(); }, delay);
}

// ---- Results -----------------------------------------------------------------------------

void GameManager::ToClearResult() {
    // A result belongs to a stage in play; a late trigger after the stage was left is void.
    if (!InStagePlay()) return;
    Analytics::Get().LevelUp(STAGE_EVENT);
    // Delayed calls only: the waits and the updates go on.
    CancelInvoke();
    ClearLastPlayStage();

    // Quota and index are taken before the position advances, since the result and the reward
    // belong to the stage just finished.
    const float quota = stageClearRatio;
    const int index = progressCondtion;
    ++progressCondtion;
    // The cycle is complete: with 5 stages, clearing position 4 gives 5, which wraps to 0, raises
    // clearCount and resets the power-ups listed below.
    if (progressCondtion >= playStageNum()) {
        progressCondtion = 0;
        ++clearCount;
        if (levelUpManager) {
            using Kind = LevelUpManager::PowerUpType;
            for (Kind kind : {Kind::EXPLOSITON_POWER, Kind::EXPLOSION_RADIUS, Kind::ADDITIONAL_SHELLS_NUM,
                              Kind::RAPID_FIRE_NUM, Kind::SHOTGUN_SHELLS_NUM, Kind::PIERECE_POWER})
                levelUpManager->LevelReset(kind);
        }
        // Only the first completed cycle sets this flag, in memory and in the store.
        if (clearCount == 1) {
            ufoFirstApperFlg = 1;
            SaveStore::Get().SetInt(SAVE_DATA_FIRST_UFO, 1);
        }
    }

    const float factor = levelUpManager ? levelUpManager->status_getCoin() : 1.0f;
    // A position without a reward entry earns 0 instead of reading past the list.
    const int base = index >= 0 && static_cast<size_t>(index) < clearRewardCoin.size()
                         ? clearRewardCoin[static_cast<size_t>(index)]
                         : 0;
    // Single precision on purpose: 1.1f × 150 is 165 there, 166 in double.
    const float scaled = factor * static_cast<float>(base);
    // Fractions round up in the player's favour: 1.25 × 10 = 12.5 pays 13.
    const int reward = static_cast<int>(std::ceil(scaled));

    if (uiManager) {
        const City::StageType type = city->clearType;
        if (type == City::StageType::SNIPE_TARGET_STAGE || type == City::StageType::BOSS_STAGE) {
            // The second number is the targets broken: 10 in all with 3 remaining gives 7.
            uiManager->ShowTargetResult(
                city->allTargetNum(), city->allTargetNum() - city->remainingTargetNum(), reward,
                [this] { ToNextStage(); }, [this](bool) { CycleEnd(); }, type == City::StageType::BOSS_STAGE);
        } else {
            uiManager->ShowRatioResult(quota, city->remainingRatio(), reward, [this] { ToNextStage(); }, {});
        }
    }
    const Scene before = scene;
    scene = Scene::RESULT;
    InitializeScene(false, before);
}

// Shows the result with reward 0 and an empty next-stage callback, so the way on from here is
// FailureToTitle.
void GameManager::ToFallResult() {
    // The call may come after FALL_RESULT_PAUSE, when the stage has already been cleared or left.
    if (!InStagePlay()) return;
    Analytics::Get().GameOver();
    const Scene before = scene;
    scene = Scene::RESULT;
    InitializeScene(false, before);
    if (!uiManager || !city) return;
    const City::StageType type = city->clearType;
    if (type == City::StageType::SNIPE_TARGET_STAGE || type == City::StageType::BOSS_STAGE)
        uiManager->ShowTargetResult(city->allTargetNum(), city->allTargetNum() - city->remainingTargetNum(), 0, {},
                                    [this](bool) { FailureToTitle(); }, false);
    else
        uiManager->ShowRatioResult(stageClearRatio, city->remainingRatio(), 0, {}, [this](bool) { FailureToTitle(); });
}

// ---- Continuations -----------------------------------------------------------------------

void GameManager::ToNextStage() {
    if (city) Component::scene()->Destroy(city->gameObject());
    // Destroy takes effect at the frame's end, so without this reset the code run by
    // InitializeScene would still see the old city.
    city.reset();
    scene = Scene::MAIN_GAME;
    InitializeScene(false, Scene::RESULT);
}

// Leaves progressCondtion alone, because ToClearResult moved it before the result was shown.
void GameManager::CycleEnd() {
    ClearLastPlayStage();
    if (city) Component::scene()->Destroy(city->gameObject());
    city.reset();
    scene = Scene::TITLE;
    InitializeScene(false, Scene::RESULT);
    Analytics::Get().LevelComplete(STAGE_EVENT);
}

// A failure restarts the sequence from position 0. The city is not destroyed here, unlike in
// ToNextStage and CycleEnd.
void GameManager::FailureToTitle() {
    ClearLastPlayStage();
    progressCondtion = 0;
    scene = Scene::TITLE;
    InitializeScene(false, Scene::RESULT);
}

// Keeps the position, so the same stage is played again. It is the one continuation that passes
// true to InitializeScene.
void GameManager::Retry() {
    scene = Scene::MAIN_GAME;
    InitializeScene(true, Scene::RESULT);
}

}  // namespace tt
