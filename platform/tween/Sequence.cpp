/*
 * Turns calls on a sequence handle into work on pooled state that is named by index and
 * generation. Calls that place items go to the tween system, while settings are written straight
 * into the SequenceData that Data() finds. When that lookup finds nothing, a setting is dropped,
 * yet the handle is still returned so that a fluent chain can run to its end.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace tt {
namespace {

// Lets bad input degrade instead of losing the item: a NaN, infinite or negative time is logged
// and becomes 0, so an insert at -2 lands at the start of the timeline.
double CheckedTime(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    log::Error("tween: sequence {} {} refused; using 0", what, seconds);
    return 0;
}

}  // namespace

Sequence::Sequence(TweenSystem* system, uint32_t index, uint32_t generation)
    : system_(system), index_(index), generation_(generation) {}

Sequence Sequence::Create() {
    TweenSystem* system = TweenSystem::For(nullptr);
    return system ? system->NewSequence() : Sequence{};
}

Sequence Sequence::Create(Scene& scene) { return scene.System<TweenSystem>().NewSequence(); }

// Looked up afresh by each caller and not kept in the handle. The generation goes along with the
// index so that a reused slot is not taken for this sequence.
SequenceData* Sequence::Data() const {
    TweenSystem* system = system_.get();
    return system ? system->FindSequence(index_, generation_) : nullptr;
}

Sequence& Sequence::Append(TweenHandle tween) {
    if (TweenSystem* system = system_.get())
        system->Place(index_, generation_, tween, TweenSystem::Placement::Append, 0);
    return *this;
}

Sequence& Sequence::Join(TweenHandle tween) {
    if (TweenSystem* system = system_.get())
        system->Place(index_, generation_, tween, TweenSystem::Placement::Join, 0);
    return *this;
}

Sequence& Sequence::Insert(float time, TweenHandle tween) {
    if (TweenSystem* system = system_.get())
        system->Place(index_, generation_, tween, TweenSystem::Placement::Insert,
                      CheckedTime(time, "insert time"));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenSystem* system = system_.get())
        system->AppendInterval(index_, generation_, CheckedTime(seconds, "interval"));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (TweenSystem* system = system_.get())
        system->PlaceCallback(index_, generation_, std::move(callback), true, 0);
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (TweenSystem* system = system_.get())
        system->PlaceCallback(index_, generation_, std::move(callback), false,
                              CheckedTime(time, "callback time"));
    return *this;
}

Sequence& Sequence::SetLoops(int count, LoopType type) {
    if (SequenceData* s = Data()) {
        // -5 is stored as -1, 0 as 1 and 3 as 3, so a stored count is never 0.
        s->loops = count < 0 ? -1 : std::max(count, 1);
        s->loopType = type;
    }
    return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
    SequenceData* s = Data();
    if (!s) return *this;
    // Once the sequence has stepped, the stored delay stays as it was.
    if (s->stepped) {
        log::Error("tween: delay set after the sequence started; ignored");
        return *this;
    }
    s->delay = static_cast<float>(CheckedTime(seconds, "delay"));
    return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
    if (SequenceData* s = Data()) s->unscaled = unscaled;
    return *this;
}

Sequence& Sequence::SetLink(TweenLink owner) {
    if (SequenceData* s = Data()) s->link = owner;
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    if (SequenceData* s = Data()) s->onComplete = std::move(callback);
    return *this;
}

bool Sequence::IsActive() const { return Data() != nullptr; }

void Sequence::Kill(bool complete) {
    if (TweenSystem* system = system_.get()) system->KillSequence(index_, generation_, complete);
}

float Sequence::Duration() const {
    // A sequence that is gone gives 0, just like one whose timeline is still empty; IsActive tells
    // the two apart.
    const SequenceData* s = Data();
    return s ? static_cast<float>(s->duration) : 0.0f;
}

}  // namespace tt
