/*
 * Forwards static query calls to the physics world of the active scene. The queries fetch it
 * through ActiveWorld, which logs under the query's name when no scene is active, and they then
 * return an empty result. Argument checks, filtering and ordering are left to PhysicsWorld.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/PhysicsWorld.h"

namespace tt {
namespace {
PhysicsWorld* ActiveWorld(const char* query) {
    PhysicsWorld* world = Physics::World();
    if (!world) log::Error("Physics::{}: no active scene", query);
    return world;
}
}  // namespace

// Stays silent without a scene, so code can use it to ask whether there is a world; ActiveWorld
// adds the error line for queries.
PhysicsWorld* Physics::World() {
    Scene* scene = Scene::Active();
    return scene ? &scene->System<PhysicsWorld>() : nullptr;
}

// Reads the settings directly and needs no scene. A world takes a changed value over at its next
// step, so the two can differ until then.
Vec3 Physics::gravity() { return ProjectSettings::Get().gravity; }

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, QueryFilter filter) {
    PhysicsWorld* w = ActiveWorld("Raycast");
    return w ? w->Raycast(ray, maxDistance, filter) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, QueryFilter filter, size_t maxHits,
                                            HitOrder order) {
    PhysicsWorld* w = ActiveWorld("RaycastAll");
    return w ? w->RaycastAll(ray, maxDistance, filter, maxHits, order) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, QueryFilter filter,
                                               HitOrder order) {
    PhysicsWorld* w = ActiveWorld("SphereCastAll");
    return w ? w->SphereCastAll(ray, radius, maxDistance, filter, order) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                            const Quat& orientation, float maxDistance, QueryFilter filter,
                                            HitOrder order) {
    PhysicsWorld* w = ActiveWorld("BoxCastAll");
    return w ? w->BoxCastAll(center, halfExtents, direction, orientation, maxDistance, filter, order)
             : std::vector<RaycastHit>{};
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vec3& center, float radius, QueryFilter filter) {
    PhysicsWorld* w = ActiveWorld("OverlapSphere");
    return w ? w->OverlapSphere(center, radius, filter) : std::vector<Ref<Collider>>{};
}

}  // namespace tt
