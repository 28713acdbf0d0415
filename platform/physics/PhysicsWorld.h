#pragma once
// The scene's physics world: one Bullet world stepped by the frame loop's fixed step, the
// colliders and rigid bodies of the scene's active objects, contact and trigger events handed
// to components after each step, and the queries.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/math/Math.h"
#include "platform/math/Ray.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/RaycastHit.h"

namespace tt {

class Collider;
class RigidBody;
enum class ForceMode;

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr int ORDER = 100;
    /// Queries longer than this are cut to it.
    static constexpr float MAX_QUERY_DISTANCE = 1.0e6f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Follows moved objects, steps the world by `dt`, writes dynamic bodies back to their
    /// objects, then delivers the step's contact and trigger events.
    void FixedStep(float dt) override;

    /// Pushes the current pose of every object into the world now; queries otherwise see the
    /// poses of the last step.
    void SyncTransforms();

    // Queries. A zero or non-finite direction, a negative distance or a non-positive size
    // gives no hit and one error line.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITY,
                                      QueryFilter filter = {}) const;
    /// Every collider the ray enters; with more than `maxHits`, the nearest ones.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITY, QueryFilter filter = {},
                                       size_t maxHits = NO_HIT_LIMIT,
                                       HitOrder order = HitOrder::ByDistance) const;
    /// Every collider a sphere of `radius` meets moving along the ray.
    std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = INFINITY,
                                          QueryFilter filter = {},
                                          HitOrder order = HitOrder::ByDistance) const;
    /// Every collider an oriented box meets moving along `direction`.
    std::vector<RaycastHit> BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                       const Quat& orientation, float maxDistance = INFINITY,
                                       QueryFilter filter = {},
                                       HitOrder order = HitOrder::ByDistance) const;
    /// Every collider that overlaps or touches the sphere.
    std::vector<Ref<Collider>> OverlapSphere(const Vec3& center, float radius, QueryFilter filter = {}) const;

    Vec3 gravity() const;
    const PhysicsTuning& tuning() const;
    /// Applies new settings to the world and to every body in it.
    void SetTuning(const PhysicsTuning& tuning);
    /// When a contact event releases a kinematic body (makes it dynamic), the dynamic body
    /// that hit it gets back the velocity it had before the step: it hit something
    /// immovable, and would otherwise bounce off what is now a loose block. On by default.
    void SetRestoreVelocityOnRelease(bool restore);

    /// Bodies in the world, and those of them Bullet is simulating this step.
    size_t bodyCount() const;
    size_t awakeBodyCount() const;
    /// Distinct box shapes in use: boxes of one world size (and margin) share one.
    size_t boxShapeCount() const;

private:
    friend class Collider;
    friend class RigidBody;
    struct Impl;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    RigidBody* AttachedRigidbody(const Collider& collider) const;
    void AddRigidBody(RigidBody& body);
    /// Validates the body's loaded values and makes it part of body `index`.
    void JoinRigidBody(RigidBody& body, int32_t index);
    void RemoveRigidBody(RigidBody& body);
    /// Mass, drag or gravity flag changed.
    void BodyPropertiesChanged(RigidBody& body);
    void BodyKinematicChanged(RigidBody& body);
    Vec3 BodyVelocity(const RigidBody& body, bool angular) const;
    void SetBodyVelocity(RigidBody& body, const Vec3& v, bool angular);
    Vec3 BodyPosition(const RigidBody& body) const;
    Quat BodyRotation(const RigidBody& body) const;
    void ApplyForce(RigidBody& body, const Vec3& force, ForceMode mode);
    void MoveBody(RigidBody& body, const std::optional<Vec3>& position, const std::optional<Quat>& rotation);
    bool BodySleeping(const RigidBody& body) const;
    void SetBodySleeping(RigidBody& body, bool sleeping);

    std::unique_ptr<Impl> impl_;
};

}  // namespace tt
