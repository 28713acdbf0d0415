/*
 * Compares a point's distance from the component with the radius; a radius of 0 contains nothing.
 */
#include "city/SurvivableSpace.h"

#include "platform/core/GameObject.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(SurvivableSpace);

bool SurvivableSpace::isInSpace(const Vec3& pos) const {
    return math::Distance(transform().position(), pos) < radius;
}

}  // namespace tt
