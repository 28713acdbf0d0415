#pragma once
// Makes a target block pulse between its colour and `fadeColor` so the player can find it.
// Added to each target when a target or boss stage starts.
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"

namespace tt {

class TargetBlock : public Component {
    TT_COMPONENT(TargetBlock)
public:
    Color fadeColor{1.0f, 0.15f, 0.1f, 1.0f};
    /// Seconds of one swing.
    float duration = 0.5f;
    Ease easeType = Ease::InSine;

    template <class V>
    void Fields(V& v) {
        v("fadeColor", fadeColor);
        v("duration", duration);
        v("easeType", easeType);
    }

    /// Starts the pulse on the block's own material instance; without a renderer, nothing.
    void Start() override;

    static void Copy(TargetBlock& target, const TargetBlock& origin);
};

}  // namespace tt
