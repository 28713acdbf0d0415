#pragma once
// Exact ray, sweep and overlap tests against boxes and spheres in world space. The physics
// queries run them on the broadphase's candidates, so every query answers with the true
// shape rather than the engine's margin-rounded one.
#include <optional>

#include "platform/math/Bounds.h"
#include "platform/math/Math.h"

namespace tt::geometry {

enum class ShapeKind : uint8_t { Box, Sphere };

/// A collider's shape in world units: an oriented box (`halfExtents`) or a sphere (`radius`).
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 halfExtents{0.5f};
    float radius = 0.5f;

    static WorldShape Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
        return {ShapeKind::Box, center, rotation, halfExtents, 0.0f};
    }
    static WorldShape Sphere(const Vec3& center, float radius) {
        return {ShapeKind::Sphere, center, Quat(1, 0, 0, 0), Vec3(0.0f), radius};
    }
};

struct CastHit {
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

/// First point where a ray (unit `direction`) enters `shape` within `maxDistance`. A ray that
/// starts inside the shape does not hit it.
std::optional<CastHit> RayCast(const WorldShape& shape, const Vec3& origin, const Vec3& direction,
                               float maxDistance);

/// First contact of a sphere moving from `origin` along unit `direction`. A sphere that
/// overlaps the shape at the start hits at distance 0 with the normal against the motion.
std::optional<CastHit> SphereCast(const WorldShape& shape, const Vec3& origin, float radius,
                                  const Vec3& direction, float maxDistance);

/// Same for an oriented box of `halfExtents` centred on `center`.
std::optional<CastHit> BoxCast(const WorldShape& shape, const Vec3& center, const Vec3& halfExtents,
                               const Quat& orientation, const Vec3& direction, float maxDistance);

/// True when the sphere and the shape overlap or touch.
bool OverlapsSphere(const WorldShape& shape, const Vec3& center, float radius);

/// The point of `shape` nearest to `p` (`p` itself when inside).
Vec3 ClosestPoint(const WorldShape& shape, const Vec3& p);

/// World axis-aligned box around the shape.
Bounds ShapeBounds(const WorldShape& shape);

}  // namespace tt::geometry
