#include "weapons/FollowingCamera.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/render/Camera.h"

namespace tt {

TT_REGISTER_COMPONENT(FollowingCamera);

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

void FollowingCamera::VeryShaking(float shakePower) { lastShakePower_ = shakePower; }

}  // namespace tt
