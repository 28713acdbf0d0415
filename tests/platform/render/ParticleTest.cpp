/*
 * Checks when a particle system emits, how long it counts as alive, and how seed, scale and
 * lifetime ramps shape its particles and quads. Burst builds a stopped system with a fixed
 * lifetime; a test then adjusts public fields before calling Play. Time is usually advanced by
 * hand with Simulate, so the expected counts follow from the step sizes, while the tests of game
 * time and templates go through Scene::Frame. Burst particles have age 0 at the end of the first
 * step, so counted from Play they die one step later than their lifetime suggests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

namespace tt::test {
namespace {

constexpr float STEP = 0.1f;

/// A still burst: `count` particles at once, living exactly `life` seconds, no rate.
ParticleSystem* Burst(Scene& scene, GameObject* parent, int count, float life, const char* name = "Effect") {
    GameObject* go = scene.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Stopping comes first because play on awake is the default, which the template test below
    // relies on, and clearing that flag later would not undo a start that had already happened.
    ps->Stop(false, true);
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    // Emission is over after 0.2 s, so from then on only living particles can keep a system that
    // does not loop alive.
    ps->duration = 0.2f;
    ps->bursts = {{0.0f, count}};
    ps->startLifetime = {life, life};
    return ps;
}

TEST(ParticleTest, ABurstIsAliveFromPlayUntilItsLastParticleDies) {
    Scene scene;
    ParticleSystem* ps = Burst(scene, nullptr, 10, 1.0f);
    EXPECT_FALSE(ps->IsAlive()) << "not played yet";
    ps->Play();
    EXPECT_TRUE(ps->IsAlive()) << "alive before its first step: the burst is still to come";
    struct Check {
        int steps;  // of 0.1 s since Play
        size_t particles;
        bool alive;
    };
    // Particles are born in the first step and live 1.0 s: gone in the step that reaches 1.1 s.
    const Check checks[] = {{1, 10, true}, {5, 10, true}, {10, 10, true}, {11, 0, false}, {20, 0, false}};
    // The count carries over between rows, so the rows run 1, 4, 5, 1 and 9 further steps on the
    // same system and must stay sorted by steps.
    int done = 0;
    for (const Check& c : checks) {
        for (; done < c.steps; ++done) ps->Simulate(STEP);
        EXPECT_EQ(ps->particleCount(), c.particles) << "after " << c.steps << " steps";
        EXPECT_EQ(ps->IsAlive(), c.alive) << "after " << c.steps << " steps";
    }
    // Nobody called Stop: a system that does not loop leaves the playing state by itself.
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleTest, AliveCountsTheChildrenUnlessAskedNotTo) {
    Scene scene;
    ParticleSystem* root = Burst(scene, nullptr, 3, 0.3f, "Flash");
    ParticleSystem* smoke = Burst(scene, root->gameObject(), 5, 2.0f, "Smoke");
    root->Play();  // plays the children too
    EXPECT_TRUE(smoke->isPlaying());
    // Ten steps make 1.0 s, past the flash's 0.3 s but well short of the smoke's 2.0 s.
    for (int i = 0; i < 10; ++i) {
        root->Simulate(STEP);
        smoke->Simulate(STEP);
    }
    EXPECT_FALSE(root->IsAlive(false)) << "the flash is over";
    EXPECT_TRUE(root->IsAlive(true)) << "its smoke is not";
    // With these the smoke has had 21 steps: one to be born and twenty to live through its 2.0 s.
    for (int i = 0; i < 11; ++i) smoke->Simulate(STEP);
    EXPECT_FALSE(root->IsAlive(true));
}

TEST(ParticleTest, StopEndsEmissionAndClearEndsTheParticlesToo) {
    Scene scene;
    ParticleSystem* ps = Burst(scene, nullptr, 4, 1.0f);
    ps->emissionRate = 100;
    ps->looping = true;
    ps->Play();
    // The burst gives 4 and the rate about 100 x 0.1 = 10 more; the check only asks for more than
    // 4, so rounding in the rate cannot break it.
    ps->Simulate(STEP);
    size_t n = ps->particleCount();
    EXPECT_GT(n, 4u);
    ps->Stop();
    // The particles are far younger than 1.0 s here, so none dies and an unchanged count can only
    // mean that emission ended.
    ps->Simulate(STEP);
    EXPECT_EQ(ps->particleCount(), n) << "no new particles after Stop";
    EXPECT_TRUE(ps->IsAlive()) << "the flying ones keep it alive";
    ps->Stop(true, true);
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleTest, DelayRateBurstsAndLoopsEmitOnTime) {
    Scene scene;
    // The 10 s lifetime outlasts the whole test, so the counts below only ever add up.
    ParticleSystem* ps = Burst(scene, nullptr, 5, 10.0f);
    ps->startDelay = 0.3f;
    ps->duration = 1.0f;
    ps->looping = true;
    ps->emissionRate = 10;
    ps->bursts = {{0.5f, 20}, {0.0f, 5}};  // out of order on purpose
    ps->maxParticles = 1000;
    ps->Play();
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 0u) << "still in its start delay";
    // At 10 per second, 0.05 s earns half a particle, which is not emitted yet but is carried
    // forward.
    ps->Simulate(0.1f);  // 0.05 s of emission: the t = 0 burst only
    EXPECT_EQ(ps->particleCount(), 5u);
    ps->Simulate(0.5f);  // up to 0.55 s: the 0.5 s burst and 5 from the rate
    EXPECT_EQ(ps->particleCount(), 5u + 20u + 5u);
    // Emission time is now 1.05 s: the rate has earned 10.5, so 10 are out, and the second cycle
    // is 0.05 s old, too early for its 0.5 s burst.
    ps->Simulate(0.5f);  // into the second cycle: its t = 0 burst again, 5 more from the rate
    EXPECT_EQ(ps->particleCount(), 5u + 20u + 5u + 5u + 5u);
    // The cap equals the present count. The next second would otherwise add 10 from the rate and
    // 25 from the bursts.
    ps->maxParticles = 40;
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 40u) << "capped";
}

TEST(ParticleTest, AScaledEffectIsTheSameEffectBigger) {
    // Two copies of one effect drawing the same random numbers, one scaled 3x: every particle
    // of the big one sits 3x as far from the emitter and is 3x as big, gravity and drag
    // included, whichever space it simulates in.
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        SCOPED_TRACE(space == ParticleSpace::World ? "world space" : "local space");
        const Vec3 at(10, 20, 30);
        // Declared outside the loop because each scene, with its particle system, is gone before
        // the two results are compared.
        std::vector<ParticleVertex> quads[2];
        const float scales[2] = {1.0f, 3.0f};
        for (int k = 0; k < 2; ++k) {
            Scene scene;
            ParticleSystem* ps = Burst(scene, nullptr, 12, 10.0f);
            ps->randomSeed = 77;
            ps->simulationSpace = space;
            ps->startSpeed = {2, 6};
            ps->startSize = {0.3f, 0.8f};
            ps->shapeRadius = 1.0f;
            ps->gravityModifier = 0.5f;
            ps->drag = 0.3f;
            ps->transform().SetPosition(at);
            ps->transform().SetEulerAngles({0, 35, 0});
            ps->transform().SetLocalScale(Vec3(scales[k]));
            ps->Play();
            for (int i = 0; i < 8; ++i) ps->Simulate(STEP);
            ps->AppendQuads(math::RIGHT, math::UP, quads[k]);
        }
        // 12 particles with 4 corners each. These must be ASSERTs, since the loop below indexes
        // both lists by the same i.
        ASSERT_EQ(quads[0].size(), 48u);
        ASSERT_EQ(quads[1].size(), quads[0].size());
        // Scaling happens about the emitter, so `at` is subtracted first; comparing raw positions
        // would scale the emitter's own place as well. Corner i must belong to the same particle
        // in both lists.
        for (size_t i = 0; i < quads[0].size(); ++i)
            EXPECT_NEAR(glm::length((quads[1][i].position - at) - (quads[0][i].position - at) * 3.0f), 0.0f, 1e-3f)
                << "corner " << i;
        // The 3x comparison would also pass if gravity did nothing, because zero scales to zero;
        // this mean shows that it really acts.
        float meanY = 0;
        for (const ParticleVertex& v : quads[0]) meanY += (v.position.y - at.y) / static_cast<float>(quads[0].size());
        EXPECT_LT(meanY, -0.5f) << "gravity pulls the cloud down (directions alone average out)";
    }
}

TEST(ParticleTest, TheSameSeedRepeatsAndDifferentSeedsDiffer) {
    Scene scene;
    // Each call adds a new system to the same scene, so equal results also show that earlier
    // systems do not disturb the random draws.
    auto positions = [&](int seed) {
        ParticleSystem* ps = Burst(scene, nullptr, 4, 10.0f);
        ps->randomSeed = seed;
        ps->Play();
        ps->Simulate(STEP);
        std::vector<Vec3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    // The comparison is exact, without a tolerance: a seed must reproduce identical floats.
    EXPECT_EQ(positions(5), positions(5));
    EXPECT_NE(positions(5), positions(6));
}

TEST(ParticleTest, ColourAndSizeFollowTheirLifetimeRamps) {
    Scene scene;
    ParticleSystem* ps = Burst(scene, nullptr, 1, 1.0f);
    ps->shape = ParticleShape::Point;
    ps->startSpeed = {0, 0};
    ps->startSize = {2, 2};
    // Equal ends on the colour, size and speed ranges take the random draw out of the result.
    ps->startColor = ps->startColor2 = {1, 0.5f, 0.25f, 1};
    ps->sizeOverLifetime = {1.0f, 3.0f};
    ps->colorOverLifetimeStart = Color::White();
    ps->colorOverLifetimeEnd = {1, 1, 1, 0};
    ps->Play();
    ps->Simulate(0.01f);  // born at the end of this step, at age 0
    // Age 0.5 of a 1.0 s life is the middle of both ramps. A single 0.5 s step would only give
    // birth to the particle and leave it at age 0.
    ps->Simulate(0.5f);
    std::vector<ParticleVertex> quad;
    ps->AppendQuads(math::RIGHT, math::UP, quad);
    ASSERT_EQ(quad.size(), 4u);
    // Corners 0 and 1 share an edge, so their distance is the particle's full size, not its
    // diagonal.
    EXPECT_NEAR(glm::length(quad[1].position - quad[0].position), 4.0f, 1e-4f) << "2 x halfway from 1 to 3";
    EXPECT_NEAR(quad[0].color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(quad[0].color.g, 0.5f, 1e-4f);
}

TEST(ParticleTest, FramesDriveItWithGameTimeAndHidingItEndsIt) {
    Scene scene;
    ParticleSystem* ps = Burst(scene, nullptr, 6, 5.0f);
    ps->Play();
    scene.Frame(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 6u);
    scene.time().timeScale = 0.0f;
    // At 1/60 s each, 600 frames would be 10 s, twice the particles' lifetime, so survival shows
    // that the scaled time is what counts.
    scene.RunFrames(600);
    EXPECT_TRUE(ps->IsAlive()) << "paused game time freezes the effect";
    scene.time().timeScale = 1.0f;
    ps->gameObject()->SetActive(false);
    EXPECT_FALSE(ps->IsAlive()) << "a hidden effect is over";
}

TEST(ParticleTest, PlayOnAwakeStartsACopyOfATemplate) {
    Scene scene;
    // Built outside the scene, so adding the component does not start it; only the instantiated
    // copy is awakened.
    GameObject original("Boom");
    auto* ps = original.AddComponent<ParticleSystem>();
    ps->bursts = {{0.0f, 3}};
    ps->emissionRate = 0;
    GameObject* copy = scene.Instantiate(original);
    EXPECT_TRUE(copy->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(ps->isPlaying()) << "templates get no lifecycle calls";
    scene.Frame(1.0f / 60);
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->particleCount(), 3u);
}

}  // namespace
}  // namespace tt::test
