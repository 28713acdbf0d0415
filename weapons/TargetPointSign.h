#pragma once
// The aim sign: jumps to the predicted strike point (or the tapped point), faces the camera and
// pops in, or shrinks away when the forecast found no block.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenHandle.h"

namespace tt {

class TargetPointSign : public Component {
    TT_COMPONENT(TargetPointSign)
public:
    /// Uniform scale at which the sign appears.
    float initScale = 0.3f;
    /// Uniform scale it settles at on a predicted strike.
    float endScale = 1.2f;
    float tweenDuration = 0.2f;
    /// The camera the sign faces; set by the cannon at every stage start.
    Ref<GameObject> cameraTrans;
    /// The running scale tween, if any.
    TweenHandle tweener;

    template <class V>
    void Fields(V& v) {
        v("initScale", initScale);
        v("endScale", endScale);
        v("tweenDuration", tweenDuration);
    }

    /// Reports and repairs odd scales and durations.
    void Awake() override;

    /// Shows the sign at `targetPos`: from initScale it grows to endScale (`isHit`) or shrinks
    /// to nothing. A running tween is killed without completing.
    void Targeting(const Vec3& targetPos, bool isHit);
    void SetCameraTrans(GameObject* camera) { cameraTrans = camera; }
};

}  // namespace tt
