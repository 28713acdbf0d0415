/*
 * Checks the aiming maths on plain numbers, with no scene or cannon. Solved elevations are put
 * back into the drag-free flight equation, so a result is judged by where the shell would pass and
 * not by a stored angle. Targets that can't be hit must give no angle at all. The yaw limit is
 * checked against a table of headings in degrees, where left of straight ahead counts down from
 * 360.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "weapons/Ballistics.h"

namespace tt::test {
namespace {

constexpr float G = -9.81f;
constexpr float SPEED = 50.0f;

/// Height of a drag-free shell launched at `degrees` after `distance` horizontally.
float HeightAt(float degrees, float distance, float speed = SPEED) {
    const double t = std::tan(degrees / Ballistics::RAD_TO_DEG);
    const double v = speed;
    // 1 + t * t stands for 1 / cos², which turns launch speed into horizontal speed. At 4.51
    // degrees over 40 units the shell rises about 3.16 and falls about 3.16, so it ends level.
    return static_cast<float>(distance * t + G * distance * distance * (1.0 + t * t) / (2.0 * v * v));
}

TEST(BallisticsTest, ElevationSolvesOrRefusesWithoutAnyNonFiniteAngle) {
    struct Case {
        const char* name;
        float gravity, distance, dy;
        bool solved;
    };
    // At speed 50 the level reach is 2500 / 9.81, about 255, so 300 is refused. The highest point
    // is about 127, so 200 is refused too. For the point 0.5 below the muzzle line, a level shot
    // drops only 0.2 over 10 units, so the flat root is negative and the steep one must be
    // returned.
    const Case cases[] = {
        {"in range, level", G, 40.0f, 0.0f, true},
        {"in range, high face", G, 60.0f, 25.0f, true},
        {"one negative root: just below the muzzle line", G, 10.0f, -0.5f, true},
        {"out of reach", G, 300.0f, 0.0f, false},
        {"too high", G, 10.0f, 200.0f, false},
        {"both roots negative", G, -20.0f, 1.0f, false},
        {"straight up", G, 0.0f, 20.0f, false},
        {"straight down", G, 0.0f, -0.5f, false},
        {"zero gravity", 0.0f, 40.0f, 0.0f, false},
        {"gravity pulling up", 9.81f, 40.0f, 0.0f, false},
        {"non-finite distance", G, NAN, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<float> theta = Ballistics::SolveElevation(SPEED, c.gravity, c.distance, c.dy);
        // An assertion, because the checks below dereference the angle.
        ASSERT_EQ(theta.has_value(), c.solved);
        if (!theta) continue;
        EXPECT_TRUE(std::isfinite(*theta));
        EXPECT_GE(*theta, 0.0f);
        EXPECT_LT(*theta, 90.0f);
        EXPECT_NEAR(HeightAt(*theta, c.distance), c.dy, 0.01f) << "the path passes through the point";
    }
}

TEST(BallisticsTest, TheFlatterOfTwoPositiveRootsWins) {
    // 40 ahead on the level: 4.5° and 85.5° both reach it.
    const std::optional<float> theta = Ballistics::SolveElevation(SPEED, G, 40.0f, 0.0f);
    ASSERT_TRUE(theta);
    EXPECT_NEAR(*theta, 4.51f, 0.01f);
    EXPECT_NEAR(HeightAt(90.0f - *theta, 40.0f), 0.0f, 0.05f) << "the steep root exists too";
}

TEST(BallisticsTest, YawStaysWithinTheLimitOfStraightAhead) {
    struct Case {
        float yaw;
        int maxAngle;
        float limited;
    };
    // 300 is 60 degrees left, so a limit of 45 brings it to 315. Straight behind, 180, is equally
    // far from both limits and goes to the left one, 315.
    for (Case c : {Case{100, 45, 45}, Case{300, 45, 315}, Case{350, 45, 350}, Case{180, 45, 315},
                   Case{45, 45, 45}, Case{10, 45, 10}, Case{100, 90, 90}, Case{269, 90, 270},
                   Case{271, 90, 271}, Case{90, 0, 0}, Case{170, 180, 170}})
        EXPECT_EQ(Ballistics::LimitYaw(c.yaw, c.maxAngle), c.limited) << c.yaw << " within " << c.maxAngle;
}

}  // namespace
}  // namespace tt::test
