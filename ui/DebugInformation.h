#pragma once
// The developer's frame-rate readout: the rate of the single frame at which each span runs
// out, not an average over the span.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace tt {

class DebugInformation : public Component {
    TT_COMPONENT(DebugInformation)
public:
    Ref<Text> FPS;
    /// Seconds between refreshes of the readout.
    float fpsUpdateSpanS = 0.5f;
    /// Seconds since the last refresh; single precision, so a 1/60 s frame rate refreshes
    /// every 30 frames.
    float totalTime = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("FPS", FPS);
        v("fpsUpdateSpanS", fpsUpdateSpanS);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace tt
