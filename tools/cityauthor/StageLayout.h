#pragma once
// Where a stage's scenery goes, derived from where its buildings stand: the ground, the
// survivable sphere, the camera points, the UFO's volume and the shell deletion volume. The
// cannon stands at the origin and aims along +z, so every stage's buildings lie at z > 0.
#include "tools/cityauthor/AuthorDescriptions.h"

namespace tt {

struct StageLayout {
    /// The city's centre at ground height.
    Vec3 centre{0.0f};
    /// Half the footprint of all buildings along x and z.
    Vec2 halfSize{0.0f};
    float tallest = 0.0f;
    float survivableRadius = 0.0f;
    Vec3 fixedPoint{0.0f};
    Quat fixedRotation{1, 0, 0, 0};
    Vec3 lookdownPoint{0.0f};
    Quat lookdownRotation{1, 0, 0, 0};
    Vec3 ufoCentre{0.0f};
    Vec3 ufoSize{0.0f};
    Vec3 deleteCentre{0.0f};
    Vec3 deleteSize{0.0f};
    float groundSize = 0.0f;
    /// The description's value, or the one that makes the core's blast reach far enough.
    float bossCorePower = 0.0f;

    static StageLayout Of(const StageDescription& stage, const AuthorDescriptions& all);

    static constexpr Vec3 CANNON{0.0f, 0.0f, 0.0f};
    /// Room the survivable sphere leaves around every building.
    static constexpr float SURVIVABLE_MARGIN = 10.0f;
    /// The core's blast radius is its mass times its power times this.
    static constexpr float CORE_RADIUS_PER_POWER = 0.005f;
    /// Share of the city's half-width the core's blast must reach.
    static constexpr float CORE_REACH = 0.6f;
    static constexpr float BLOCK_MASS = 1.0f;
};

}  // namespace tt
