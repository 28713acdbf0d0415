#pragma once
// The state of one tween in its system's pool. Internal to the tween area: the game holds
// TweenHandles only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenLink.h"

namespace tt {

enum class TweenKind : uint8_t {
    Position,       // world position of the target's transform
    LocalPosition,
    LocalScale,
    Rotation,       // world rotation
    LocalRotation,
    ShakeRotation,  // local rotation wobbling about its start and back
    Value,          // up to four floats through a getter and a setter
};

struct TweenData {
    static constexpr uint32_t NO_SEQUENCE = UINT32_MAX;

    uint32_t generation = 1;
    bool inUse = false;
    bool started = false;  // start value read (the delay is over)
    bool stepped = false;  // advanced at least once; too late to join a sequence
    bool relative = false;
    bool unscaled = false;
    bool fullTurn = false;  // rotations: interpolate Euler angles, so 0 to 360 turns once
    bool completedThisLoop = false;  // inside a sequence: OnComplete already ran this loop
    TweenKind kind = TweenKind::Value;
    LoopType loopType = LoopType::Restart;
    Ease ease = DEFAULT_EASE;
    int8_t axis = -1;  // position kinds: the one axis written, or -1 for all
    int loops = 1;     // negative: without end
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // standalone: seconds since it began, delay included
    int64_t readyFrame = 0;
    uint32_t sequence = NO_SEQUENCE;

    TweenLink target;  // the transform's object, or the owner of the getter and setter
    TweenLink link;

    Vec4 from{0}, to{0};  // positions, scales, Euler angles (full turn) and values
    Quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    float jumpHeight = 0;  // position kinds: arcs of this height on the way
    int jumps = 0;
    std::vector<Vec3> shakeOffsets;  // Euler offsets in degrees, first and last zero

    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    std::function<void()> onComplete;

    /// Seconds the tween takes in all, delay included (one loop's worth when endless).
    double Length() const { return delay + double(duration) * (loops < 0 ? 1 : loops); }
};

}  // namespace tt
