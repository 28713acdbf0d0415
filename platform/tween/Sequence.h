#pragma once
// A timeline of tweens and callbacks that plays as one: tweens placed one after another
// (Append), beside the last one (Join) or at a time (Insert), with pauses and callbacks
// between them. The sequence owns the tweens placed in it.
#include <cstdint>
#include <functional>

#include "platform/core/Object.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenLink.h"

namespace tt {

class Scene;
class TweenSystem;
struct SequenceData;

class Sequence {
public:
    Sequence() = default;

    /// A new empty sequence in the active scene; it starts playing in the next frame. Fill it
    /// in the frame it is made: a playing sequence cannot be changed.
    static Sequence Create();
    static Sequence Create(Scene& scene);

    /// At the end of the timeline.
    Sequence& Append(TweenHandle tween);
    /// At the start time of the item added last (tween, callback or interval).
    Sequence& Join(TweenHandle tween);
    /// At `time` seconds from the start of the timeline; the timeline grows to hold it.
    Sequence& Insert(float time, TweenHandle tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    /// `count` loops in all; -1 (any negative) loops without end, 0 counts as 1. A Restart
    /// loop first puts every tween back to its start value; a Yoyo loop plays backwards.
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Seconds before the first loop. A sequence with nothing in it but a delay is a timer.
    Sequence& SetDelay(float seconds);
    Sequence& SetUnscaled(bool unscaled = true);
    /// Ties the sequence's life to one more object besides its tweens' targets.
    Sequence& SetLink(TweenLink owner);
    /// Called once at the end of the last loop, or on Kill(true); never once a target or the
    /// link has gone.
    Sequence& OnComplete(std::function<void()> callback);

    /// True from creation until the sequence ends or is killed.
    bool IsActive() const;
    /// Stops the sequence and its tweens. With `complete`, it first plays to the end of its
    /// last loop (of the current one when it loops without end) at once, running the
    /// callbacks it passes on the way, then calls OnComplete.
    void Kill(bool complete = false);
    /// Seconds of one loop, without the delay.
    float Duration() const;

    friend bool operator==(const Sequence& a, const Sequence& b) {
        return a.system_ == b.system_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

private:
    friend class TweenSystem;
    Sequence(TweenSystem* system, uint32_t index, uint32_t generation);
    SequenceData* Data() const;

    Ref<TweenSystem> system_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace tt
