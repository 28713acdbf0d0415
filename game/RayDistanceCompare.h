#pragma once
// Orders ray hits nearest first. Works on any hit type with a `distance`, so the physics
// layer's hit records sort with it as they are.

namespace tt {

struct RayDistanceCompare {
    /// -1 when x is nearer, 1 when y is nearer, 0 at equal distance.
    template <class Hit>
    int Compare(const Hit& x, const Hit& y) const {
        if (x.distance < y.distance) return -1;
        if (x.distance > y.distance) return 1;
        return 0;
    }

    /// Strict order for std::sort.
    template <class Hit>
    bool operator()(const Hit& x, const Hit& y) const {
        return Compare(x, y) < 0;
    }
};

}  // namespace tt
