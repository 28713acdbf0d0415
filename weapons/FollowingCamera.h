#pragma once
// The game camera: follows a position target and turns toward a look target, or glues to
// them; plays shakes. The smoothing and the shakes' motion come with the camera's own part;
// the flags and targets the game flow sets are here.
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

    /// A strong shake of `shakePower`.
    void VeryShaking(float shakePower);
    /// Power of the last strong shake asked for; 0 before any.
    float lastShakePower() const { return lastShakePower_; }

private:
    float lastShakePower_ = 0.0f;
    Ref<Camera> cameraComp_;
};

}  // namespace tt
