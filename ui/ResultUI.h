#pragma once
// The result screen after every stage: the clear, boss and failure panels, each with the stage
// widget in its final state, the balance and the award, and a leave button that shows up
// after a delay. Leaving plays the coin award, then the progress track, then hands back to the
// game controller.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "ui/NewFireTypeUI.h"
#include "ui/NumberUI.h"
#include "ui/ProgressCondtionUI.h"
#include "ui/RewardCoin.h"

namespace tt {

class ResultUI : public Component {
    TT_COMPONENT(ResultUI)
public:
    /// Seconds before a leave button shows up.
    float buttonApperSeconds = 1.0f;
    /// Reward multiplier printed on the ad buttons.
    float adRewardRate = 2.0f;
    Ref<BreakegeRatioGauge> breakegeRatioGauge;
    Ref<BreakTargetNum> breakTargetNumUI;
    /// Coin counter, balance and award of the clear and failure panels.
    Ref<RewardCoin> rewardCoin;
    Ref<Text> haveCoinText;
    Ref<Text> getedCoinText;
    /// Full-screen blocker: up from the first leave press until the next Show.
    Ref<GameObject> touchSuppress;
    /// Frame of the clear and failure panels.
    Ref<GameObject> normalStagePanel;
    Ref<GameObject> clearUI;
    /// The digit of the stage just cleared.
    Ref<NumberUI> clearStageNumber;
    Ref<Button> clearAdButton;
    Ref<Text> clearAdRateText;
    Ref<Button> clearNoThanksButton;
    Ref<GameObject> failledUI;
    /// Shown while the stage's continue has not been used.
    Ref<GameObject> yetContinueUI;
    Ref<Button> failledRetryButton;
    Ref<Button> failledToMenuButton;
    /// Shown once the continue has been used.
    Ref<GameObject> alreadyRetryUI;
    Ref<Button> continueToMenuButton;
    Ref<GameObject> bossUI;
    Ref<Button> bossAdButton;
    Ref<Text> bossClearAdRateText;
    Ref<Button> bossNoThanksButton;
    Ref<RewardCoin> bossRewardCoin;
    Ref<Text> bossHaveCoinText;
    Ref<Text> getedBossCoinText;
    Ref<NewFireTypeUI> newFireTypeUI;
    Ref<ProgressCondtionUI> progressUI;

    /// Continue the failed stage; set by the game controller.
    std::function<void()> retryAction;
    /// Go on to the next stage; set by the UIManager.
    std::function<void()> onNext;
    /// Leave to the title; set by the UIManager. The argument (seenAd) is always false.
    std::function<void(bool)> onEnd;

    template <class V>
    void Fields(V& v) {
        v("buttonApperSeconds", buttonApperSeconds);
        v("adRewardRate", adRewardRate);
        v("breakegeRatioGauge", breakegeRatioGauge);
        v("breakTargetNumUI", breakTargetNumUI);
        v("rewardCoin", rewardCoin);
        v("haveCoinText", haveCoinText);
        v("getedCoinText", getedCoinText);
        v("touchSuppress", touchSuppress);
        v("normalStagePanel", normalStagePanel);
        v("clearUI", clearUI);
        v("clearStageNumber", clearStageNumber);
        v("clearAdButton", clearAdButton);
        v("clearAdRateText", clearAdRateText);
        v("clearNoThanksButton", clearNoThanksButton);
        v("failledUI", failledUI);
        v("yetContinueUI", yetContinueUI);
        v("failledRetryButton", failledRetryButton);
        v("failledToMenuButton", failledToMenuButton);
        v("alreadyRetryUI", alreadyRetryUI);
        v("continueToMenuButton", continueToMenuButton);
        v("bossUI", bossUI);
        v("bossAdButton", bossAdButton);
        v("bossClearAdRateText", bossClearAdRateText);
        v("bossNoThanksButton", bossNoThanksButton);
        v("bossRewardCoin", bossRewardCoin);
        v("bossHaveCoinText", bossHaveCoinText);
        v("getedBossCoinText", getedBossCoinText);
        v("newFireTypeUI", newFireTypeUI);
        v("progressUI", progressUI);
    }

    void Awake() override;

    void ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame, bool isBossStage);
    void ShowTargetResult(int allTargetNum, int breakTargetNum, int getCoinInGame, bool isBossStage);
    void Hide();

    /// The award of the current showing.
    int getCoinInGame() const { return getCoinInGame_; }
    /// The progress the current showing's exit hands to the track.
    int nowProgress() const { return nowProgress_; }

private:
    void Show(bool isClear, int getCoinInGame, bool isBossStage);
    void ShowFailledUI(int getCoinInGame);
    /// Hides `button` for `delayTime` seconds, then shows it and runs `end`.
    FrameTask ButtonApperDeray(Ref<Button> button, float delayTime, std::function<void()> end);
    /// Attaches `exit` to `button` once it shows up after the delay.
    void Delay(const Ref<Button>& button, void (ResultUI::*exit)());
    /// True for the first leave press of a showing; every later one is ignored.
    bool BeginExit();
    void ClearExit();
    void BossExit();
    void FailureExit();
    void CheckGetNewBulletType(std::function<void()> end);
    static void SetBalance(const Ref<Text>& label);
    static Vec3 PositionOf(const Ref<Text>& label);

    int getCoinInGame_ = 0;
    int nowProgress_ = 0;
    bool exiting_ = false;
};

}  // namespace tt
