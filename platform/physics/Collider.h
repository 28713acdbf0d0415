#pragma once
// Base of the box and sphere colliders. A collider is in its scene's physics world while it
// is enabled on an active object; without a RigidBody on the same object it is static.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Bounds.h"
#include "platform/physics/Geometry.h"

namespace tt {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    /// A trigger reports entering objects and pushes nothing.
    void SetTrigger(bool trigger);
    /// Offset of the shape from the object's origin, in the object's local axes.
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);

    /// World axis-aligned box around the shape, from the object's current transform.
    Bounds bounds() const;
    /// The shape in world units for a pose and scale of its object.
    virtual geometry::WorldShape WorldShapeAt(const Vec3& position, const Quat& rotation,
                                              const Vec3& scale) const = 0;
    /// The rigid body this collider moves with; null for a static collider.
    RigidBody* attachedRigidbody() const;
    /// True while the collider takes part in the physics world.
    bool inWorld() const { return world_ != nullptr && body_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    template <class V>
    void ColliderFields(V& v) {
        v("center", center_);
        v("isTrigger", isTrigger_);
    }
    /// Tells the world that the shape's parameters changed.
    void ShapeChanged();
    /// Repairs loaded values the world cannot use, with one error line each.
    virtual void ValidateFields() = 0;

    Vec3 center_{0.0f};
    bool isTrigger_ = false;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int32_t body_ = -1;
};

}  // namespace tt
