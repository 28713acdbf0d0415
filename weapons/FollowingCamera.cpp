#include "weapons/FollowingCamera.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(FollowingCamera);

void FollowingCamera::VeryShaking(float shakePower) { lastShakePower_ = shakePower; }

}  // namespace tt
