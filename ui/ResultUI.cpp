/*
 * Decides which of three panels a finished stage gets, fills it, and runs the way out of it. Both
 * entry points turn their numbers into a win or a loss and go through Show, which stores the award
 * and sets up the leave button. A leave press enters one of the exits, where BeginExit admits only
 * the first, and the animations follow one another through callbacks until onNext or onEnd. Where
 * a widget or the manager is absent, the next step is called directly, so the chain still goes on.
 */
#include "ui/ResultUI.h"

#include <string>

#include "game/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(ResultUI);

void ResultUI::Awake() {
    ScreenCheck::ReportMissing(*this, {
        {"breakegeRatioGauge", static_cast<bool>(breakegeRatioGauge)},
        {"breakTargetNumUI", static_cast<bool>(breakTargetNumUI)},
        {"rewardCoin", static_cast<bool>(rewardCoin)},
        {"haveCoinText", static_cast<bool>(haveCoinText)},
        {"getedCoinText", static_cast<bool>(getedCoinText)},
        {"touchSuppress", static_cast<bool>(touchSuppress)},
        {"normalStagePanel", static_cast<bool>(normalStagePanel)},
        {"clearUI", static_cast<bool>(clearUI)},
        {"clearStageNumber", static_cast<bool>(clearStageNumber)},
        {"clearAdButton", static_cast<bool>(clearAdButton)},
        {"clearAdRateText", static_cast<bool>(clearAdRateText)},
        {"clearNoThanksButton", static_cast<bool>(clearNoThanksButton)},
        {"failledUI", static_cast<bool>(failledUI)},
        {"yetContinueUI", static_cast<bool>(yetContinueUI)},
        {"failledRetryButton", static_cast<bool>(failledRetryButton)},
        {"failledToMenuButton", static_cast<bool>(failledToMenuButton)},
        {"alreadyRetryUI", static_cast<bool>(alreadyRetryUI)},
        {"continueToMenuButton", static_cast<bool>(continueToMenuButton)},
        {"bossUI", static_cast<bool>(bossUI)},
        {"bossAdButton", static_cast<bool>(bossAdButton)},
        {"bossClearAdRateText", static_cast<bool>(bossClearAdRateText)},
        {"bossNoThanksButton", static_cast<bool>(bossNoThanksButton)},
        {"bossRewardCoin", static_cast<bool>(bossRewardCoin)},
        {"bossHaveCoinText", static_cast<bool>(bossHaveCoinText)},
        {"getedBossCoinText", static_cast<bool>(getedBossCoinText)},
        {"newFireTypeUI", static_cast<bool>(newFireTypeUI)},
        {"progressUI", static_cast<bool>(progressUI)},
    });
}

void ResultUI::ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame, bool isBossStage) {
    // Equality counts as a win: with `clearRatio` 0.2, a remaining ratio of 0.2 clears the stage
    // and 0.21 fails it.
    Show(clearRatio >= remainingRatio, getCoinInGame, isBossStage);
    if (breakegeRatioGauge) {
        breakegeRatioGauge->Show(clearRatio, false, 0.0f, {});
        breakegeRatioGauge->SetNowRatio(remainingRatio);
    }
    if (breakTargetNumUI) breakTargetNumUI->Hide();
}

void ResultUI::ShowTargetResult(int allTargetNum, int breakTargetNum, int getCoinInGame, bool isBossStage) {
    Show(breakTargetNum >= allTargetNum, getCoinInGame, isBossStage);
    if (breakTargetNumUI) {
        // The counter reaches its final state by replay: 3 of 5 targets means Show(0, 5) and three
        // BreakTarget calls, on the failure panel since 3 < 5.
        breakTargetNumUI->Show(0, allTargetNum);
        for (int i = 0; i < breakTargetNum; ++i) breakTargetNumUI->BreakTarget();
    }
    if (breakegeRatioGauge) breakegeRatioGauge->Hide();
}

void ResultUI::Hide() { gameObject()->SetActive(false); }

void ResultUI::SetBalance(const Ref<Text>& label) {
    // Reads the balance at the moment of the call, so Show calls it before CoinGet to keep the old
    // amount on the label.
    GameManager* gm = GameManager::Instance();
    if (label) label->text = std::to_string(gm ? gm->haveCoin : 0);
}

Vec3 ResultUI::PositionOf(const Ref<Text>& label) { return label ? label->transform().position() : Vec3(0.0f); }

void ResultUI::Show(bool isClear, int getCoinInGame, bool isBossStage) {
    gameObject()->SetActive(true);
    getCoinInGame_ = getCoinInGame;
    exiting_ = false;
    // A lost boss stage is treated as an ordinary failure: bossUI needs both a win and a boss
    // stage, and in the other cases the normal frame stays.
    const bool boss = isClear && isBossStage;
    const bool clear = isClear && !isBossStage;
    if (bossUI) bossUI->SetActive(boss);
    if (clearUI) clearUI->SetActive(clear);
    if (failledUI) failledUI->SetActive(!isClear);
    if (normalStagePanel) normalStagePanel->SetActive(!boss);

    GameManager* gm = GameManager::Instance();
    const Ref<GameObject>& panel = boss ? bossUI : clear ? clearUI : failledUI;
    Ref<AudioSource> panelSound = panel ? panel->GetComponent<AudioSource>() : nullptr;
    if (gm)
        gm->WaitFunctionFrames(
            [panelSound] {
                if (GameManager* g = GameManager::Instance()) g->PlaySe(panelSound.get());
            },
            1);
    // Hidden on failure, yet ShowFailledUI still takes the coins' starting point from it.
    if (getedCoinText) getedCoinText->gameObject()->SetActive(isClear);

    const std::string award = "+" + std::to_string(getCoinInGame);
    const std::string rate = fmt::format("{}", adRewardRate);
    if (clear) {
        // The label shows the balance before the award; the count brings it up on leaving.
        SetBalance(haveCoinText);
        if (gm) gm->CoinGet(getCoinInGame, true);
        if (getedCoinText) getedCoinText->text = award;
        // Kept for the exit: ClearExit passes this same number to ShowProgress, whatever the
        // manager holds by then.
        nowProgress_ = gm ? gm->progressCondtion : 0;
        if (clearStageNumber) clearStageNumber->SetNumber(nowProgress_);
        if (clearAdRateText) clearAdRateText->text = rate;
        if (clearAdButton) clearAdButton->interactable = false;
        Delay(clearNoThanksButton, &ResultUI::ClearExit);
    } else if (boss) {
        // Credited at opening so the result entry's save keeps it; the label still shows the old
        // balance and the count brings it up on leaving.
        SetBalance(bossHaveCoinText);
        if (gm) gm->CoinGet(getCoinInGame, true);
        if (getedBossCoinText) getedBossCoinText->text = award;
        if (bossAdButton) bossAdButton->interactable = false;
        if (bossClearAdRateText) bossClearAdRateText->text = rate;
        Delay(bossNoThanksButton, &ResultUI::BossExit);
    } else {
        ShowFailledUI(getCoinInGame);
    }
    if (newFireTypeUI) newFireTypeUI->gameObject()->SetActive(false);
    if (touchSuppress) touchSuppress->SetActive(false);
}

// The label must hold the old balance before the coins are sent, because their count starts from
// its text. On failure that count plays at opening, while the award is credited only in
// FailureExit: with 100 coins and an award of 30, the label climbs to 130 and the manager still
// holds 100.
void ResultUI::ShowFailledUI(int getCoinInGame) {
    GameManager* gm = GameManager::Instance();
    SetBalance(haveCoinText);
    if (getedCoinText) getedCoinText->text = "+" + std::to_string(getCoinInGame);
    if (rewardCoin) rewardCoin->AddRewardCoin(getCoinInGame, PositionOf(getedCoinText), {});
    nowProgress_ = gm ? gm->progressCondtion : 0;
    if (failledRetryButton) failledRetryButton->interactable = false;
    // Without a manager the stage counts as not retried. Once it has been retried, the menu button
    // gets its action at once, with no delay, and no ad offer is reported.
    const bool retried = gm && gm->isRetryed;
    if (yetContinueUI) yetContinueUI->SetActive(!retried);
    if (alreadyRetryUI) alreadyRetryUI->SetActive(retried);
    Ref<ResultUI> self = this;
    if (retried) {
        if (continueToMenuButton)
            continueToMenuButton->onClick.SetListener([self] {
                if (self) self->FailureExit();
            });
        return;
    }
    Analytics::Get().AdOffer(true, AdNetwork::Platform, std::nullopt, {{"failled", "retry"}});
    if (failledRetryButton)
        failledRetryButton->onClick.SetListener([self] {
            if (!self) return;
            if (self->touchSuppress) self->touchSuppress->SetActive(true);
            if (self->retryAction) self->retryAction();
        });
    Delay(failledToMenuButton, &ResultUI::FailureExit);
}

void ResultUI::Delay(const Ref<Button>& button, void (ResultUI::*exit)()) {
    if (!button) return;
    // Old listeners go first, so a press cannot trigger an exit set by an earlier showing; the new
    // one is attached only after the wait. The callback holds its own Refs because it runs after
    // this call has returned.
    button->onClick.RemoveAllListeners();
    Ref<ResultUI> self = this;
    Ref<Button> target = button;
    StartTask(ButtonApperDeray(button, buttonApperSeconds, [self, target, exit] {
        if (target)
            target->onClick.SetListener([self, exit] {
                if (self) (self.get()->*exit)();
            });
    }));
}

// The parameters are taken by value so that they live in the coroutine across the wait. The button
// is shown and `end` run in the same resumption, with no frame between them.
FrameTask ResultUI::ButtonApperDeray(Ref<Button> button, float delayTime, std::function<void()> end) {
    if (button) button->gameObject()->SetActive(false);
    co_await WaitSeconds{delayTime};
    if (button) button->gameObject()->SetActive(true);
    if (end) end();
}

bool ResultUI::BeginExit() {
    // The blocker keeps a second touch away; a second press in the same frame is stopped here.
    if (exiting_) return false;
    exiting_ = true;
    if (touchSuppress) touchSuppress->SetActive(true);
    return true;
}

// The steps are written last to first, since each captures the one that follows it. They run as
// coin count, progress track, CountCompulsionAd, onNext. The award was credited at opening, so
// only the label moves here: with 100 coins and an award of 30 it climbs from 100 to 130.
void ResultUI::ClearExit() {
    if (!BeginExit()) return;
    Ref<ResultUI> self = this;
    auto handBack = [self] {
        GameManager* gm = GameManager::Instance();
        auto next = [self] {
            if (self && self->onNext) self->onNext();
        };
        if (gm)
            gm->CountCompulsionAd(true, next);
        else
            next();
    };
    auto track = [self, handBack] {
        if (!self) return;
        if (self->progressUI)
            self->progressUI->ShowProgress(self->nowProgress_, handBack);
        else
            handBack();
    };
    if (rewardCoin)
        rewardCoin->AddRewardCoin(getCoinInGame_, PositionOf(getedCoinText), track);
    else
        track();
}

// Same pattern as ClearExit, with the new fire type after the track. ShowGoal takes its target
// from the icon count; the boss branch of Show does not set nowProgress_, which may still hold an
// earlier stage's value.
void ResultUI::BossExit() {
    if (!BeginExit()) return;
    Ref<ResultUI> self = this;
    auto handBack = [self] {
        GameManager* gm = GameManager::Instance();
        auto end = [self] {
            if (self && self->onEnd) self->onEnd(false);
        };
        if (gm)
            gm->CountCompulsionAd(false, end);
        else
            end();
    };
    auto presentation = [self, handBack] {
        if (!self) return;
        if (self->progressUI) self->progressUI->gameObject()->SetActive(false);
        self->CheckGetNewBulletType(handBack);
    };
    auto counted = [self, presentation] {
        if (!self) return;
        if (self->progressUI)
            self->progressUI->ShowGoal(presentation);
        else
            presentation();
    };
    if (bossRewardCoin)
        bossRewardCoin->AddRewardCoin(getCoinInGame_, PositionOf(getedBossCoinText), counted);
    else
        counted();
}

// Serves both menu buttons of the failure panel. The award is credited here and not at opening, so
// continuing the stage instead credits nothing from this screen. The coins were already sent at
// opening, which leaves the track's walk back.
void ResultUI::FailureExit() {
    if (!BeginExit()) return;
    GameManager* gm = GameManager::Instance();
    if (gm) gm->CoinGet(getCoinInGame_, true);
    Ref<ResultUI> self = this;
    auto end = [self] {
        if (self && self->onEnd) self->onEnd(false);
    };
    if (progressUI)
        progressUI->ShowReset(nowProgress_, end);
    else
        end();
}

void ResultUI::CheckGetNewBulletType(std::function<void()> end) {
    GameManager* gm = GameManager::Instance();
    const FireType type =
        gm && gm->fireTypeManager ? gm->fireTypeManager->GetFireTypeFromClearStage(gm->clearCount) : FireType::NONE_OR_NUM;
    // Called even when there is no new type, so the panel has to accept NONE_OR_NUM and run `end`
    // itself for the exit to go on.
    if (newFireTypeUI)
        newFireTypeUI->Show(type, std::move(end));
    else if (end)
        end();
    if (gm && type != FireType::NONE_OR_NUM) gm->AddUnusedFiretype(type);
}

}  // namespace tt
