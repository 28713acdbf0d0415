#pragma once
// Makes its object's collider move under physics (dynamic) or follow the object (kinematic).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace tt {

class PhysicsWorld;

/// How AddForce reads its vector.
enum class ForceMode {
    Force,           // newtons, over the next step: the velocity changes by F * dt / mass
    Acceleration,    // like Force, ignoring the mass
    Impulse,         // an immediate change of momentum: the velocity changes by J / mass
    VelocityChange,  // an immediate change of velocity, ignoring the mass
};

class RigidBody final : public Component {
    TT_COMPONENT(RigidBody)
public:
    ~RigidBody() override;

    template <class V>
    void Fields(V& v) {
        v("mass", mass_);
        v("drag", drag_);
        v("angularDrag", angularDrag_);
        v("useGravity", useGravity_);
        v("isKinematic", isKinematic_);
    }

    float mass() const { return mass_; }
    /// Refused with an error line unless positive and finite.
    void SetMass(float mass);
    float drag() const { return drag_; }
    /// Share of the velocity removed per second; negative or non-finite values are refused.
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return isKinematic_; }
    /// A kinematic body follows its object and pushes dynamic ones without being pushed. Made
    /// dynamic it starts at rest and falls from the next step.
    void SetKinematic(bool kinematic);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& angularVelocity);
    /// The object's pose as the physics world has it (the last step's, for a dynamic body).
    Vec3 position() const;
    Quat rotation() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Pushes away from `center` with `force` falling off linearly with the distance to the
    /// body's centre, to nothing at `radius`. `upwardsModifier` lowers the point the push
    /// seems to come from, so the body is also lifted. No effect outside the radius.
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    /// Moves a kinematic body there during the next step, pushing what is in the way; a
    /// dynamic body is placed there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool simulated() const { return world_ != nullptr && body_ >= 0; }

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    // Held while the body is not in a world, handed over when it joins one.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};

    PhysicsWorld* world_ = nullptr;
    int32_t body_ = -1;
};

}  // namespace tt
