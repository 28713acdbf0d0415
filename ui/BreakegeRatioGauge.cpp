#include "ui/BreakegeRatioGauge.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(BreakegeRatioGauge);

void BreakegeRatioGauge::Awake() { ScreenCheck::ReportMissing(*this, {{"ratio", static_cast<bool>(ratio)}}); }

void BreakegeRatioGauge::SetFill(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
    if (ratio) ratio->SetFillAmount(fillAmount);
}

void BreakegeRatioGauge::Show(float newClearRatio, bool isAnimePlay, float animDuration,
                              std::function<void()> animEndAction) {
    gameObject()->SetActive(true);
    clearRatio = newClearRatio;
    if (ratio && normalGaugeSprite) ratio->SetSprite(normalGaugeSprite.ptr);
    isClear = false;
    animCroutine = {};
    animHeld_ = false;
    if (!(animDuration > 0.0f)) return;
    if (!isAnimePlay) {
        if (animEndAction) animEndAction();
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakegeRatioGauge> self = this;
    gm->WaitFunctionFrames(
        [self, animDuration, end = std::move(animEndAction)] {
            // Hidden within the frame: no task can run on it, and there is nothing to finish.
            if (!self || !self->isActiveAndEnabled()) return;
            self->animCompleteAction = end;
            self->animCroutine = self->StartTask(self->FillAnimation(animDuration));
            self->animHeld_ = true;
        },
        1);
}

FrameTask BreakegeRatioGauge::FillAnimation(float duration) {
    // Single precision as the elapsed time is kept: 1/60 s steps reach 0.5 in 30 frames.
    float elapsed = 0.0f;
    SetFill(0.0f);
    co_await NextFrame{};
    while (elapsed < duration) {
        elapsed += scene()->time().deltaTime;
        SetFill(elapsed / duration);
        co_await NextFrame{};
    }
    SetFill(1.0f);
    if (animCompleteAction) animCompleteAction();
}

void BreakegeRatioGauge::OnDisable() {
    // The handle is held until the next Show, so hiding after a normal end delivers the end a
    // second time; the controller's callback tolerates that.
    if (!animHeld_) return;
    SetFill(1.0f);
    if (animCompleteAction) animCompleteAction();
}

void BreakegeRatioGauge::SetNowRatio(float nowRatio) {
    if (isClear) return;
    if (nowRatio <= clearRatio) {
        isClear = true;
        if (clearAction) clearAction();
        SetFill(0.0f);
        return;
    }
    // A quota of 1 or more leaves no span to fill: the bar stays full until the quota clears.
    const float span = 1.0f - clearRatio;
    const float share = span > 0.0f ? (nowRatio - clearRatio) / span : 1.0f;
    SetFill(std::isfinite(share) ? std::max(minRatioInPlaying, share) : 1.0f);
}

void BreakegeRatioGauge::Hide() { gameObject()->SetActive(false); }

}  // namespace tt
