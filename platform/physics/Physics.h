#pragma once
// The active scene's physics world, for code that has no scene at hand. Every call logs an
// error and gives the neutral result when no scene is active.
#include <cmath>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace tt {

class Collider;
class PhysicsWorld;

class Physics {
public:
    /// The active scene's world (made on first use), or null without an active scene.
    static PhysicsWorld* World();
    /// Global gravity from the project settings.
    static Vec3 gravity();

    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITY, QueryFilter filter = {});
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITY, QueryFilter filter = {},
                                              size_t maxHits = NO_HIT_LIMIT, HitOrder order = HitOrder::ByDistance);
    static std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = INFINITY,
                                                 QueryFilter filter = {}, HitOrder order = HitOrder::ByDistance);
    static std::vector<RaycastHit> BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                              const Quat& orientation, float maxDistance = INFINITY,
                                              QueryFilter filter = {}, HitOrder order = HitOrder::ByDistance);
    static std::vector<Ref<Collider>> OverlapSphere(const Vec3& center, float radius, QueryFilter filter = {});
};

}  // namespace tt
