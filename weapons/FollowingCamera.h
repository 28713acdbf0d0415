#pragma once
// The game camera: follows a position target and turns toward a look target, each with its
// own exponential smoothing, or glues to them; plays a short shake. It moves in the late
// update, before the frame's tweens, so a shake's step is drawn before the follow pulls it back.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class Camera;

class FollowingCamera : public Component {
    TT_COMPONENT(FollowingCamera)
public:
    float positionFollowingScale = 5.0f;
    float rotateFollowingScale = 5.0f;
    Vec3 postitionOffset{0.0f};
    Vec3 gazingPointOffset{0.0f};
    bool isPositionFollow = false;
    bool isRotateFollow = false;
    bool isStick = false;
    Ref<GameObject> posFollowTarget;
    Ref<GameObject> lookTarget;
    Vec3 lookVector{0.0f, 0.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
        v("positionFollowingScale", positionFollowingScale);
        v("rotateFollowingScale", rotateFollowingScale);
        v("postitionOffset", postitionOffset);
        v("gazingPointOffset", gazingPointOffset);
        v("isPositionFollow", isPositionFollow);
        v("isRotateFollow", isRotateFollow);
        v("isStick", isStick);
        v("posFollowTarget", posFollowTarget);
        v("lookTarget", lookTarget);
        v("lookVector", lookVector);
    }

    /// Takes the camera on the same object.
    void Awake() override;
    /// Moves toward the position target, then turns toward the look target.
    void LateUpdate() override;

    /// The camera on the same object, taken at creation.
    Camera* cameraComp() const;
    void SetCameraComp(Camera* camera);

    /// Follows `newTarget`; each given argument replaces positionFollowingScale,
    /// isRotateFollow and isStick, an absent one leaves it.
    void SettingPosTarget(GameObject* newTarget, std::optional<float> followingScale = std::nullopt,
                          std::optional<bool> rotateFollow = std::nullopt,
                          std::optional<bool> stick = std::nullopt);
    /// Turns toward `newTarget`; given arguments replace rotateFollowingScale,
    /// isPositionFollow and isStick.
    void SettingLookTarget(GameObject* newTarget, std::optional<float> followingScale = std::nullopt,
                           std::optional<bool> positionFollow = std::nullopt,
                           std::optional<bool> stick = std::nullopt);
    void SetBothFollowScale(float scale) { positionFollowingScale = rotateFollowingScale = scale; }

    /// posFollowTarget's position plus postitionOffset along its right, up and forward axes.
    Vec3 offsetCameraPos() const;
    /// lookTarget's position plus gazingPointOffset along its axes.
    Vec3 offsetGazingPoint() const;

    /// Five random jolts of 0.05 s around the followed point (or, with no live target, around
    /// where the camera stands): up to `shakePower` sideways, up to `shakePower` upward.
    void VeryShaking(float shakePower);
    /// Power of the last strong shake asked for; 0 before any.
    float lastShakePower() const { return lastShakePower_; }

    static constexpr int SHAKE_MOVES = 5;
    static constexpr float SHAKE_MOVE_DURATION = 0.05f;

private:
    void FollowPosition(float dt);
    void FollowRotation(float dt);

    float lastShakePower_ = 0.0f;
    Ref<Camera> cameraComp_;
};

}  // namespace tt
