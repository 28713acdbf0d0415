#pragma once
// The game camera: follows a position target and turns toward a look target, or glues to
// them; plays shakes. The smoothing and the shakes' motion come with the camera's own part;
// the flags and targets the game flow sets are here.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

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

    /// A strong shake of `shakePower`.
    void VeryShaking(float shakePower);
    /// Power of the last strong shake asked for; 0 before any.
    float lastShakePower() const { return lastShakePower_; }

private:
    float lastShakePower_ = 0.0f;
};

}  // namespace tt
