#pragma once
// A scene with one target object and a plain float, stepped in frames of 0.1 s so that tween
// times fall on frame boundaries.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace tt::test {

inline constexpr float FRAME = 0.1f;
inline constexpr float NEAR = 1e-4f;

class TweenFixture : public ::testing::Test {
protected:
    Scene scene;
    GameObject* target = scene.CreateObject("Target");
    float value = 0;
    int writes = 0;

    TweenSystem& tweens() { return scene.System<TweenSystem>(); }
    void Run(float seconds) { scene.RunFrames(static_cast<int>(std::lround(seconds / FRAME)), FRAME); }

    /// A tween of `value`, counting the writes.
    TweenHandle ValueTo(float end, float duration, TweenLink owner = nullptr) {
        return Tween::Float(
            owner, [this] { return value; },
            [this](float v) {
                value = v;
                ++writes;
            },
            end, duration);
    }
};

/// Angle in degrees about +y of a rotation's forward vector (x right, z forward).
inline float Yaw(const Quat& q) {
    Vec3 f = q * math::FORWARD;
    return std::atan2(f.x, f.z) * math::RAD2DEG;
}

}  // namespace tt::test
