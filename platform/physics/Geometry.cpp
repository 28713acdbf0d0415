/*
 * Solves casts, overlaps, closest points and bounds for one box or sphere at a time. Ray, sphere
 * and point tests are turned into the box's own frame, solved there against an axis-aligned box at
 * the origin, and turned back. A moving sphere becomes a ray against the shape grown by its
 * radius, and box against box uses separating axes over the travel. Directions must be unit
 * vectors, since ray parameters are returned as distances, and rotations must be unit quaternions.
 */
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tt::geometry {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float PARALLEL = 1e-8f;

/// A box seen from its own frame: points and directions are turned into it and back.
struct BoxFrame {
    Vec3 center;
    Quat rotation;
    Quat inverse;
    Vec3 half;

    // The conjugate is the inverse for a unit quaternion only; an unnormalised rotation would
    // scale the points as well.
    explicit BoxFrame(const WorldShape& s)
        : center(s.center), rotation(s.rotation), inverse(glm::conjugate(s.rotation)), half(s.halfExtents) {}
    Vec3 ToLocalPoint(const Vec3& p) const { return inverse * (p - center); }
    Vec3 ToLocalDir(const Vec3& d) const { return inverse * d; }
    Vec3 ToWorldPoint(const Vec3& p) const { return center + rotation * p; }
    Vec3 ToWorldDir(const Vec3& d) const { return rotation * d; }
};

Vec3 ClampToBox(const Vec3& p, const Vec3& half) { return glm::clamp(p, -half, half); }

float LengthSq(const Vec3& v) { return glm::dot(v, v); }

/// Entry and exit of a ray with an axis-aligned box centred at the origin, as ray
/// parameters, with the axis and sign of the face entered. False when the ray misses.
struct SlabResult {
    float enter = -INF;
    float exit = INF;
    int axis = -1;
    float sign = 0.0f;
};
// Narrows [enter, exit] axis by axis and leaves `out` partly filled on a miss. With half 1, an
// origin at -5 moving by +1 gives t1 = 4 and t2 = 6, entering through the -1 face. From +5 moving
// by -1 the values come out as 6 and 4, are swapped, and the sign becomes +1.
bool RaySlabs(const Vec3& o, const Vec3& d, const Vec3& half, SlabResult& out) {
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces there is nothing to divide by: the ray stays between them
        // or misses.
        if (std::abs(d[i]) < PARALLEL) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-half[i] - o[i]) * inv;
        float t2 = (half[i] - o[i]) * inv;
        float faceSign = -1.0f;  // entering through the -half face when moving forward
        if (t1 > t2) {
            std::swap(t1, t2);
            faceSign = 1.0f;
        }
        // The ray is inside once it has crossed the last of its entry planes, so the largest entry
        // wins.
        if (t1 > out.enter) {
            out.enter = t1;
            out.axis = i;
            out.sign = faceSign;
        }
        out.exit = std::min(out.exit, t2);
        if (out.enter > out.exit) return false;
    }
    return true;
}

/// Smallest t >= 0 at which the ray comes within `r` of the sphere centre `c`, for an origin
/// outside that sphere.
std::optional<float> RaySphereEnter(const Vec3& o, const Vec3& d, const Vec3& c, float r) {
    Vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = LengthSq(m) - r * r;
    // The origin is outside and the ray heads away, so both crossings lie behind it.
    if (cc > 0.0f && b > 0.0f) return std::nullopt;
    float disc = b * b - cc;
    if (disc < 0.0f) return std::nullopt;
    // Smaller root of t^2 + 2bt + cc = 0, whose leading factor is 1 because d is a unit vector. A
    // result just below 0 is lifted to 0.
    return std::max(0.0f, -b - std::sqrt(disc));
}

/// Smallest t >= 0 at which the ray comes within `r` of segment a-b, origin outside.
std::optional<float> RayCapsuleEnter(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r) {
    float best = INF;
    Vec3 axis = b - a;
    float len = glm::length(axis);
    if (len > 0.0f) {
        Vec3 n = axis / len;
        Vec3 m = o - a;
        Vec3 mPerp = m - glm::dot(m, n) * n;
        Vec3 dPerp = d - glm::dot(d, n) * n;
        float qa = LengthSq(dPerp);
        // A ray along the axis does not cross the side, so the end spheres decide alone.
        if (qa > PARALLEL) {
            float qb = 2.0f * glm::dot(mPerp, dPerp);
            float qc = LengthSq(mPerp) - r * r;
            float disc = qb * qb - 4.0f * qa * qc;
            if (disc >= 0.0f) {
                float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
                // Where the side hit lies along the axis; outside 0 to len it is on the endless
                // cylinder, beyond this segment.
                float s = glm::dot(m + d * t, n);
                if (t >= 0.0f && s >= 0.0f && s <= len) best = t;
            }
        }
    }
    // The end spheres are tried even after a side hit, and the earliest hit wins.
    if (auto t = RaySphereEnter(o, d, a, r)) best = std::min(best, *t);
    if (auto t = RaySphereEnter(o, d, b, r)) best = std::min(best, *t);
    if (best == INF) return std::nullopt;
    return best;
}

// Bit 0 picks the +x side, bit 1 the +y side and bit 2 the +z side, so 5 is the corner (+x, -y,
// +z).
Vec3 Corner(const Vec3& half, int bits) {
    return {(bits & 1) ? half.x : -half.x, (bits & 2) ? half.y : -half.y, (bits & 4) ? half.z : -half.z};
}

/// Moving sphere against a box centred at the origin (box frame), origin outside the rounded
/// box: the expanded box gives the entry region, edges and corners are capsules.
std::optional<float> SphereBoxEnter(const Vec3& o, const Vec3& d, float r, const Vec3& half, float maxT) {
    SlabResult slab;
    if (!RaySlabs(o, d, half + Vec3(r), slab) || slab.exit < 0.0f) return std::nullopt;
    // A start inside the grown box but outside the rounded one enters at 0.
    float t = std::max(slab.enter, 0.0f);
    if (t > maxT) return std::nullopt;
    Vec3 p = o + d * t;
    // Marks the axes on which the entry point lies beyond the box itself: one means a face region,
    // two an edge, three a corner.
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -half[i]) below |= 1 << i;
        if (p[i] > half[i]) above |= 1 << i;
    }
    // Clearing the lowest set bit leaves 0 when at most one is set: 4 & 3 is 0, while 6 & 5 is 4.
    int region = below | above;
    if ((region & (region - 1)) == 0) return t;  // a face region (or on the box): exact already
    std::optional<float> hit;
    auto take = [&](std::optional<float> c) {
        if (c && (!hit || *c < *hit)) hit = c;
    };
    if (region == 7) {
        // Flipping one bit of the corner gives the far end of one of the three edges that meet
        // there.
        for (int bit : {1, 2, 4}) take(RayCapsuleEnter(o, d, Corner(half, above), Corner(half, above ^ bit), r));
    } else {
        // The two ends agree on the outside axes and differ on the remaining one: below = 1 and
        // above = 2 give corners 6 and 2, the edge along z.
        take(RayCapsuleEnter(o, d, Corner(half, below ^ 7), Corner(half, above), r));
    }
    if (hit && *hit > maxT) return std::nullopt;
    return hit;
}

float DistanceSqToBox(const Vec3& localP, const Vec3& half) { return LengthSq(localP - ClampToBox(localP, half)); }

CastHit SphereOnBoxContact(const BoxFrame& box, const Vec3& localCentre, float t, const Vec3& worldDir) {
    Vec3 q = ClampToBox(localCentre, box.half);
    Vec3 n = localCentre - q;
    CastHit hit;
    hit.distance = t;
    hit.point = box.ToWorldPoint(q);
    // A centre on or in the box leaves no offset to take a direction from, so the normal falls
    // back to facing the motion.
    hit.normal = LengthSq(n) > 1e-12f ? box.ToWorldDir(glm::normalize(n)) : -worldDir;
    return hit;
}

std::array<Vec3, 3> Axes(const Quat& q) {
    return {q * Vec3(1, 0, 0), q * Vec3(0, 1, 0), q * Vec3(0, 0, 1)};
}

// Half the length of the box's projection on the unit axis l; the absolute values pick the corner
// that reaches furthest.
float ProjectedRadius(const std::array<Vec3, 3>& axes, const Vec3& half, const Vec3& l) {
    return half.x * std::abs(glm::dot(axes[0], l)) + half.y * std::abs(glm::dot(axes[1], l)) +
           half.z * std::abs(glm::dot(axes[2], l));
}

}  // namespace

std::optional<CastHit> RayCast(const WorldShape& shape, const Vec3& origin, const Vec3& direction,
                               float maxDistance) {
    if (shape.kind == ShapeKind::Sphere) {
        Vec3 m = origin - shape.center;
        if (LengthSq(m) < shape.radius * shape.radius) return std::nullopt;
        auto t = RaySphereEnter(origin, direction, shape.center, shape.radius);
        if (!t || *t > maxDistance) return std::nullopt;
        CastHit hit;
        hit.distance = *t;
        hit.point = origin + direction * *t;
        hit.normal = glm::normalize(hit.point - shape.center);
        return hit;
    }
    BoxFrame box(shape);
    Vec3 o = box.ToLocalPoint(origin);
    Vec3 d = box.ToLocalDir(direction);
    SlabResult slab;
    if (!RaySlabs(o, d, box.half, slab)) return std::nullopt;
    if (slab.enter < 0.0f || slab.axis < 0 || slab.enter > maxDistance) return std::nullopt;
    Vec3 n(0.0f);
    n[slab.axis] = slab.sign;
    CastHit hit;
    hit.distance = slab.enter;
    hit.point = origin + direction * slab.enter;
    hit.normal = box.ToWorldDir(n);
    return hit;
}

std::optional<CastHit> SphereCast(const WorldShape& shape, const Vec3& origin, float radius,
                                  const Vec3& direction, float maxDistance) {
    if (OverlapsSphere(shape, origin, radius)) {
        // Touching at the start is not overlapping: the sweep below reports it at 0 with a
        // real normal, unless the motion leaves the surface.
        bool touching = false;
        if (shape.kind == ShapeKind::Sphere) {
            float r = shape.radius + radius;
            // A small relative slack on the squares keeps a sphere that rests on the surface from
            // being taken for one sunk into it.
            touching = LengthSq(origin - shape.center) >= r * r * (1.0f - 1e-6f);
        } else {
            BoxFrame box(shape);
            touching = DistanceSqToBox(box.ToLocalPoint(origin), box.half) >= radius * radius * (1.0f - 1e-6f);
        }
        if (!touching) return CastHit{0.0f, origin, -direction};
    }
    if (shape.kind == ShapeKind::Sphere) {
        // The moving sphere shrinks to its centre while the still one grows by the same radius;
        // the contact is then put back on the original surface.
        auto t = RaySphereEnter(origin, direction, shape.center, shape.radius + radius);
        if (!t || *t > maxDistance) return std::nullopt;
        Vec3 c = origin + direction * *t;
        Vec3 n = glm::normalize(c - shape.center);
        return CastHit{*t, shape.center + n * shape.radius, n};
    }
    BoxFrame box(shape);
    Vec3 o = box.ToLocalPoint(origin);
    Vec3 d = box.ToLocalDir(direction);
    auto t = SphereBoxEnter(o, d, radius, box.half, maxDistance);
    if (!t) return std::nullopt;
    return SphereOnBoxContact(box, o + d * *t, *t, direction);
}

std::optional<CastHit> BoxCast(const WorldShape& shape, const Vec3& center, const Vec3& halfExtents,
                               const Quat& orientation, const Vec3& direction, float maxDistance) {
    WorldShape cast = WorldShape::Box(center, orientation, halfExtents);
    if (shape.kind == ShapeKind::Sphere) {
        // A box moving onto a still sphere is the sphere moving the other way onto the box.
        auto reversed = SphereCast(cast, shape.center, shape.radius, -direction, maxDistance);
        if (!reversed) return std::nullopt;
        // SphereCast answers a deep overlap with distance 0 and its own origin as the point, so
        // this pair tells it from a touching start, which has a real normal.
        if (reversed->distance == 0.0f && reversed->point == shape.center)
            return CastHit{0.0f, center, -direction};
        CastHit hit;
        hit.distance = reversed->distance;
        // The reversed normal leaves the box; the caller needs the one that leaves the still
        // sphere.
        hit.normal = -reversed->normal;
        hit.point = shape.center + hit.normal * shape.radius;
        return hit;
    }
    // Separating axes over time: each axis gives the interval of travel in which the two
    // projections overlap; the boxes touch where all intervals do.
    auto a = Axes(orientation);
    auto b = Axes(shape.rotation);
    std::array<Vec3, 15> axes;
    int count = 0;
    for (int i = 0; i < 3; ++i) axes[count++] = a[i];
    for (int i = 0; i < 3; ++i) axes[count++] = b[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vec3 c = glm::cross(a[i], b[j]);
            float len2 = LengthSq(c);
            // Nearly parallel edges give a cross product too short to normalise, and the face axes
            // already cover that arrangement.
            if (len2 > 1e-6f) axes[count++] = c / std::sqrt(len2);
        }
    float enter = -INF, exit = INF;
    Vec3 enterAxis(0.0f);
    Vec3 offset = center - shape.center;
    for (int k = 0; k < count; ++k) {
        const Vec3& l = axes[k];
        float s = glm::dot(offset, l);
        // The projections overlap while the centres are no further apart than this along l.
        float reach = ProjectedRadius(a, halfExtents, l) + ProjectedRadius(b, shape.halfExtents, l);
        float v = glm::dot(direction, l);
        if (std::abs(v) < PARALLEL) {
            if (std::abs(s) > reach) return std::nullopt;
            continue;
        }
        // Solves |s + v * t| = reach: with s = -5, v = 1 and reach = 1 the overlap lasts from 4 to
        // 6. The latest start over the axes is the contact, and its axis gives the normal.
        float t0 = (-reach - s) / v, t1 = (reach - s) / v;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = l;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return std::nullopt;
    }
    if (exit < 0.0f || enter > maxDistance) return std::nullopt;
    // The boxes already overlap, so there is no contact face to report.
    if (enter < 0.0f) return CastHit{0.0f, center, -direction};
    Vec3 atContact = center + direction * enter;
    // An axis has no sign of its own, so it is turned to point from the still box to the moving
    // one.
    Vec3 normal = glm::dot(atContact - shape.center, enterAxis) >= 0.0f ? enterAxis : -enterAxis;
    // The point is the one of the shape nearest to the cast box's centre; it stands for a contact
    // that may be a whole edge or face.
    return CastHit{enter, ClosestPoint(shape, atContact), normal};
}

bool OverlapsSphere(const WorldShape& shape, const Vec3& center, float radius) {
    if (shape.kind == ShapeKind::Sphere) {
        float r = shape.radius + radius;
        return LengthSq(center - shape.center) <= r * r;
    }
    BoxFrame box(shape);
    return DistanceSqToBox(box.ToLocalPoint(center), box.half) <= radius * radius;
}

Vec3 ClosestPoint(const WorldShape& shape, const Vec3& p) {
    if (shape.kind == ShapeKind::Sphere) {
        Vec3 m = p - shape.center;
        float len = glm::length(m);
        // The comparison also catches a zero length before it could divide.
        return len <= shape.radius ? p : shape.center + m * (shape.radius / len);
    }
    BoxFrame box(shape);
    return box.ToWorldPoint(ClampToBox(box.ToLocalPoint(p), box.half));
}

Bounds ShapeBounds(const WorldShape& shape) {
    if (shape.kind == ShapeKind::Sphere) return {shape.center, Vec3(2.0f * shape.radius)};
    auto axes = Axes(shape.rotation);
    Vec3 ext(0.0f);
    // A unit-half box turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x and z and 1
    // along y.
    for (int i = 0; i < 3; ++i) ext += glm::abs(axes[i]) * shape.halfExtents[i];
    return {shape.center, ext * 2.0f};
}

}  // namespace tt::geometry
