#pragma once
// Where GetCenterPosition takes world bounds from: two collectors, one for an object's
// colliders and one for its renderers. The app installs the platform's (CollectFromPlatform);
// tests may install their own. An empty collector contributes no bounds.
#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

struct BoundsSources {
    /// An axis-aligned world box.
    struct Box {
        Vec3 center{0.0f};
        Vec3 size{0.0f};
    };
    using Collect = std::function<void(GameObject&, std::vector<Box>&)>;

    static inline Collect colliders;
    static inline Collect renderers;

    /// Every collider's and every renderer's world bounds, enabled or not: the centre of a
    /// building counts its hidden parts too.
    static void CollectFromPlatform();
};

}  // namespace tt
