#pragma once
// The predicted flight behind the cannon's aim sign: drag-free motion sampled every 0.2 s and
// probed with sphere casts between the samples, and the chain of stretched markers that draws
// it. The samples sit where the physics loop's fixed steps put the shell, not on the ideal
// parabola, so the sign shows where the shot really lands.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"

namespace tt {

class TrajectoryForecast {
public:
    static constexpr float TIME_STEP = 0.2f;
    static constexpr float LENGTH_EPSILON = 0.00001f;

    /// Whether a probe hit ends the flight (a block still resting in its building).
    using StrikeTest = std::function<bool(const RaycastHit&)>;

    struct Flight {
        Vec3 start{0.0f};
        Vec3 velocity{0.0f};
        float gravityY = 0.0f;
        /// The physics loop's step; 0 gives the ideal parabola.
        float fixedStep = 0.0f;
        float probeRadius = 0.0f;
        uint32_t layerMask = ALL_LAYERS;
    };

    struct Path {
        /// Up to `steps` samples; the last is the strike point when `hit`.
        std::vector<Vec3> points;
        bool hit = false;
    };

    /// Offset from the start after `t` seconds: the parabola, lowered by ½·g·h·t because the
    /// integrator adds each step's gravity to the velocity before it moves the body.
    static Vec3 Offset(const Flight& flight, float t);

    /// Samples at 0.2 s, 0.4 s … `steps` × 0.2 s, each segment probed; the nearest hit that
    /// passes `isStrike` ends the path there.
    static Path Sample(const Flight& flight, int steps, const StrikeTest& isStrike);

    /// Marker 0 spans start → p0, marker j spans p(j−1) → pj (position at the midpoint, +z along
    /// the segment, local z scale its length; x and y scale kept). Markers past the path hide.
    static void Layout(const Vec3& start, const std::vector<Vec3>& points,
                       const std::vector<Ref<GameObject>>& markers);
};

}  // namespace tt
