#pragma once
// The result screen after every stage: clear, boss and failure panels. The panels' widgets,
// the coin flight and the progress track come with the 2D layer; the choice of panel, the
// clear panel's credit and the continuation slots are here.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"

namespace tt {

class ResultUI : public Component {
    TT_COMPONENT(ResultUI)
public:
    float buttonApperSeconds = 1.0f;
    Ref<BreakegeRatioGauge> breakegeRatioGauge;
    Ref<BreakTargetNum> breakTargetNumUI;
    Ref<GameObject> clearUI;
    Ref<GameObject> failledUI;
    Ref<GameObject> bossUI;

    /// Continue the failed stage; set by the game controller.
    std::function<void()> retryAction;
    /// Go on to the next stage; set by the UIManager.
    std::function<void()> onNext;
    /// Leave to the title; set by the UIManager. The argument (seenAd) is always false.
    std::function<void(bool)> onEnd;

    template <class V>
    void Fields(V& v) {
        v("buttonApperSeconds", buttonApperSeconds);
        v("breakegeRatioGauge", breakegeRatioGauge);
        v("breakTargetNumUI", breakTargetNumUI);
        v("clearUI", clearUI);
        v("failledUI", failledUI);
        v("bossUI", bossUI);
    }

    void ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame, bool isBossStage);
    void ShowTargetResult(int allTargetNum, int breakTargetNum, int getCoinInGame, bool isBossStage);
    void Hide();

    /// The award of the current showing.
    int getCoinInGame() const { return getCoinInGame_; }

private:
    void Show(bool isClear, int getCoinInGame, bool isBossStage);

    int getCoinInGame_ = 0;
};

}  // namespace tt
