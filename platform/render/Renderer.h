#pragma once
// What every visible component shares: its extent in the world, which bounding-box
// helpers and culling read.
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"

namespace tt {

class Renderer : public Component {
public:
    /// World-space axis-aligned box around what this renderer draws.
    virtual Bounds bounds() const = 0;
};

}  // namespace tt
