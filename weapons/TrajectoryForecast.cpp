/*
 * Computes each sample directly from launch position, velocity and gravity, then sweeps a sphere
 * from the previous sample to the new one to find where the flight stops. The resulting points
 * feed the marker layout, which needs the same start because the path omits it. Nothing is kept
 * between calls.
 */
#include "weapons/TrajectoryForecast.h"

#include "platform/core/Transform.h"
#include "platform/math/Ray.h"
#include "platform/physics/Physics.h"

namespace tt {

Vec3 TrajectoryForecast::Offset(const Flight& flight, float t) {
    const Vec3& v = flight.velocity;
    const float g = flight.gravityY;
    // With g = -10, a 0.02 s step and t = 0.2, this adds -0.02 to the parabola's -0.2.
    const float stepLag = 0.5f * g * flight.fixedStep * t;
    return Vec3(v.x * t, v.y * t + 0.5f * g * t * t + stepLag, v.z * t);
}

TrajectoryForecast::Path TrajectoryForecast::Sample(const Flight& flight, int steps, const StrikeTest& isStrike) {
    Path path;
    const Vec3& f = flight.start;
    // A step count of zero or less yields an empty path without a hit.
    for (int i = 1; i <= steps && !path.hit; ++i) {
        const Vec3 s = i == 1 ? f : path.points.back();
        const Vec3 r = Offset(flight, static_cast<float>(i) * TIME_STEP);
        const Vec3 d = r - (s - f);
        const float length = glm::length(d);
        Vec3 point = f + r;
        // A zero-length segment probes nothing: the query would refuse its zero direction.
        if (length > LENGTH_EPSILON) {
            const Vec3 u = d / length;
            const auto hits = Physics::SphereCastAll(Ray{s, u}, flight.probeRadius, length,
                                                     QueryFilter{flight.layerMask}, HitOrder::ByDistance);
            for (const RaycastHit& hit : hits) {
                // Without a strike test no hit ends the path; rejected hits are passed through to
                // the next nearest.
                if (!isStrike || !isStrike(hit)) continue;
                // Stays on the segment's line, at the distance swept, so the last segment is
                // shortened.
                point = s + u * hit.distance;
                path.hit = true;
                break;
            }
        }
        path.points.push_back(point);
    }
    return path;
}

void TrajectoryForecast::Layout(const Vec3& start, const std::vector<Vec3>& points,
                                const std::vector<Ref<GameObject>>& markers) {
    for (size_t j = 0; j < markers.size(); ++j) {
        GameObject* marker = markers[j].get();
        // An empty slot still uses up its index, leaving a gap in the chain.
        if (!marker) continue;
        // Two points and five markers show markers 0 and 1 and hide the rest.
        const bool shown = j < points.size();
        marker->SetActive(shown);
        if (!shown) continue;
        const Vec3 from = j == 0 ? start : points[j - 1];
        const Vec3 to = points[j];
        const Vec3 along = to - from;
        Transform& t = marker->transform;
        t.SetPositionAndRotation((from + to) * 0.5f, math::LookRotation(along));
        const Vec3 scale = t.localScale();
        t.SetLocalScale(Vec3(scale.x, scale.y, glm::length(along)));
    }
}

}  // namespace tt
