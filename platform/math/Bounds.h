#pragma once
// Axis-aligned box in world space: colliders and renderers report their extent with it.
#include "platform/math/Math.h"

namespace tt {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 size{0.0f};

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& s) : center(c), size(s) {}

    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }

    Vec3 extents() const { return size * 0.5f; }
    Vec3 min() const { return center - extents(); }
    Vec3 max() const { return center + extents(); }

    /// Grows the box to contain `p`.
    void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
    }
    /// Inclusive of the faces.
    bool Contains(const Vec3& p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    /// Touching faces count as intersecting.
    bool Intersects(const Bounds& b) const {
        Vec3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
        return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z &&
               hi.z >= blo.z;
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace tt
