/*
 * Runs one showing of the stage track as a chain of callbacks. A public call activates the track
 * and checks the range through Open, sets the starting faces, drops the panel in, flips icons pair
 * by pair, then holds and hides. The caller's `end` is moved from stage to stage, so each stage
 * may run only once. The icon count that bounds the indices is set in Awake, which must have run
 * before the range check.
 */
#include "ui/ProgressCondtionUI.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScreenCheck.h"
#include "ui/UiMotion.h"

namespace tt {

TT_REGISTER_COMPONENT(ProgressCondtionUI);

void ProgressCondtionUI::Awake() {
    ScreenCheck::ReportMissing(*this, {{"bgPanel", static_cast<bool>(bgPanel)}});
    // A track without faces (no art yet) shows the light by tint alone.
    tintOnly_ = dimmerSpriteList.empty() && activeSpriteList.empty();
    // SetFace uses one index for all three lists, so the count must fit each of them. In tint mode
    // the face lists are empty and the icons alone decide.
    count_ = tintOnly_ ? stageIcon.size()
                       : ScreenCheck::CommonLength(*this, {{"stageIcon", stageIcon.size()},
                                                           {"dimmerSpriteList", dimmerSpriteList.size()},
                                                           {"activeSpriteList", activeSpriteList.size()}});
    lit_.assign(count_, false);
    // Just above the screen; hiding never moves it back, so only the first showing drops in.
    float panelHeight = 0.0f;
    if (bgPanel)
        if (const RectTransform* rt = RectTransform::Of(*bgPanel->gameObject())) panelHeight = rt->rect().height;
    transform().SetLocalPosition({0.0f, 0.5f * UiMotion::ScreenHeight(*gameObject()) + panelHeight, 0.0f});
}

bool ProgressCondtionUI::IsLit(int i) const {
    return i >= 0 && static_cast<size_t>(i) < lit_.size() && lit_[static_cast<size_t>(i)];
}

bool ProgressCondtionUI::Open(const char* operation, int nowProgress, int lowest, const std::function<void()>& end) {
    // The track's creation comes with its first activation: its icon count is known after.
    gameObject()->SetActive(true);
    // The signed count matters for an empty track: 0 icons give an upper bound of -1, so the call
    // is refused. On refusal `end` still runs, after the track is hidden, which keeps the caller's
    // flow going.
    if (nowProgress >= lowest && nowProgress <= iconCount() - 1) return true;
    gameObject()->SetActive(false);
    log::Error("ProgressCondtionUI ({}): {}({}) outside the track of {} icons; nothing shown",
               ScreenCheck::PathOf(*gameObject()), operation, nowProgress, count_);
    if (end) end();
    return false;
}

void ProgressCondtionUI::ShowProgress(int nowProgress, std::function<void()> end) {
    if (!Open("ShowProgress", nowProgress, 1, end)) return;
    // The light starts one icon back: for `nowProgress` 3, icon 2 is lit during the drop and the
    // flip carries it to icon 3. Progress 0 has no icon before it, hence the lower bound of 1.
    SetFaces(nowProgress - 1);
    Ref<ProgressCondtionUI> self = this;
    DropIn([self, nowProgress, end = std::move(end)]() mutable {
        if (!self) return;
        self->PlayMoveProgressAnim(nowProgress - 1, nowProgress, [self, end = std::move(end)]() mutable {
            if (!self) return;
            self->StartHold([self, end = std::move(end)] {
                // Hidden before `end` runs, so an `end` that shows the track again is not undone
                // here.
                if (self) self->gameObject()->SetActive(false);
                if (end) end();
            });
        });
    });
}

void ProgressCondtionUI::ShowGoal(std::function<void()> end) {
    gameObject()->SetActive(true);  // the icon count is known from the creation call on
    // With 5 icons this is ShowProgress(4), a flip from icon 3 to icon 4. A single icon gives 0,
    // which Open refuses.
    ShowProgress(iconCount() - 1, std::move(end));
}

void ProgressCondtionUI::ShowReset(int nowProgress, std::function<void()> end) {
    if (nowProgress <= 0) {
        if (end) end();
        return;
    }
    if (!Open("ShowReset", nowProgress, 1, end)) return;
    // Unlike in ShowProgress, the start is `nowProgress` itself, since the walk back begins on
    // that icon.
    SetFaces(nowProgress);
    Ref<ProgressCondtionUI> self = this;
    DropIn([self, nowProgress, end = std::move(end)]() mutable {
        if (!self || !self->isActiveAndEnabled()) return;
        self->StartTask(self->ResetAnimCroutine(nowProgress, [self, end = std::move(end)]() mutable {
            if (!self) return;
            // The end comes first here: it leads to the title, which hides the track itself.
            self->StartHold([self, end = std::move(end)] {
                if (end) end();
                if (self) self->gameObject()->SetActive(false);
            });
        }));
    });
}

void ProgressCondtionUI::SetFaces(int lit) {
    for (size_t i = 0; i < count_; ++i) SetFace(static_cast<int>(i), static_cast<int>(i) == lit);
}

void ProgressCondtionUI::SetFace(int i, bool lit) {
    const auto k = static_cast<size_t>(i);
    // A negative index turns into a huge unsigned value and is rejected here too. The flag is set
    // before the icon is tested, so IsLit follows the light even where an icon is missing.
    if (k >= count_) return;
    lit_[k] = lit;
    if (!stageIcon[k]) return;
    if (tintOnly_) {
        stageIcon[k]->color = lit ? Color::White() : DIM_TINT;
        return;
    }
    const Asset<Texture>& face = lit ? activeSpriteList[k] : dimmerSpriteList[k];
    if (face) stageIcon[k]->SetSprite(face.ptr);
}

void ProgressCondtionUI::DropIn(std::function<void()> then) {
    Tween::LocalMoveY(transform(), defaultHeight, showHideDuration).OnComplete(std::move(then));
}

void ProgressCondtionUI::PlayMoveProgressAnim(int losing, int gaining, std::function<void()> then) {
    const auto lose = static_cast<size_t>(losing);
    const auto gain = static_cast<size_t>(gaining);
    // Without both icons there is nothing to turn: the faces change at once and `then` runs within
    // this call.
    if (lose >= count_ || gain >= count_ || !stageIcon[lose] || !stageIcon[gain]) {
        SetFace(losing, false);
        SetFace(gaining, true);
        if (then) then();
        return;
    }
    // At the default 0.5 seconds each half lasts 0.25: 0 to 90 degrees, a jump to -90 while
    // edge-on, then on to 0.
    const float half = 0.5f * oneProgressDuration;
    Transform& a = stageIcon[lose]->transform();
    Transform& b = stageIcon[gain]->transform();
    Ref<ProgressCondtionUI> self = this;
    Ref<Image> losingIcon = stageIcon[lose];
    Ref<Image> gainingIcon = stageIcon[gain];
    Sequence::Create(*scene())
        .Append(Tween::LocalRotate(a, Vec3(0, 90, 0), half))
        .Join(Tween::LocalRotate(b, Vec3(0, 90, 0), half))
        // Edge-on now: each icon changes face and comes round from the other side.
        .AppendCallback([self, losing, gaining, losingIcon, gainingIcon] {
            if (!self) return;
            self->SetFace(losing, false);
            self->SetFace(gaining, true);
            if (losingIcon) losingIcon->transform().SetLocalEulerAngles({0, -90, 0});
            if (gainingIcon) gainingIcon->transform().SetLocalEulerAngles({0, -90, 0});
        })
        .Append(Tween::LocalRotate(a, Vec3(0, 0, 0), half))
        .Join(Tween::LocalRotate(b, Vec3(0, 0, 0), half))
        .OnComplete(std::move(then));
}

void ProgressCondtionUI::StartHold(std::function<void()> end) {
    // A track hidden from outside mid-showing has lost its end (no caller does so).
    if (!isActiveAndEnabled()) return;
    StartTask(ShowingCroutine(std::move(end)));
}

FrameTask ProgressCondtionUI::ResetAnimCroutine(int nowProgress, std::function<void()> end) {
    // For `nowProgress` 3 the loop flips 3 to 2 and 2 to 1, and the last call flips 1 to 0 and
    // carries `end`. The wait equals one flip, because icon i - 1 takes part in this step and the
    // next.
    for (int i = nowProgress; i >= 2; --i) {
        PlayMoveProgressAnim(i, i - 1, {});
        co_await WaitSeconds{oneProgressDuration};
    }
    PlayMoveProgressAnim(1, 0, std::move(end));
}

FrameTask ProgressCondtionUI::ShowingCroutine(std::function<void()> end) {
    showingCountdown = showingTime;
    Ref<ProgressCondtionUI> self = this;
    if (bgPanel)
        bgPanel->onClick.SetListener([self] {
            if (self) self->showingCountdown = 0.0f;
        });
    // A tap sets the countdown to 0, so the loop ends at its next check and `end` still runs from
    // here, once.
    while (showingCountdown > 0.0f) {
        showingCountdown -= scene()->time().deltaTime;
        co_await NextFrame{};
    }
    if (end) end();
}

}  // namespace tt
