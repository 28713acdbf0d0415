/*
 * Installs the two static collectors that turn an object's colliders and renderers into boxes.
 * Each appends to the caller's list without clearing it, and a repeated call replaces the
 * collectors installed before.
 */
#include "game/BoundsSources.h"

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace tt {

void BoundsSources::CollectFromPlatform() {
    colliders = [](GameObject& go, std::vector<Box>& out) {
        for (Collider* c : go.GetComponents<Collider>()) {
            const Bounds b = c->bounds();
            out.push_back({b.center, b.size});
        }
    };
    renderers = [](GameObject& go, std::vector<Box>& out) {
        for (Renderer* r : go.GetComponents<Renderer>()) {
            const Bounds b = r->bounds();
            out.push_back({b.center, b.size});
        }
    };
}

}  // namespace tt
