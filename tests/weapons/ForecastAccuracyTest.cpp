/*
 * Measures how far the forecast strike point lies from the place where the fired shell really
 * explodes. For each speed and each aim point it builds a fresh stage, taps the aim, takes the
 * forecast, fires and waits for the first explosion. The same distance is taken for a forecast
 * without the fixed-step term; that one is only printed for comparison, while the median of the
 * real forecast decides the test. The forecast must be read before the shot, since firing changes
 * the stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/physics/Physics.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/TrajectoryForecast.h"

namespace tt::test {
namespace {

/// Two buildings of 1-unit blocks: a near one of 3 × 6 × 3 and a far, taller one of 3 × 10 × 3.
class ForecastAccuracyTest : public WeaponsFixture {
public:
    // Positions are block centres, so the near building's front face lies at z = 23.5 and the far
    // one's at z = 43.5, the depths used by the aim points.
    void BuildCity() {
        for (int x = -1; x <= 1; ++x)
            for (int y = 0; y < 6; ++y)
                for (int z = 24; z <= 26; ++z)
                    Block(Vec3(static_cast<float>(x), 0.5f + static_cast<float>(y), static_cast<float>(z)));
        for (int x = 3; x <= 5; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 44; z <= 46; ++z)
                    Block(Vec3(static_cast<float>(x), 0.5f + static_cast<float>(y), static_cast<float>(z)));
    }

    /// The forecast without the fixed-step term, for comparison.
    Vec3 ParabolaStrike() {
        // Start, velocity and mask come from the armed cannon, so this path must be sampled after
        // the tap has turned the barrel.
        TrajectoryForecast::Flight f;
        f.start = cannon->fireInitPos->transform.position();
        f.velocity = cannon->gunBarrel->transform.forward() * cannon->firePower;
        f.gravityY = Physics::gravity().y;
        f.probeRadius = 0.5f;
        f.layerMask = Cannon::AimLayerMask();
        const auto path = TrajectoryForecast::Sample(f, MARKERS, Cannon::IsRestingBlock);
        return path.hit ? path.points.back() : Vec3(0.0f);
    }

    /// Where the first explosion of the shot appears, or none within three seconds.
    std::optional<Vec3> FirstExplosion() {
        // Checked after every single frame, so the explosion is read in the first frame that shows
        // it.
        for (int i = 0; i < 180; ++i) {
            Frames(1);
            std::vector<Explosion*> found = scene->FindObjectsOfType<Explosion>();
            if (!found.empty()) return found.front()->transform().position();
        }
        return std::nullopt;
    }

    // Takes its own copy because it sorts. The list must not be empty: with n = 0 the even branch
    // would index before the start. For 20 values it averages the tenth and eleventh.
    static float Median(std::vector<float> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
    }
};

TEST_F(ForecastAccuracyTest, TheSignMarksWhereTheShellStrikes) {
    // Near and far, low and high faces: 12 on the near building, 8 on the far one.
    std::vector<Vec3> aims;
    for (float x : {-1.0f, 0.0f, 1.0f})
        for (float y : {0.7f, 2.0f, 3.5f, 5.2f}) aims.emplace_back(x, y, 23.5f);
    for (float x : {3.5f, 4.5f})
        for (float y : {1.5f, 4.0f, 6.5f, 9.0f}) aims.emplace_back(x, y, 43.5f);
    ASSERT_EQ(aims.size(), 20u);

    for (float speed : {50.0f, 60.0f, 80.0f}) {
        std::vector<float> stepped, parabola;
        for (const Vec3& aim : aims) {
            Arm();
            // The backdrop stands between the two buildings, at about z = 39.5, and would catch
            // the taps and shells meant for the far one.
            Find("Backdrop")->SetActive(false);
            BuildCity();
            // Set before the tap, since the aim depends on the launch speed.
            cannon->firePower = speed;
            TapAt(aim);
            const Vec3 forecast = cannon->Simulate();
            const Vec3 ideal = ParabolaStrike();
            // A zero vector is how the forecast reports that it found no strike. The aim is
            // recorded as a failure and the remaining ones still run; the scene is reset here
            // because continue skips the reset at the end of the loop.
            if (glm::dot(forecast, forecast) < 1e-10f) {
                ADD_FAILURE() << "no forecast strike for the aim at " << aim.x << ", " << aim.y << ", " << aim.z;
                scene.reset();
                continue;
            }
            cannon->Fire();
            const std::optional<Vec3> strike = FirstExplosion();
            if (!strike) {
                ADD_FAILURE() << "the shell struck nothing for the aim at " << aim.x << ", " << aim.y;
            } else {
                stepped.push_back(glm::length(*strike - forecast));
                parabola.push_back(glm::length(*strike - ideal));
            }
            scene.reset();
        }
        // Guards Median against an empty list. Both lists grow together, so this covers the second
        // one too.
        ASSERT_FALSE(stepped.empty());
        const float median = Median(stepped);
        std::printf("forecast at %2.0f units/s: median %.3f, max %.3f; without the fixed-step term: median %.3f, "
                    "max %.3f\n",
                    speed, median, *std::max_element(stepped.begin(), stepped.end()), Median(parabola),
                    *std::max_element(parabola.begin(), parabola.end()));
        // A quarter of a block's edge. The median is used so that a single shell clipping an edge
        // and exploding far behind it does not decide the result.
        EXPECT_LT(median, 0.25f) << "at " << speed << " units/s";
    }
}

}  // namespace
}  // namespace tt::test
