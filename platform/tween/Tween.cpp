/*
 * Builds tweens in two stages: a factory fills a TweenData with its kind, target and end value,
 * then Start checks it and hands it to the tween system of the right scene. Transform factories
 * store a link to the target's game object, while value factories wrap typed getters and setters
 * in Vec4 lambdas, so that one Value kind serves floats, integers, vectors and colours. Factories
 * don't read the start value or set the duration in the data; Start writes the duration after
 * checking it.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/TweenData.h"
#include "platform/tween/TweenSystem.h"

namespace tt {
namespace {

TweenData OnTransform(Transform& target, TweenKind kind) {
    TweenData d;
    d.kind = kind;
    d.target = TweenLink(&target.gameObject());
    return d;
}

// An axis of -1 writes the whole position; 0, 1 or 2 limits the tween to x, y or z.
TweenData PositionTween(Transform& target, bool local, int axis, const Vec3& end) {
    TweenData d = OnTransform(target, local ? TweenKind::LocalPosition : TweenKind::Position);
    d.axis = static_cast<int8_t>(axis);
    d.to = Vec4(end, 0);
    return d;
}

TweenData AxisTween(Transform& target, bool local, int axis, float end) {
    // The zeros only fill the unused components, since `axis` marks the one that counts. MoveY to
    // 3 stores (0, 3, 0) with axis 1, and its x and z are not destinations.
    Vec3 v(0);
    v[axis] = end;
    return PositionTween(target, local, axis, v);
}

TweenData RotationTween(Transform& target, bool local, const Vec3& endDegrees, RotateMode mode) {
    TweenData d = OnTransform(target, local ? TweenKind::LocalRotation : TweenKind::Rotation);
    d.fullTurn = mode == RotateMode::FullTurn;
    // A full turn has to keep its raw angles, because a quaternion can't tell 360° from 0°:
    // turning from 0° to 360° about y would end in the same orientation and show no motion. The
    // shortest way needs only that orientation, so it stores a quaternion.
    if (d.fullTurn) d.to = Vec4(endDegrees, 0);
    else d.toRotation = math::Euler(endDegrees);
    return d;
}

TweenData QuatTween(Transform& target, bool local, const Quat& end) {
    TweenData d = OnTransform(target, local ? TweenKind::LocalRotation : TweenKind::Rotation);
    // Callers test the raw `end` for finite parts and a length above 0. The test can't be made on
    // this result, as glm normalizes a zero quaternion to the identity, which would pass.
    d.toRotation = glm::normalize(end);
    return d;
}

TweenData ValueTween(TweenLink owner, std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                     const Vec4& end) {
    TweenData d;
    d.kind = TweenKind::Value;
    d.target = owner;
    d.get = std::move(get);
    d.set = std::move(set);
    d.to = end;
    return d;
}

// Zero or negative counts are logged and become 1, so a jump tween keeps at least one arc.
int CheckedJumps(int jumps) {
    if (jumps >= 1) return jumps;
    log::Error("tween: {} jumps refused; jumping once", jumps);
    return 1;
}

/// Swing k goes to the other side of swing k - 1, its direction turned aside by up to
/// `randomness` degrees, which also shrinks it (a swing turned 90° aside has no size left).
std::vector<Vec3> ShakeOffsets(float duration, const Vec3& strength, int vibrato, float randomness,
                               bool fadeOut) {
    // A vibrato of 10 over 0.5 seconds gives 5 swings and 6 offsets, where the first and last stay
    // zero so that the shake begins and ends at rest. The minimum of 2 leaves at least one offset
    // between them to be filled, even for a duration of 0.
    const int swings = std::max(2, math::RoundToInt(float(std::max(vibrato, 1)) * duration));
    // The finite test comes first because clamping alone is no sure cure for NaN; a non-finite
    // value counts as 0, a plain back-and-forth.
    randomness = math::Clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
    std::vector<Vec3> offsets(static_cast<size_t>(swings) + 1, Vec3(0));
    // Each axis draws its own sign, so shakes with the same arguments can set off in different
    // directions.
    Vec3 side(Random::Value() < 0.5f ? -1.0f : 1.0f, Random::Value() < 0.5f ? -1.0f : 1.0f,
              Random::Value() < 0.5f ? -1.0f : 1.0f);
    for (int k = 1; k < swings; ++k) {
        side = -side;
        // With 5 swings the fading sizes are 0.8, 0.6, 0.4 and 0.2, which lead evenly to the zero
        // at the end. Without fading they stay at 1 until that last offset.
        const float size = fadeOut ? 1.0f - float(k) / float(swings) : 1.0f;
        Vec3 aside(Random::Range(-randomness, randomness), Random::Range(-randomness, randomness),
                   Random::Range(-randomness, randomness));
        // The cosine acts on each axis by itself: 0° keeps the full swing, 60° halves it and 90°
        // removes it. Above 90° it turns negative, so 120° gives half a swing towards the opposite
        // side.
        offsets[static_cast<size_t>(k)] = strength * side * size * glm::cos(aside * math::DEG2RAD);
    }
    return offsets;
}

}  // namespace

// The single way into the system for the factories here. A bad end value, a dead target or a
// missing accessor gives an empty handle, whereas a bad duration is repaired and the tween still
// runs. `what` serves only the log messages.
TweenHandle Tween::Start(TweenData data, Scene* scene, const char* what, bool endFinite,
                         float duration) {
    if (!endFinite) {
        log::Error("tween: {} refused, its end value is not finite", what);
        return {};
    }
    // Has to come before the link is asked for its scene below.
    if (!data.target.IsLive()) {
        log::Error("tween: {} refused, its target is gone", what);
        return {};
    }
    // Only Value tweens carry accessors; the transform kinds leave both empty, so the test must
    // not apply to them.
    if (data.kind == TweenKind::Value && (!data.get || !data.set)) {
        log::Error("tween: {} refused, it needs a getter and a setter", what);
        return {};
    }
    if (!std::isfinite(duration) || duration < 0) {
        log::Error("tween: {} duration {} refused; ending at once", what, duration);
        duration = 0;
    }
    data.duration = duration;
    // Value factories pass a null scene, which makes the owner's scene decide. If no system is
    // found, the caller gets an empty handle.
    TweenSystem* system = TweenSystem::For(scene ? scene : data.target.scene());
    return system ? system->Add(std::move(data)) : TweenHandle{};
}

TweenHandle Tween::Move(Transform& target, const Vec3& end, float duration) {
    return Start(PositionTween(target, false, -1, end), target.gameObject().scene(), "Move",
                 math::IsFinite(end), duration);
}

TweenHandle Tween::LocalMove(Transform& target, const Vec3& end, float duration) {
    return Start(PositionTween(target, true, -1, end), target.gameObject().scene(), "LocalMove",
                 math::IsFinite(end), duration);
}

TweenHandle Tween::MoveX(Transform& target, float end, float duration) {
    // Testing the one number is enough, as AxisTween fills the other components with zeros.
    return Start(AxisTween(target, false, 0, end), target.gameObject().scene(), "MoveX",
                 std::isfinite(end), duration);
}

TweenHandle Tween::MoveY(Transform& target, float end, float duration) {
    return Start(AxisTween(target, false, 1, end), target.gameObject().scene(), "MoveY",
                 std::isfinite(end), duration);
}

TweenHandle Tween::MoveZ(Transform& target, float end, float duration) {
    return Start(AxisTween(target, false, 2, end), target.gameObject().scene(), "MoveZ",
                 std::isfinite(end), duration);
}

TweenHandle Tween::LocalMoveX(Transform& target, float end, float duration) {
    return Start(AxisTween(target, true, 0, end), target.gameObject().scene(), "LocalMoveX",
                 std::isfinite(end), duration);
}

TweenHandle Tween::LocalMoveY(Transform& target, float end, float duration) {
    return Start(AxisTween(target, true, 1, end), target.gameObject().scene(), "LocalMoveY",
                 std::isfinite(end), duration);
}

TweenHandle Tween::LocalMoveZ(Transform& target, float end, float duration) {
    return Start(AxisTween(target, true, 2, end), target.gameObject().scene(), "LocalMoveZ",
                 std::isfinite(end), duration);
}

TweenHandle Tween::Jump(Transform& target, const Vec3& end, float height, int jumps, float duration) {
    TweenData d = PositionTween(target, false, -1, end);
    d.jumpHeight = height;
    d.jumps = CheckedJumps(jumps);
    // The height is tested along with the end value, so a NaN in either refuses the whole tween. A
    // negative height is accepted.
    return Start(std::move(d), target.gameObject().scene(), "Jump",
                 math::IsFinite(end) && std::isfinite(height), duration);
}

TweenHandle Tween::LocalJump(Transform& target, const Vec3& end, float height, int jumps,
                             float duration) {
    TweenData d = PositionTween(target, true, -1, end);
    d.jumpHeight = height;
    d.jumps = CheckedJumps(jumps);
    return Start(std::move(d), target.gameObject().scene(), "LocalJump",
                 math::IsFinite(end) && std::isfinite(height), duration);
}

TweenHandle Tween::Rotate(Transform& target, const Vec3& endDegrees, float duration, RotateMode mode) {
    return Start(RotationTween(target, false, endDegrees, mode), target.gameObject().scene(),
                 "Rotate", math::IsFinite(endDegrees), duration);
}

TweenHandle Tween::LocalRotate(Transform& target, const Vec3& endDegrees, float duration,
                               RotateMode mode) {
    return Start(RotationTween(target, true, endDegrees, mode), target.gameObject().scene(),
                 "LocalRotate", math::IsFinite(endDegrees), duration);
}

TweenHandle Tween::Rotate(Transform& target, const Quat& end, float duration) {
    // A quaternion of length 0 describes no rotation, so it is refused in the same way as a
    // non-finite one.
    return Start(QuatTween(target, false, end), target.gameObject().scene(), "Rotate",
                 math::IsFinite(end) && glm::length(end) > 0, duration);
}

TweenHandle Tween::LocalRotate(Transform& target, const Quat& end, float duration) {
    return Start(QuatTween(target, true, end), target.gameObject().scene(), "LocalRotate",
                 math::IsFinite(end) && glm::length(end) > 0, duration);
}

TweenHandle Tween::ShakeRotation(Transform& target, float duration, const Vec3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
    TweenData d = OnTransform(target, TweenKind::ShakeRotation);
    // Replaces the default OutQuad, which is already at 0.75 halfway through and would crowd the
    // swings into the early part of the shake.
    d.ease = Ease::Linear;
    // The duration belongs to this test because the number of swings is computed from it. A NaN or
    // infinite duration therefore refuses a shake, while other tweens have it set to 0 by Start.
    const bool finite = math::IsFinite(strength) && std::isfinite(duration);
    // Offsets are built only from finite input, since an infinite duration has no usable swing
    // count. A negative duration is raised to 0 for the count alone; Start still sees the
    // original, logs it and ends the tween at once.
    if (finite) d.shakeOffsets = ShakeOffsets(std::max(duration, 0.0f), strength, vibrato, randomness, fadeOut);
    return Start(std::move(d), target.gameObject().scene(), "ShakeRotation", finite, duration);
}

TweenHandle Tween::ShakeRotation(Transform& target, float duration, float strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return ShakeRotation(target, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

TweenHandle Tween::Scale(Transform& target, const Vec3& end, float duration) {
    TweenData d = OnTransform(target, TweenKind::LocalScale);
    d.to = Vec4(end, 0);
    return Start(std::move(d), target.gameObject().scene(), "Scale", math::IsFinite(end), duration);
}

TweenHandle Tween::Scale(Transform& target, float uniformEnd, float duration) {
    return Scale(target, Vec3(uniformEnd), duration);
}

TweenHandle Tween::Float(TweenLink owner, std::function<float()> get, std::function<void(float)> set,
                         float end, float duration) {
    // Empty accessors must be caught before they are wrapped: a lambda around an empty
    // std::function makes a non-empty one, which would pass the test in Start and throw when
    // called. Handing over a tween without accessors lets Start log the refusal, and `true` keeps
    // the end value from being blamed instead. The other value factories follow the same pattern.
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "Float", true, duration);
    return Start(ValueTween(
                     owner, [get = std::move(get)] { return Vec4(get(), 0, 0, 0); },
                     [set = std::move(set)](const Vec4& v) { set(v.x); }, Vec4(end, 0, 0, 0)),
                 nullptr, "Float", std::isfinite(end), duration);
}

TweenHandle Tween::Int(TweenLink owner, std::function<int()> get, std::function<void(int)> set,
                       int end, float duration) {
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "Int", true, duration);
    // Interpolation runs in floats and rounding happens only on each write, so 2.6 reaches the
    // setter as 3. An int is always finite, hence the fixed `true`.
    return Start(ValueTween(
                     owner, [get = std::move(get)] { return Vec4(float(get()), 0, 0, 0); },
                     [set = std::move(set)](const Vec4& v) { set(math::RoundToInt(v.x)); },
                     Vec4(float(end), 0, 0, 0)),
                 nullptr, "Int", true, duration);
}

TweenHandle Tween::Vector(TweenLink owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                          const Vec3& end, float duration) {
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "Vector", true, duration);
    return Start(ValueTween(
                     owner, [get = std::move(get)] { return Vec4(get(), 0); },
                     [set = std::move(set)](const Vec4& v) { set(Vec3(v)); }, Vec4(end, 0)),
                 nullptr, "Vector", math::IsFinite(end), duration);
}

TweenHandle Tween::Jump(TweenLink owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                        const Vec3& end, float height, int jumps, float duration) {
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "Jump", true, duration);
    TweenData d = ValueTween(
        owner, [get = std::move(get)] { return Vec4(get(), 0); },
        [set = std::move(set)](const Vec4& v) { set(Vec3(v)); }, Vec4(end, 0));
    // The jump fields work here on a Value tween whose x, y and z hold the position, with the same
    // checks as for a transform.
    d.jumpHeight = height;
    d.jumps = CheckedJumps(jumps);
    return Start(std::move(d), nullptr, "Jump", math::IsFinite(end) && std::isfinite(height), duration);
}

TweenHandle Tween::ColorTo(TweenLink owner, std::function<Color()> get, std::function<void(Color)> set,
                           const Color& end, float duration) {
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "ColorTo", true, duration);
    // One non-finite channel is enough to refuse the whole colour.
    const bool finite = std::isfinite(end.r) && std::isfinite(end.g) && std::isfinite(end.b) &&
                        std::isfinite(end.a);
    return Start(ValueTween(
                     owner,
                     [get = std::move(get)] {
                         // The getter is called once per read, so the four channels come from the
                         // same colour.
                         Color c = get();
                         return Vec4(c.r, c.g, c.b, c.a);
                     },
                     [set = std::move(set)](const Vec4& v) { set(Color{v.x, v.y, v.z, v.w}); },
                     Vec4(end.r, end.g, end.b, end.a)),
                 nullptr, "ColorTo", finite, duration);
}

TweenHandle Tween::Fade(TweenLink owner, std::function<Color()> get, std::function<void(Color)> set,
                        float endAlpha, float duration) {
    if (!get || !set) return Start(ValueTween(owner, {}, {}, Vec4(0)), nullptr, "Fade", true, duration);
    // `get` is copied and not moved, because the writer below needs it as well. Only the x
    // component is used, and it holds the alpha.
    auto read = [get] { return Vec4(get().a, 0, 0, 0); };
    auto write = [get, set = std::move(set)](const Vec4& v) {
        // Red, green and blue are fetched again at each write; keeping those from the start would
        // undo tints set while the fade runs.
        Color c = get();
        // Only the written value is clamped, not the end value. A linear fade from 0 to 2
        // therefore reaches full alpha halfway and stays there.
        c.a = math::Clamp01(v.x);
        set(c);
    };
    return Start(ValueTween(owner, std::move(read), std::move(write), Vec4(endAlpha, 0, 0, 0)), nullptr,
                 "Fade", std::isfinite(endAlpha), duration);
}

TweenHandle Tween::Alpha(TweenLink owner, std::function<float()> get, std::function<void(float)> set,
                         float end, float duration) {
    // The setter is tested here because the clamping lambda would hide an empty one from Float.
    // The getter is passed on unwrapped, so Float can still test it.
    if (!set) return Float(owner, std::move(get), {}, end, duration);
    return Float(owner, std::move(get), [set = std::move(set)](float v) { set(math::Clamp01(v)); }, end,
                 duration);
}

TweenHandle Tween::Fill(TweenLink owner, std::function<float()> get, std::function<void(float)> set,
                        float end, float duration) {
    // Shares Alpha's clamping and, through it, Float's checks, so a refused fill is logged under
    // the name Float.
    return Alpha(owner, std::move(get), std::move(set), end, duration);
}

void Tween::SetCapacity(int tweens, int sequences) {
    // Without a system for the active scene the request is dropped silently.
    if (TweenSystem* system = TweenSystem::For(nullptr)) system->SetCapacity(tweens, sequences);
}

}  // namespace tt
