#include "ui/BreakegeRatioGauge.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(BreakegeRatioGauge);

void BreakegeRatioGauge::Show(float newClearRatio, bool isAnimePlay, float animDuration,
                              std::function<void()> animEndAction) {
    gameObject()->SetActive(true);
    clearRatio = newClearRatio;
    isClear = false;
    animCroutine = {};
    animHeld_ = false;
    if (animDuration <= 0.0f) return;
    if (!isAnimePlay) {
        if (animEndAction) animEndAction();
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakegeRatioGauge> self = this;
    gm->StartTask(GameManager::WaitCroutineFrames(
        [self, animDuration, end = std::move(animEndAction)] {
            if (!self) return;
            self->animCompleteAction = end;
            self->animCroutine = self->StartTask(self->FillAnimation(animDuration));
            self->animHeld_ = self->animCroutine.id != 0;
        },
        1.0f));
}

FrameTask BreakegeRatioGauge::FillAnimation(float duration) {
    float elapsed = 0.0f;
    fillAmount = 0.0f;
    co_await NextFrame{};
    while (elapsed < duration) {
        elapsed += scene()->time().deltaTime;
        fillAmount = std::min(elapsed / duration, 1.0f);
        co_await NextFrame{};
    }
    fillAmount = 1.0f;
    if (animCompleteAction) animCompleteAction();
}

void BreakegeRatioGauge::OnDisable() {
    // The animation dies with the gauge's activity: bring the bar to full and deliver its end.
    if (!animHeld_) return;
    fillAmount = 1.0f;
    if (animCompleteAction) animCompleteAction();
}

void BreakegeRatioGauge::SetNowRatio(float nowRatio) {
    if (isClear) return;
    if (nowRatio <= clearRatio) {
        isClear = true;
        if (clearAction) clearAction();
        fillAmount = 0.0f;
        return;
    }
    fillAmount = std::max(minRatioInPlaying, (nowRatio - clearRatio) / (1.0f - clearRatio));
}

void BreakegeRatioGauge::Hide() { gameObject()->SetActive(false); }

}  // namespace tt
