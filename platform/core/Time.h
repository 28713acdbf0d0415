#pragma once
#include <cstdint>

namespace tt {

/// Clock of one scene, advanced by its frame loop.
struct Time {
    static constexpr float FIXED_DELTA_TIME = 0.02f;
    static constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;
    /// A longer frame (a debugger stop, a slow load) counts as this long.
    static constexpr float MAX_FRAME_DELTA = 0.25f;

    float timeScale = 1.0f;        // 0 pauses game time; UI keeps the unscaled clock
    float deltaTime = 0.0f;        // this frame, scaled
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = FIXED_DELTA_TIME;
    double time = 0.0;             // scaled game time since the scene started
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    int64_t frameCount = 0;        // frames completed
    double fixedAccumulator = 0.0;
    bool inFixedStep = false;
};

}  // namespace tt
