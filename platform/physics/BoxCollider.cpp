/*
 * Keeps a box size that is finite and not negative, whether set by code or loaded, and turns it
 * into a world shape for a given pose and scale. SetSize keeps the old size on a non-finite value
 * and reports changes through ShapeChanged, while ValidateFields repairs loaded values in place
 * before the world builds a body from them.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/OwnerName.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::SetSize(const Vec3& size) {
    if (!math::IsFinite(size)) {
        log::Error("{}: box collider size must be finite; keeping the old one", OwnerName(*this));
        return;
    }
    if (size.x < 0 || size.y < 0 || size.z < 0)
        log::Error("{}: negative box collider size; using its absolute value", OwnerName(*this));
    size_ = glm::abs(size);
    ShapeChanged();
}

geometry::WorldShape BoxCollider::WorldShapeAt(const Vec3& position, const Quat& rotation,
                                               const Vec3& scale) const {
    // The absolute value keeps a mirrored object usable: size 2 at scale -3 gives a half extent of
    // 3.
    return geometry::WorldShape::Box(position + rotation * (center_ * scale), rotation,
                                     glm::abs(size_ * scale) * 0.5f);
}

void BoxCollider::ValidateFields() {
    if (!math::IsFinite(size_)) {
        log::Error("{}: box collider size is not finite; using 1", OwnerName(*this));
        size_ = Vec3(1.0f);
    } else if (size_.x < 0 || size_.y < 0 || size_.z < 0) {
        log::Error("{}: negative box collider size; using its absolute value", OwnerName(*this));
        size_ = glm::abs(size_);
    }
    if (!math::IsFinite(center_)) {
        log::Error("{}: collider centre is not finite; using 0", OwnerName(*this));
        center_ = Vec3(0.0f);
    }
}

}  // namespace tt
