/*
 * Finds the object behind a query hit, null when the collider reference is empty.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/physics/Collider.h"

namespace tt {

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? c->gameObject() : nullptr;
}

}  // namespace tt
