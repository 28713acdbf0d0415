/*
 * Shows where a shot is aimed by restarting one scale tween on each call to Targeting, after Awake
 * has made the scales and duration usable.
 */
#include "weapons/TargetPointSign.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(TargetPointSign);

namespace {
void RepairNonNegative(GameObject* go, const char* field, float& value) {
    // The finite test is needed for infinity, which would pass the comparison.
    if (std::isfinite(value) && value >= 0.0f) return;
    log::Error("TargetPointSign \"{}\": {} = {} is not a non-negative number; using 0",
               go ? go->name : std::string(), field, value);
    value = 0.0f;
}
}  // namespace

void TargetPointSign::Awake() {
    RepairNonNegative(gameObject(), "initScale", initScale);
    RepairNonNegative(gameObject(), "endScale", endScale);
    RepairNonNegative(gameObject(), "tweenDuration", tweenDuration);
}

void TargetPointSign::Targeting(const Vec3& targetPos, bool isHit) {
    // Killed first, or the old tween would go on writing the scale reset below.
    tweener.Kill(false);
    gameObject()->SetActive(true);
    Transform& t = transform();
    t.SetPosition(targetPos);
    t.SetLocalScale(Vec3(initScale));
    // Needs the new position, since the facing direction is measured from there.
    if (cameraTrans) t.LookAt(cameraTrans->transform.position());
    tweener = Tween::Scale(t, isHit ? endScale : 0.0f, tweenDuration);
}

}  // namespace tt
