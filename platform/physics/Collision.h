#pragma once
// What a contact event carries: copies taken after the physics step, with handles to the
// objects involved, so handlers may destroy anything without touching the engine's data.
#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace tt {

class Collider;
class RigidBody;

struct ContactPoint {
    Vec3 point{0.0f};
    /// Points from the other collider towards the one receiving the event.
    Vec3 normal{0.0f};
    /// Negative while the shapes overlap.
    float separation = 0.0f;
};

struct Collision {
    static constexpr int MAX_CONTACTS = 4;

    /// The other side of the contact.
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;  // empty when the other collider is static
    Ref<GameObject> gameObject;
    std::array<ContactPoint, MAX_CONTACTS> contacts{};
    int contactCount = 0;
    /// This body's velocity minus the other's, both taken before the step.
    Vec3 relativeVelocity{0.0f};
    /// Impulse the solver applied to this body in the step.
    Vec3 impulse{0.0f};

    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace tt
