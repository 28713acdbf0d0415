/*
 * Sets, repairs and places the sphere of a collider. Both the setter and the field check keep the
 * radius finite and non-negative, but on a non-finite one the setter keeps the old value while the
 * field check falls back to 0.5.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/OwnerName.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        log::Error("{}: sphere collider radius must be finite; keeping the old one", OwnerName(*this));
        return;
    }
    if (radius < 0) log::Error("{}: negative sphere collider radius; using its absolute value", OwnerName(*this));
    radius_ = std::abs(radius);
    ShapeChanged();
}

geometry::WorldShape SphereCollider::WorldShapeAt(const Vec3& position, const Quat& rotation,
                                                  const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    // The centre is scaled per axis and then rotated, while the radius takes the largest absolute
    // axis so that the shape stays a sphere. Radius 0.5 at scale (1, -3, 2) gives 1.5.
    return geometry::WorldShape::Sphere(position + rotation * (center_ * scale),
                                        std::abs(radius_) * std::max({s.x, s.y, s.z}));
}

void SphereCollider::ValidateFields() {
    if (!std::isfinite(radius_)) {
        log::Error("{}: sphere collider radius is not finite; using 0.5", OwnerName(*this));
        radius_ = 0.5f;
    } else if (radius_ < 0) {
        log::Error("{}: negative sphere collider radius; using its absolute value", OwnerName(*this));
        radius_ = std::abs(radius_);
    }
    if (!math::IsFinite(center_)) {
        log::Error("{}: collider centre is not finite; using 0", OwnerName(*this));
        center_ = Vec3(0.0f);
    }
}

}  // namespace tt
