/*
 * Passes a rigid body's settings, motion and forces to the physics world while the body is
 * simulated. Outside the simulation, settings and velocities stay in the fields, moves go straight
 * to the transform, and forces have no effect. Float, vector and rotation inputs are checked
 * first, so a refused value changes nothing and leaves an error line. Enabling adds the body to
 * its scene's PhysicsWorld; disabling or destroying it removes it through world_.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/OwnerName.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/PhysicsWorld.h"

namespace tt {

TT_REGISTER_COMPONENT(RigidBody);

namespace {
// Logs the refusal itself, so a caller only has to return on false, before it has changed
// anything.
bool Finite(const Vec3& v, std::string_view owner, const char* what) {
    if (math::IsFinite(v)) return true;
    log::Error("{}: non-finite {} refused", owner, what);
    return false;
}
}  // namespace

// Joined by its collider, a body may go without its own OnDisable: leave the world here too.
RigidBody::~RigidBody() {
    if (world_) world_->RemoveRigidBody(*this);
}

void RigidBody::SetMass(float mass) {
    // NaN compares false with everything, so `mass <= 0` alone would let it through. Zero is
    // refused here, though both drags accept it.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        log::Error("{}: rigid body mass must be positive and finite, not {}; keeping {}", OwnerName(*this),
                   mass, mass_);
        return;
    }
    // Store first: the world is handed only the body, not the new value.
    mass_ = mass;
    if (simulated()) world_->BodyPropertiesChanged(*this);
}

void RigidBody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        log::Error("{}: drag must be finite and not negative, not {}", OwnerName(*this), drag);
        return;
    }
    drag_ = drag;
    if (simulated()) world_->BodyPropertiesChanged(*this);
}

void RigidBody::SetAngularDrag(float angularDrag) {
    if (!std::isfinite(angularDrag) || angularDrag < 0.0f) {
        log::Error("{}: angular drag must be finite and not negative, not {}", OwnerName(*this), angularDrag);
        return;
    }
    angularDrag_ = angularDrag;
    if (simulated()) world_->BodyPropertiesChanged(*this);
}

void RigidBody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    if (simulated()) world_->BodyPropertiesChanged(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (simulated()) world_->BodyKinematicChanged(*this);
}

// SetVelocity writes either the world or velocity_, not both, so the getter has to make the same
// choice.
Vec3 RigidBody::velocity() const { return simulated() ? world_->BodyVelocity(*this, false) : velocity_; }

Vec3 RigidBody::angularVelocity() const {
    return simulated() ? world_->BodyVelocity(*this, true) : angularVelocity_;
}

void RigidBody::SetVelocity(const Vec3& velocity) {
    if (!Finite(velocity, OwnerName(*this), "velocity")) return;
    if (simulated())
        world_->SetBodyVelocity(*this, velocity, false);
    else
        velocity_ = velocity;
}

void RigidBody::SetAngularVelocity(const Vec3& angularVelocity) {
    if (!Finite(angularVelocity, OwnerName(*this), "angular velocity")) return;
    if (simulated())
        world_->SetBodyVelocity(*this, angularVelocity, true);
    else
        angularVelocity_ = angularVelocity;
}

Vec3 RigidBody::position() const { return simulated() ? world_->BodyPosition(*this) : transform().position(); }

Quat RigidBody::rotation() const { return simulated() ? world_->BodyRotation(*this) : transform().rotation(); }

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    if (!Finite(force, OwnerName(*this), "force")) return;
    // A force on a body outside the simulation is dropped, not kept for later.
    if (simulated()) world_->ApplyForce(*this, force, mode);
}

void RigidBody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    std::string_view name = OwnerName(*this);
    if (!std::isfinite(force) || !math::IsFinite(center) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
        log::Error("{}: explosion force with non-finite values refused", name);
        return;
    }
    if (radius <= 0.0f) {
        log::Error("{}: explosion radius must be positive, not {}", name, radius);
        return;
    }
    if (!simulated() || isKinematic_) return;
    Vec3 body = world_->BodyPosition(*this);
    float distance = math::Distance(body, center);
    // Beyond this point distance / radius is below 1, so the falloff factor stays above 0 and the
    // push cannot turn into a pull.
    if (distance >= radius) return;
    // Lowering the centre tilts the push upwards, while the falloff still uses the real centre.
    // With a body 3 to the side, modifier 4, radius 6 and force 100, away is 3 sideways and 4 up,
    // the factor is 0.5, and the push is 30 sideways and 40 up.
    Vec3 away = body - (center - math::UP * upwardsModifier);
    // A body sitting on the lowered centre gives no direction, and normalizing a zero vector would
    // yield NaN, so it goes straight up.
    Vec3 direction = glm::dot(away, away) > 1e-12f ? glm::normalize(away) : math::UP;
    AddForce(direction * (force * (1.0f - distance / radius)), mode);
}

void RigidBody::MovePosition(const Vec3& position) {
    if (!Finite(position, OwnerName(*this), "position")) return;
    if (simulated())
        world_->MoveBody(*this, position, std::nullopt);
    else
        transform().SetPosition(position);
}

void RigidBody::MoveRotation(const Quat& rotation) {
    // A quaternion of almost zero length has no usable direction to normalize.
    if (!math::IsFinite(rotation) || glm::dot(rotation, rotation) < 1e-12f) {
        log::Error("{}: invalid rotation refused", OwnerName(*this));
        return;
    }
    if (simulated())
        world_->MoveBody(*this, std::nullopt, glm::normalize(rotation));
    else
        transform().SetRotation(rotation);
}

// Outside the simulation a body reports itself as not sleeping.
bool RigidBody::IsSleeping() const { return simulated() && world_->BodySleeping(*this); }

void RigidBody::WakeUp() {
    if (simulated()) world_->SetBodySleeping(*this, false);
}

void RigidBody::Sleep() {
    if (simulated()) world_->SetBodySleeping(*this, true);
}

void RigidBody::OnEnable() {
    // Without a scene there is no world to join, and the body stays unsimulated.
    if (Scene* s = scene()) s->System<PhysicsWorld>().AddRigidBody(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->RemoveRigidBody(*this);
}

}  // namespace tt
