/*
 * Derives a stage's scenery from its building footprints in two passes. The first finds the city's
 * bounds, centre and tallest roof; the second measures from that centre to size the survivable
 * sphere. The camera, UFO and deletion volumes and the ground follow from those values, so the
 * order of the steps matters.
 */
#include "tools/cityauthor/StageLayout.h"

#include <algorithm>
#include <cmath>

namespace tt {
namespace {

constexpr float UFO_RADIUS = 1.5f;
constexpr float UFO_HEIGHT_RANGE = 4.0f;
/// Between the UFO's lowest point and the tallest roof.
constexpr float UFO_CLEARANCE = 2.0f;
constexpr float DELETE_DEPTH = 20.0f;
constexpr float DELETE_WIDTH = 400.0f;
constexpr float DELETE_HEIGHT = 300.0f;

}  // namespace

StageLayout StageLayout::Of(const StageDescription& stage, const AuthorDescriptions& all) {
    StageLayout l;
    // The y of these Vec2s holds world z. The bounds start inverted so that the first footprint
    // replaces both.
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const StageBuilding& placed : stage.buildings) {
        auto it = all.buildings.find(placed.templateName);
        if (it == all.buildings.end()) continue;
        const Footprint f = FootprintOf(it->second, placed);
        lo = glm::min(lo, f.min);
        hi = glm::max(hi, f.max);
        l.tallest = std::max(l.tallest, it->second.size.y);
    }
    // With no known building the bounds are still inverted, so a zero-size city 30 units ahead of
    // the cannon stands in and keeps infinities out of the layout.
    if (!(lo.x <= hi.x)) lo = hi = Vec2(0.0f, 30.0f);
    l.centre = Vec3((lo.x + hi.x) * 0.5f, 0.0f, (lo.y + hi.y) * 0.5f);
    l.halfSize = (hi - lo) * 0.5f;

    // The farthest roof corner counts, since the sphere is centred at ground height.
    float reach = 0.0f;
    for (const StageBuilding& placed : stage.buildings) {
        auto it = all.buildings.find(placed.templateName);
        if (it == all.buildings.end()) continue;
        const Footprint f = FootprintOf(it->second, placed);
        for (float x : {f.min.x, f.max.x})
            for (float z : {f.min.y, f.max.y})
                reach = std::max(reach, glm::length(Vec3(x, it->second.size.y, z) - l.centre));
    }
    l.survivableRadius = std::ceil(reach + SURVIVABLE_MARGIN + 2.0f);

    // The overview sits behind the cannon, far enough back for the city's width to fill a
    // portrait screen, and looks at the middle of the city's height.
    const float distance = std::max(34.0f, l.halfSize.x * 3.4f + l.halfSize.y + 6.0f);
    l.fixedPoint = Vec3(l.centre.x, 10.0f + l.tallest * 0.8f, l.centre.z - distance);
    const Vec3 lookAt = l.centre + Vec3(0.0f, l.tallest * 0.3f, 0.0f);
    l.fixedRotation = math::LookRotation(glm::normalize(lookAt - l.fixedPoint));
    l.lookdownPoint = Vec3(l.centre.x, l.tallest + 24.0f, l.centre.z - l.halfSize.y - 16.0f);
    l.lookdownRotation = math::LookRotation(glm::normalize(l.centre - l.lookdownPoint));

    l.ufoSize = Vec3(std::max(8.0f, l.halfSize.x * 2.0f), UFO_HEIGHT_RANGE, std::max(6.0f, l.halfSize.y * 2.0f));
    // A tallest roof of 20 gives a centre height of 25.5; taking off half the height range and the
    // radius leaves 22, the wanted clearance of 2.
    l.ufoCentre = Vec3(l.centre.x, l.tallest + UFO_CLEARANCE + UFO_RADIUS + UFO_HEIGHT_RANGE * 0.5f, l.centre.z);

    const float nearFace = l.centre.z + l.survivableRadius + 4.0f;
    l.deleteSize = Vec3(DELETE_WIDTH, DELETE_HEIGHT, DELETE_DEPTH);
    l.deleteCentre = Vec3(l.centre.x, DELETE_HEIGHT * 0.5f - 10.0f, nearFace + DELETE_DEPTH * 0.5f);
    l.groundSize = std::ceil((nearFace + DELETE_DEPTH - l.centre.z) * 2.0f + 100.0f);

    l.bossCorePower = stage.bossCoreExplosionPower;
    if (l.bossCorePower <= 0.0f) {
        const float halfWidth = std::max(l.halfSize.x, l.halfSize.y);
        // Solves the blast radius formula for power, then adds a tenth and rounds up to a multiple
        // of 50: a half-width of 20 needs 2400, which becomes 2650.
        const float needed = CORE_REACH * halfWidth / (CORE_RADIUS_PER_POWER * BLOCK_MASS);
        l.bossCorePower = 50.0f * std::ceil(needed * 1.1f / 50.0f);
    }
    return l;
}

}  // namespace tt
