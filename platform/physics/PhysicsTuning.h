#pragma once
// Solver, sleeping, margin and continuous-collision settings of a physics world. The defaults
// are the values chosen by measurement (bench/physics: the standing building, the pile, the
// wall); the benchmarks' plain-Bullet baselines read the same struct.
#include <algorithm>
#include <cmath>

namespace tt {

struct PhysicsTuning {
    int solverIterations = 40;
    /// Penetration is resolved by a separate position pass, so resting stacks gain no energy.
    bool splitImpulse = true;
    float splitImpulsePenetrationThreshold = -0.04f;
    /// Share of a contact's penetration corrected per step.
    float contactErp = 0.4f;
    /// A body below both speeds for `deactivationTime` seconds falls asleep with its island
    /// (Bullet keeps this time in a global, so the last world configured sets it).
    float linearSleepingThreshold = 0.8f;
    float angularSleepingThreshold = 1.0f;
    float deactivationTime = 0.5f;
    /// Box shapes keep their outer size; the margin rounds their corners by this much.
    float boxMargin = 0.04f;
    float friction = 0.5f;
    float restitution = 0.0f;
    /// Continuous collision starts when a body moves more than this share of its smallest
    /// half extent in one step, and sweeps a sphere of the second share.
    float ccdMotionRatio = 0.5f;
    float ccdSweptSphereRatio = 0.8f;
    /// Largest velocity (or change of velocity) one call may give a body, in units per
    /// second; more is clamped with an error line.
    float maxSpeed = 1000.0f;

    /// Bullet's per-second damping for a drag coefficient that removes `drag * dt` of the
    /// velocity in each step of `dt` seconds.
    static float DampingForDrag(float drag, float dt) {
        if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
        float keep = std::max(0.0f, 1.0f - drag * dt);
        return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
    }
};

}  // namespace tt
