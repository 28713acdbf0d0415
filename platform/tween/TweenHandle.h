#pragma once
// A handle to one running tween. It stays valid to hold after the tween ends: it then reports
// inactive and ignores every call.
#include <cstdint>
#include <functional>

#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenLink.h"

namespace tt {

class TweenSystem;
struct TweenData;

enum class LoopType : uint8_t {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run back from the end value to the start value
};

class TweenHandle {
public:
    TweenHandle() = default;

    /// True from creation until the tween ends or is killed; a tween inside a sequence is
    /// active as long as its sequence.
    bool IsActive() const;
    /// Stops the tween. With `complete`, it first jumps to its end (the end of its last loop;
    /// of the current loop when it loops without end) and calls its completion callback.
    /// Tweens inside a sequence are killed through their sequence.
    void Kill(bool complete = false);

    TweenHandle& SetEase(Ease ease);
    /// Seconds to wait before the first loop. Set it before the tween starts.
    TweenHandle& SetDelay(float seconds);
    /// `count` loops in all; -1 (any negative) loops without end, 0 counts as 1.
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    /// The end value is an offset from the start value, read when the tween starts.
    TweenHandle& SetRelative(bool relative = true);
    /// Advances with the unscaled clock (menus that run while the game is paused). Inside a
    /// sequence the sequence's clock counts instead.
    TweenHandle& SetUnscaled(bool unscaled = true);
    /// Ties the tween's life to one more object besides its target (the owner of the
    /// completion callback, typically).
    TweenHandle& SetLink(TweenLink owner);
    /// Called once when the tween ends by itself or is killed with `complete`; never when its
    /// target or link has gone. Inside a sequence: each time a loop of the sequence takes the
    /// tween to its end.
    TweenHandle& OnComplete(std::function<void()> callback);

    /// Seconds of one loop, without the delay; 0 for an inactive handle.
    float Duration() const;

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a.system_ == b.system_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

private:
    friend class TweenSystem;
    friend class Sequence;
    TweenHandle(TweenSystem* system, uint32_t index, uint32_t generation);
    TweenData* Data() const;

    Ref<TweenSystem> system_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace tt
