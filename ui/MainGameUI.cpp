#include "ui/MainGameUI.h"

#include "game/GameManager.h"
#include "platform/core/Locale.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "upgrades/LevelUpManager.h"

namespace tt {

TT_REGISTER_COMPONENT(MainGameUI);

BreakegeRatioGauge* MainGameUI::breakegeRatioGauge() const { return gauge.get(); }

BreakTargetNum* MainGameUI::breakTargetUI() const { return breakTargetNumUI.get(); }

void MainGameUI::ShowRatioGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                               std::function<void()> animEndAction) {
    if (breakTargetNumUI) breakTargetNumUI->Hide();
    if (gauge) {
        gauge->Show(clearRatio, isAnimePlay, animDuration, std::move(animEndAction));
        gauge->SetNowRatio(1.0f);
    }
    Show(fireType);
}

void MainGameUI::ShowTargetGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList,
                                int allTargetNum, bool isAnimePlay) {
    if (gauge) gauge->Hide();
    if (breakTargetNumUI) breakTargetNumUI->ShowAndAnimation(std::move(remainingTargetList), allTargetNum, isAnimePlay);
    Show(fireType);
}

void MainGameUI::Show(FireType fireType) {
    gameObject()->SetActive(true);
    Initalize(fireType);
    if (titleButton) titleButton->SetActive(true);
    tapToNextFlg = true;
}

void MainGameUI::Initalize(FireType /*fireType*/) {
    uIState_ = UI_State::PowerUp;
    if (GameManager* gm = GameManager::Instance()) levelUpManager = gm->levelUpManager;
    if (touchSuppress) touchSuppress->SetActive(false);
    tapToNextShown_ = false;
    SwithcUIState(UI_State::PowerUp);
    CheckPowerUpAdButton();
}

void MainGameUI::SwithcUIState(UI_State nextState) {
    uIState_ = nextState;
    const bool footer = nextState == UI_State::PowerUp || nextState == UI_State::Snipe;
    const bool header = nextState == UI_State::PowerUp || nextState == UI_State::Wait;
    if (footerBG) footerBG->SetActive(footer);
    if (headerUI) headerUI->SetActive(header);
    if (titleButton) titleButton->SetActive(header);
    // The upgrade panel slides in at PowerUp; it hides the tap hint as it comes.
    if (nextState == UI_State::PowerUp) tapToNextShown_ = false;
}

// The upgrade buttons come with the HUD's widgets.
void MainGameUI::CheckPowerUpAdButton() {}

void MainGameUI::RenovatePowerUpButton() {}

void MainGameUI::RenovateCoinAndButtonInGetCoin() {
    if (GameManager* gm = GameManager::Instance()) SetHaveCoinText(gm->haveCoin);
    RenovatePowerUpButton();
}

void MainGameUI::SetRemainingShellsNum(int remainingShellsNum) {
    remainingShellsNumText = std::to_string(remainingShellsNum);
}

void MainGameUI::SetHaveCoinText(int getCoin) {
    getCoinText = Locale::ReplaceDigitRuns(getCoinText, std::to_string(getCoin));
}

void MainGameUI::ShowTapToNext() {
    if (tapToNextFlg) tapToNextShown_ = true;
}

void MainGameUI::HideTapToNext() {
    tapToNextShown_ = false;
    tapToNextFlg = false;
}

void MainGameUI::OnSnipeTouchAria(Vec2 pointer) {
    const bool isFireNow = uIState_ == UI_State::Fire || uIState_ == UI_State::Wait;
    if (snipeTouchAriaAction) snipeTouchAriaAction(pointer, isFireNow);
}

void MainGameUI::OnFireButton() {
    if (fireButtonAction) fireButtonAction();
}

void MainGameUI::OnToPowerUpButton() {
    SwithcUIState(UI_State::PowerUp);
    if (toPowerUpAction) toPowerUpAction();
}

}  // namespace tt
