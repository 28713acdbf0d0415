/*
 * Turns calls on a handle into changes to a tween record owned by the system's pool. Each call
 * looks the record up afresh by slot index and generation, so a handle whose tween has ended finds
 * nothing and the call has no effect. The setters return the handle itself, which lets them be
 * chained even then.
 */
#include "platform/tween/TweenHandle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace tt {

TweenHandle::TweenHandle(TweenSystem* system, uint32_t index, uint32_t generation)
    : system_(system), index_(index), generation_(generation) {}

// The pointer is good for the current call only: the slot may be freed and given to another tween
// under a new generation.
TweenData* TweenHandle::Data() const {
    TweenSystem* system = system_.get();
    return system ? system->FindTween(index_, generation_) : nullptr;
}

bool TweenHandle::IsActive() const { return Data() != nullptr; }

void TweenHandle::Kill(bool complete) {
    if (TweenSystem* system = system_.get()) system->KillTween(index_, generation_, complete);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenData* t = Data()) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    TweenData* t = Data();
    if (!t) return *this;
    // NaN passes a plain "below zero" test, hence isfinite. A refused value still goes on as 0 and
    // replaces an earlier delay.
    if (!std::isfinite(seconds) || seconds < 0) {
        log::Error("tween: delay {} refused; using 0", seconds);
        seconds = 0;
    }
    if (t->sequence != TweenData::NO_SEQUENCE || t->started) {
        log::Error("tween: delay set after the tween {}; ignored",
                   t->started ? "started" : "joined a sequence");
        return *this;
    }
    t->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    TweenData* t = Data();
    if (!t) return *this;
    // The sequence recorded the tween's length on joining; another loop count would make the tween
    // end at a different time than the timeline expects.
    if (t->sequence != TweenData::NO_SEQUENCE) {
        log::Error("tween: loops set after the tween joined a sequence; ignored");
        return *this;
    }
    t->loops = count < 0 ? -1 : std::max(count, 1);
    t->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    TweenData* t = Data();
    // Capture folds the start value into the end value once, at the start, so a later change could
    // no longer take effect.
    if (t && !t->started) t->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    if (TweenData* t = Data()) t->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::SetLink(TweenLink owner) {
    if (TweenData* t = Data()) t->link = owner;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (TweenData* t = Data()) t->onComplete = std::move(callback);
    return *this;
}

float TweenHandle::Duration() const {
    const TweenData* t = Data();
    return t ? t->duration : 0.0f;
}

}  // namespace tt
