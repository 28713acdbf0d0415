#pragma once
// Where GetCenterPosition takes world bounds from. Colliders and renderers do not report
// bounds yet; once they do, the app fills these two collectors with them (the colliders', then
// the renderers' bounds of one object). Until then an object contributes no bounds.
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
};

}  // namespace tt
