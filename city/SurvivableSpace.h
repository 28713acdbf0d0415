#pragma once
// The sphere around the city inside which loose, broken blocks may keep flying; outside it
// they are removed at once. Its centre is the component's world position.
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace tt {

class SurvivableSpace : public Component {
    TT_COMPONENT(SurvivableSpace)
public:
    float radius = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("radius", radius);
    }

    float range() const { return radius; }
    /// Strictly inside: a point on the surface is outside.
    bool isInSpace(const Vec3& pos) const;
};

}  // namespace tt
