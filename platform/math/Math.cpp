/*
 * Rotation and transform helpers that take and return degrees and work in radians inside. Euler
 * and EulerAngles rely on the same order, y * x * z, so a change to one needs the matching change
 * in the other.
 */
#include "platform/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace tt::math {

float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-12f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * RAD2DEG;
}

Quat Euler(const Vec3& degrees) {
    Quat qx = glm::angleAxis(degrees.x * DEG2RAD, RIGHT);
    Quat qy = glm::angleAxis(degrees.y * DEG2RAD, UP);
    Quat qz = glm::angleAxis(degrees.z * DEG2RAD, FORWARD);
    return qy * qx * qz;
}

static float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Values a hair below 360 become 0, so a tiny negative angle such as -0.00001 reads as 0. By
    // contrast, -90 becomes 270.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

Vec3 EulerAngles(const Quat& q) {
    // For R = Ry * Rx * Rz: m[2][1] (row 1, column 2) is -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put the whole yaw into y
        // With x at 90 or -90 degrees, y and z turn about the same axis and only their combination
        // can be recovered.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * RAD2DEG), Wrap360(y * RAD2DEG), Wrap360(z * RAD2DEG)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    // Normalized returns zero for a vector too short to have a direction; the result is then no
    // rotation.
    if (glm::dot(f, f) < 0.5f) return Quat(1, 0, 0, 0);
    Vec3 r = glm::cross(up, f);
    // `up` is parallel to forward or zero, so another axis stands in: UP, or FORWARD when looking
    // nearly straight up or down.
    if (glm::dot(r, r) < 1e-10f) r = glm::cross(std::abs(f.y) < 0.9f ? UP : FORWARD, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * DEG2RAD, Normalized(axis));
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the columns of the rotation applies the scale first, along the object's own axes.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace tt::math
