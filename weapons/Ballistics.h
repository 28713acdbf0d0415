#pragma once
// The aim's arithmetic, free of scene objects: the launch elevation that makes a drag-free
// shell pass through a point, and the limit on how far the cannon turns to either side.
#include <optional>

namespace tt {

class Ballistics {
public:
    /// Degrees per radian as the aim has always used it.
    static constexpr float RAD_TO_DEG = 57.29578f;

    /// The flatter non-negative elevation in degrees at which a projectile of `speed` under
    /// `gravityY` (negative) passes `horizontalDistance` ahead and `dy` above its start; none
    /// when the point is out of reach, only negative elevations reach it, or any intermediate
    /// is not finite (straight up or down, zero gravity).
    static std::optional<float> SolveElevation(float speed, float gravityY, float horizontalDistance, float dy);

    /// `yaw` in [0, 360) kept within `maxAngle` degrees of straight ahead on either side.
    static float LimitYaw(float yaw, int maxAngle);
};

}  // namespace tt
