#pragma once
// Making tweens. Each call starts a tween in its target's scene (the active scene for values
// without an object) and returns its handle, to be refined fluently:
//     Tween::Move(transform, p, 0.5f).SetEase(Ease::OutExpo).SetDelay(0.2f).OnComplete(next);
// The start value is read when the tween starts (after its delay; inside a sequence, when the
// sequence reaches it). A duration of 0 ends at the first step; a negative or non-finite one
// logs an error and counts as 0. A non-finite end value, a missing getter or setter, or a
// target that is already gone logs an error and gives an inactive handle.
#include <functional>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenLink.h"

namespace tt {

class Scene;
struct TweenData;

enum class RotateMode : uint8_t {
    Shortest,  // the short way to the end rotation
    FullTurn,  // Euler angles interpolated as given: from 0° to 360° about y turns once
};

class Tween {
public:
    static TweenHandle Move(Transform& target, const Vec3& end, float duration);
    static TweenHandle LocalMove(Transform& target, const Vec3& end, float duration);
    /// One axis of the position; the other axes stay free for other tweens.
    static TweenHandle MoveX(Transform& target, float end, float duration);
    static TweenHandle MoveY(Transform& target, float end, float duration);
    static TweenHandle MoveZ(Transform& target, float end, float duration);
    static TweenHandle LocalMoveX(Transform& target, float end, float duration);
    static TweenHandle LocalMoveY(Transform& target, float end, float duration);
    static TweenHandle LocalMoveZ(Transform& target, float end, float duration);
    /// `jumps` arcs of `height` (up the world y axis) on the way to `end`.
    static TweenHandle Jump(Transform& target, const Vec3& end, float height, int jumps,
                            float duration);
    static TweenHandle LocalJump(Transform& target, const Vec3& end, float height, int jumps,
                                 float duration);

    /// To Euler angles in degrees.
    static TweenHandle Rotate(Transform& target, const Vec3& endDegrees, float duration,
                              RotateMode mode = RotateMode::Shortest);
    static TweenHandle LocalRotate(Transform& target, const Vec3& endDegrees, float duration,
                                   RotateMode mode = RotateMode::Shortest);
    static TweenHandle Rotate(Transform& target, const Quat& end, float duration);
    static TweenHandle LocalRotate(Transform& target, const Quat& end, float duration);
    /// Wobbles the local rotation about its start by up to `strength` degrees per axis,
    /// `vibrato` swings a second, and comes back to the start. Each swing goes to the other
    /// side, turned aside by up to `randomness` degrees (0: a plain back-and-forth). With
    /// `fadeOut` the swings shrink to nothing. Linear easing unless set.
    static TweenHandle ShakeRotation(Transform& target, float duration, const Vec3& strength,
                                     int vibrato = 10, float randomness = 90,
                                     bool fadeOut = true);
    static TweenHandle ShakeRotation(Transform& target, float duration, float strength,
                                     int vibrato = 10, float randomness = 90,
                                     bool fadeOut = true);

    static TweenHandle Scale(Transform& target, const Vec3& end, float duration);
    static TweenHandle Scale(Transform& target, float uniformEnd, float duration);

    // Values through a getter and a setter. `owner` is the object the setter writes into:
    // once it is gone (or queued for destruction) the tween stops without calling either.
    static TweenHandle Float(TweenLink owner, std::function<float()> get,
                             std::function<void(float)> set, float end, float duration);
    /// Whole numbers (a counter on a label): the setter gets the nearest integer.
    static TweenHandle Int(TweenLink owner, std::function<int()> get, std::function<void(int)> set,
                           int end, float duration);
    static TweenHandle Vector(TweenLink owner, std::function<Vec3()> get,
                              std::function<void(Vec3)> set, const Vec3& end, float duration);
    static TweenHandle Jump(TweenLink owner, std::function<Vec3()> get,
                            std::function<void(Vec3)> set, const Vec3& end, float height,
                            int jumps, float duration);
    /// All four channels of a colour (a material instance, an image, a label).
    static TweenHandle ColorTo(TweenLink owner, std::function<Color()> get,
                               std::function<void(Color)> set, const Color& end, float duration);
    /// Only the alpha of a colour, so tints set meanwhile are kept; clamped to [0, 1].
    static TweenHandle Fade(TweenLink owner, std::function<Color()> get,
                            std::function<void(Color)> set, float endAlpha, float duration);
    /// A float alpha (a canvas group's); clamped to [0, 1] even when the easing overshoots.
    static TweenHandle Alpha(TweenLink owner, std::function<float()> get,
                             std::function<void(float)> set, float end, float duration);
    /// An image's fill amount; clamped to [0, 1].
    static TweenHandle Fill(TweenLink owner, std::function<float()> get,
                            std::function<void(float)> set, float end, float duration);

    /// Capacity of the active scene's tween system (see TweenSystem::SetCapacity).
    static void SetCapacity(int tweens, int sequences);

private:
    static TweenHandle Start(TweenData data, Scene* scene, const char* what, bool endFinite,
                             float duration);
};

}  // namespace tt
