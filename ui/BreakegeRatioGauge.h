#pragma once
// The breakage gauge: the share of blocks still standing above the stage's quota, and the
// moment the quota is reached. The bar's image comes with the 2D layer; its fill is kept here.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"

namespace tt {

class BreakegeRatioGauge : public Component {
    TT_COMPONENT(BreakegeRatioGauge)
public:
    float clearRatio = 0.0f;
    float minRatioInPlaying = 0.05f;
    /// The bar's fill, 0 to 1.
    float fillAmount = 0.0f;
    bool isClear = false;
    /// The fill animation started by the last Show; none before it.
    TaskHandle animCroutine;
    /// Invoked once when the quota is reached.
    std::function<void()> clearAction;
    /// Invoked when the fill animation ends.
    std::function<void()> animCompleteAction;

    template <class V>
    void Fields(V& v) {
        v("minRatioInPlaying", minRatioInPlaying);
    }

    void OnDisable() override;

    /// Shows the gauge for a stage. `animEndAction` runs at once when there is a duration but
    /// no animation, after the fill animation when there is one, and never without a duration.
    void Show(float newClearRatio, bool isAnimePlay, float animDuration, std::function<void()> animEndAction);
    /// Shows a new remaining ratio; reaching the quota clears the gauge once.
    void SetNowRatio(float nowRatio);
    void Hide();

private:
    FrameTask FillAnimation(float duration);
    bool animHeld_ = false;
};

}  // namespace tt
