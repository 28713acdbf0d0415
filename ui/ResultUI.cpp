#include "ui/ResultUI.h"

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"

namespace tt {

TT_REGISTER_COMPONENT(ResultUI);

void ResultUI::ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame, bool isBossStage) {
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
        breakTargetNumUI->Show(0, allTargetNum);
        for (int i = 0; i < breakTargetNum; ++i) breakTargetNumUI->BreakTarget();
    }
    if (breakegeRatioGauge) breakegeRatioGauge->Hide();
}

void ResultUI::Show(bool isClear, int getCoinInGame, bool isBossStage) {
    gameObject()->SetActive(true);
    getCoinInGame_ = getCoinInGame;
    const bool boss = isClear && isBossStage;
    const bool clear = isClear && !isBossStage;
    if (bossUI) bossUI->SetActive(boss);
    if (clearUI) clearUI->SetActive(clear);
    if (failledUI) failledUI->SetActive(!isClear);
    // The clear panel credits its award as it opens; the boss panel once its count has run.
    if (clear)
        if (GameManager* gm = GameManager::Instance()) gm->CoinGet(getCoinInGame, true);
}

void ResultUI::Hide() { gameObject()->SetActive(false); }

}  // namespace tt
