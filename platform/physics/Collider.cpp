#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/OwnerName.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace tt {

// A collider can be destroyed without its OnDisable (a body that joined through its rigid
// body, then was never enabled itself), so it leaves the world here too.
Collider::~Collider() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
    if (!math::IsFinite(center)) {
        log::Error("{}: collider centre must be finite; keeping the old one", OwnerName(*this));
        return;
    }
    center_ = center;
    ShapeChanged();
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    return geometry::ShapeBounds(WorldShapeAt(t.position(), t.rotation(), t.lossyScale()));
}

RigidBody* Collider::attachedRigidbody() const {
    return inWorld() ? world_->AttachedRigidbody(*this) : nullptr;
}

void Collider::OnEnable() {
    if (Scene* s = scene()) s->System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (inWorld()) world_->ColliderChanged(*this);
}

}  // namespace tt
