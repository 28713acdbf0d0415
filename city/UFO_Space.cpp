/*
 * Draws a random point in a box shrunk by the UFO's radius, working in local axes and then
 * applying the volume's rotation and position, but not its scale.
 */
#include "city/UFO_Space.h"

#include "game/GameRandom.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(UFO_Space);

Vec3 UFO_Space::GetRandomPos() const {
    const float inset = ufo ? ufo->radius : 0.0f;
    Vec3 local(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // A side of 10 with a radius of 1.5 leaves 3.5 on either side of the centre.
        const float half = activeSpace[axis] * 0.5f - inset;
        if (half > 0.0f) local[axis] = -half + 2.0f * half * GameRandom::Value();
    }
    const Transform& t = transform();
    return t.rotation() * local + t.position();
}

}  // namespace tt
