/*
 * Steers the camera object each late update toward a goal point and a goal direction, both derived
 * from its targets. The two setters store the targets and switch the matching follow on;
 * LateUpdate then reads that state, jumping to the goal when isStick is set and otherwise closing
 * part of the gap. isStick is shared, so passing it to either setter changes both movements.
 * VeryShaking works apart from this, queuing tweens on the same transform.
 */
#include "weapons/FollowingCamera.h"

#include <algorithm>
#include <cmath>

#include "game/GameRandom.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(FollowingCamera);

namespace {
constexpr float MIN_SQUARED_LENGTH = 1e-10f;

// The offset turns with the target: an offset of (0, 0, -5) stays 5 units behind it whichever way
// it faces.
Vec3 AlongAxes(const Transform& t, const Vec3& offset) {
    return t.position() + offset.x * t.right() + offset.y * t.up() + offset.z * t.forward();
}

/// A target that was set and has since been destroyed: the camera holds still for it, where
/// a cleared one (look-down) turns the camera along lookVector.
bool Lost(const Ref<GameObject>& target) { return !target && !(target == Ref<GameObject>()); }

// The cap at 1 stops a long frame from overshooting: scale 5 over 0.02 s closes a tenth of the
// gap, while over 0.3 s it gives 1.5, cut to 1. A non-finite factor becomes 0 and leaves the
// camera where it is.
float Clamp01(float k) { return std::isfinite(k) ? std::clamp(k, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void FollowingCamera::Awake() { cameraComp_ = GetComponent<Camera>(); }

Camera* FollowingCamera::cameraComp() const { return cameraComp_.get(); }

void FollowingCamera::SetCameraComp(Camera* camera) { cameraComp_ = camera; }

void FollowingCamera::SettingPosTarget(GameObject* newTarget, std::optional<float> followingScale,
                                       std::optional<bool> rotateFollow, std::optional<bool> stick) {
    posFollowTarget = newTarget;
    isPositionFollow = true;
    if (followingScale) positionFollowingScale = *followingScale;
    if (rotateFollow) isRotateFollow = *rotateFollow;
    if (stick) isStick = *stick;
}

void FollowingCamera::SettingLookTarget(GameObject* newTarget, std::optional<float> followingScale,
                                        std::optional<bool> positionFollow, std::optional<bool> stick) {
    lookTarget = newTarget;
    isRotateFollow = true;
    if (followingScale) rotateFollowingScale = *followingScale;
    if (positionFollow) isPositionFollow = *positionFollow;
    if (stick) isStick = *stick;
}

Vec3 FollowingCamera::offsetCameraPos() const {
    return posFollowTarget ? AlongAxes(posFollowTarget->transform, postitionOffset) : transform().position();
}

Vec3 FollowingCamera::offsetGazingPoint() const {
    return lookTarget ? AlongAxes(lookTarget->transform, gazingPointOffset) : transform().position();
}

void FollowingCamera::LateUpdate() {
    const float dt = scene()->time().deltaTime;
    // Position goes first because the view direction is measured from where the camera now stands.
    FollowPosition(dt);
    FollowRotation(dt);
}

void FollowingCamera::FollowPosition(float dt) {
    // A cleared or destroyed target leaves the camera in place.
    if (!isPositionFollow || !posFollowTarget) return;
    const Vec3 goal = offsetCameraPos();
    if (isStick) {
        transform().SetPosition(goal);
        return;
    }
    const Vec3 now = transform().position();
    transform().SetPosition(now + (goal - now) * Clamp01(positionFollowingScale * dt));
}

void FollowingCamera::FollowRotation(float dt) {
    if (!isRotateFollow || Lost(lookTarget)) return;
    const Vec3 view = lookTarget ? offsetGazingPoint() - transform().position() : lookVector;
    // Written as a negated >= so that a NaN length also returns; an infinite one passes that test
    // and is caught by IsFinite. Without a usable direction the old rotation stays.
    if (!(glm::dot(view, view) >= MIN_SQUARED_LENGTH) || !math::IsFinite(view)) return;
    Quat goal = math::LookRotation(view);
    if (isStick) {
        transform().SetRotation(goal);
        return;
    }
    const Quat now = transform().rotation();
    // q and −q are one rotation: blend toward the one on the shorter arc.
    if (glm::dot(now, goal) < 0.0f) goal = -goal;
    const float k = Clamp01(rotateFollowingScale * dt);
    transform().SetRotation(glm::normalize(now * (1.0f - k) + goal * k));
}

void FollowingCamera::VeryShaking(float shakePower) {
    lastShakePower_ = shakePower;
    if (!std::isfinite(shakePower)) return;
    const float power = std::abs(shakePower);
    // Read once, so the jolts stay around this point even if the target moves on.
    const Vec3 centre = offsetCameraPos();
    Sequence shake = Sequence::Create(*scene());
    for (int i = 0; i < SHAKE_MOVES; ++i) {
        // Maps a random 0 to 1 onto -power to power: with power 2, a value of 0.25 gives -1. The y
        // offset is never negative.
        const float x = -power + 2.0f * power * GameRandom::Value();
        const float y = power * GameRandom::Value();
        shake.Append(Tween::Move(transform(), centre + Vec3(x, y, 0.0f), SHAKE_MOVE_DURATION));
    }
}

}  // namespace tt
