#pragma once
#include "platform/physics/Collider.h"

namespace tt {

/// A box of `size` in the object's local units, scaled with the object.
class BoxCollider final : public Collider {
    TT_COMPONENT(BoxCollider)
public:
    template <class V>
    void Fields(V& v) {
        v("size", size_);
        ColliderFields(v);
    }

    const Vec3& size() const { return size_; }
    /// Non-finite sizes are refused; negative ones are taken as their absolute value.
    void SetSize(const Vec3& size);

    geometry::WorldShape WorldShapeAt(const Vec3& position, const Quat& rotation,
                                      const Vec3& scale) const override;

protected:
    void ValidateFields() override;

private:
    Vec3 size_{1.0f};
};

}  // namespace tt
