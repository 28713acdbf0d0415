#pragma once
// Results and filters of the physics queries.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace tt {

class Collider;
class RigidBody;

inline constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
inline constexpr size_t NO_HIT_LIMIT = std::numeric_limits<size_t>::max();

/// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// Order of an all-hits query: nearest first, or as the broadphase met them.
enum class HitOrder { ByDistance, AsFound };

struct QueryFilter {
    uint32_t layerMask = ALL_LAYERS;
    QueryTriggers triggers = QueryTriggers::Collide;
};

struct RaycastHit {
    Ref<Collider> collider;
    /// World point of first contact; for a shape overlapping at the start of a sweep, the
    /// start centre of the swept shape.
    Vec3 point{0.0f};
    /// Surface normal of the hit collider, facing the query; opposite the sweep direction for
    /// a shape overlapping at the start.
    Vec3 normal{0.0f};
    /// Along the query direction; 0 for a shape overlapping at the start of a sweep.
    float distance = 0.0f;
    Ref<RigidBody> rigidbody;

    GameObject* gameObject() const;
};

}  // namespace tt
