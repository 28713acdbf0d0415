#pragma once
// The breakage gauge: the share of blocks still standing above the stage's quota, and the
// moment the quota is reached.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace tt {

class BreakegeRatioGauge : public Component {
    TT_COMPONENT(BreakegeRatioGauge)
public:
    /// The stage's quota, stored by Show.
    float clearRatio = 0.0f;
    /// Smallest fill shown while the stage is not cleared.
    float minRatioInPlaying = 0.05f;
    /// The filled bar; its fill amount is the gauge's value.
    Ref<Image> ratio;
    Asset<Texture> normalGaugeSprite;
    /// The bar's fill, 0 to 1, as last set (also without a bar).
    float fillAmount = 0.0f;
    /// The quota has been reached since the last Show.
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
        v("ratio", ratio);
        v("normalGaugeSprite", normalGaugeSprite);
    }

    void Awake() override;
    /// An animation cut short, or ended, still delivers a full bar and its end.
    void OnDisable() override;

    /// Shows the gauge for a stage. `animEndAction` runs at once when there is a duration but
    /// no animation, after the fill animation when there is one, and never without a duration.
    void Show(float newClearRatio, bool isAnimePlay, float animDuration, std::function<void()> animEndAction);
    /// Shows a new remaining ratio; reaching the quota clears the gauge once.
    void SetNowRatio(float nowRatio);
    void Hide();

private:
    FrameTask FillAnimation(float duration);
    void SetFill(float amount);

    /// A fill animation was started since the last Show (its handle is held).
    bool animHeld_ = false;
};

}  // namespace tt
