#pragma once
#include "platform/physics/Collider.h"

namespace tt {

/// A sphere of `radius` in local units; it scales with the largest axis of the object.
class SphereCollider final : public Collider {
    TT_COMPONENT(SphereCollider)
public:
    template <class V>
    void Fields(V& v) {
        v("radius", radius_);
        ColliderFields(v);
    }

    float radius() const { return radius_; }
    /// Non-finite radii are refused; a negative one is taken as its absolute value.
    void SetRadius(float radius);

    geometry::WorldShape WorldShapeAt(const Vec3& position, const Quat& rotation,
                                      const Vec3& scale) const override;

protected:
    void ValidateFields() override;

private:
    float radius_ = 0.5f;
};

}  // namespace tt
