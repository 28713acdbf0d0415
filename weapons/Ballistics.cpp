#include "weapons/Ballistics.h"

#include <cmath>

namespace tt {

namespace {
/// A root of the elevation's quadratic in degrees; a negative elevation counts as 360 so the
/// smaller of the two is the flatter usable one.
float RootDegrees(float tangent) {
    const float degrees = std::atan(tangent) * Ballistics::RAD_TO_DEG;
    return degrees < 0.0f ? 360.0f : degrees;
}
}  // namespace

std::optional<float> Ballistics::SolveElevation(float speed, float gravityY, float horizontalDistance, float dy) {
    if (!(gravityY < 0.0f)) return std::nullopt;
    // T = tan θ solves T² + b·T + c = 0. b and c are formed in double from the single-precision
    // inputs and rounded once; the rest stays in single precision.
    const double v = speed;
    const double g = gravityY;
    const double d = horizontalDistance;
    const auto b = static_cast<float>(2.0 * v * v / (g * d));
    const auto c = static_cast<float>(1.0 - 2.0 * v * v * static_cast<double>(dy) / (g * d * d));
    const float discriminant = b * b - 4.0f * c;
    if (!std::isfinite(b) || !std::isfinite(c) || !std::isfinite(discriminant) || discriminant <= 0.0f)
        return std::nullopt;
    const float root = std::sqrt(discriminant);
    const float low = RootDegrees((-b - root) / 2.0f);
    const float high = RootDegrees((root - b) / 2.0f);
    if (low >= 360.0f && high >= 360.0f) return std::nullopt;
    const float theta = std::fmin(low, high);
    if (!std::isfinite(theta)) return std::nullopt;
    return theta;
}

float Ballistics::LimitYaw(float yaw, int maxAngle) {
    const auto limit = static_cast<float>(maxAngle);
    if (std::abs(yaw - 180.0f) < 180.0f - limit) return yaw < 180.0f ? limit : 360.0f - limit;
    return yaw;
}

}  // namespace tt
