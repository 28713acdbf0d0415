/*
 * Steps particles on the CPU and turns them into quads. Play resets the emission clock; Simulate
 * moves and ages the live particles, then hands the slice of time just passed to RunEmission,
 * which splits it at cycle ends and adds particles through EmitOne. A system stops playing by
 * itself once emission is done and its last particle has died. AppendQuads reads the particles
 * without changing them, so it can run for several cameras. The order of the random draws in
 * EmitOne decides how a seeded effect looks.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"
#include "platform/render/RenderSystem.h"

namespace tt {

TT_REGISTER_COMPONENT(ParticleSystem);

namespace {

// Effects draw their own random numbers, so adding one never shifts the game's sequence.
uint64_t g_nextSeed = 0x9E3779B97F4A7C15ull;

constexpr float MIN_DURATION = 0.01f;

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) return f(*this);
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

float ParticleSystem::Random01() {
    // Zero is the one state this generator cannot leave, so it doubles as "not seeded yet"; the `|
    // 1` keeps a fresh seed away from it.
    if (rng_ == 0) rng_ = (g_nextSeed += 0x9E3779B97F4A7C15ull) | 1;
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 24 bits over 2^24: a float holds each such value exactly, so the result lies in [0,
    // 1) and cannot round up to 1.
    return static_cast<float>((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1 << 24);
}

float ParticleSystem::UniformScale() const {
    // The mean of the absolute axis scales: (2, -2, 5) gives 3.
    Vec3 s = glm::abs(transform().lossyScale());
    return (s.x + s.y + s.z) / 3.0f;
}

void ParticleSystem::OnEnable() {
    scene()->System<RenderSystem>().Add(*this);
    // Without children, since a child component starts through its own OnEnable and its own
    // playOnAwake.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    // A hidden effect is over: it neither keeps particles nor counts as alive.
    playing_ = false;
    particles_.clear();
    if (RenderSystem* rs = scene()->FindSystem<RenderSystem>()) rs->Remove(*this);
}

void ParticleSystem::Update() {
    if (Scene* s = scene()) Simulate(s->time().deltaTime);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        // A system that has finished emitting but still has particles in flight passes this test
        // and starts again.
        if (ps.isEmitting()) return;
        ps.playing_ = true;
        ps.emissionDone_ = false;
        ps.time_ = 0.0f;
        ps.emitCarry_ = 0.0f;
        ps.cycle_ = 0;
        ps.nextBurst_ = 0;
        // Without a seed the generator runs on from its last state, so repeats differ. The `| 1`
        // keeps the state from being zero, which would make Random01 seed it anew.
        if (ps.randomSeed != 0) ps.rng_ = static_cast<uint64_t>(static_cast<uint32_t>(ps.randomSeed)) * 0x9E3779B97F4A7C15ull | 1;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& ps) {
        // Halts emission alone: Simulate goes on moving and ageing the particles that are left.
        ps.playing_ = false;
        if (clear) ps.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::isEmitting() const { return playing_ && !emissionDone_; }

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& ps) { return ps.isEmitting() || !ps.particles_.empty(); };
    if (!withChildren) return alive(*this);
    auto all = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
    return std::any_of(all.begin(), all.end(), [&](const ParticleSystem* ps) { return alive(*ps); });
}

void ParticleSystem::Emit(int count) {
    const Mat4& m = transform().localToWorld();
    Quat r = transform().rotation();
    float scale = UniformScale();
    for (int i = 0; i < count; ++i) EmitOne(m, r, scale);
}

void ParticleSystem::EmitOne(const Mat4& localToWorld, const Quat& worldRotation, float scale) {
    // At the cap a new particle is dropped, not queued for later; a negative maxParticles counts
    // as zero.
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
    // A direction, uniform on the sphere.
    float z = Random01() * 2.0f - 1.0f, phi = Random01() * 2.0f * math::PI;
    // Slices of equal height on a sphere have equal area, so a uniform z with a uniform angle
    // favours no direction.
    float rxy = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vec3 dir(rxy * std::cos(phi), rxy * std::sin(phi), z);
    Vec3 pos(0.0f);
    switch (shape) {
        case ParticleShape::Sphere:
            // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius,
            // within which lies an eighth of the volume.
            pos = dir * shapeRadius * std::cbrt(Random01());
            break;
        case ParticleShape::Hemisphere:
            // Folding the lower half up keeps the directions uniform over the dome around +y.
            dir.y = std::abs(dir.y);
            pos = dir * shapeRadius * std::cbrt(Random01());
            break;
        case ParticleShape::Cone: {
            float cosMax = std::cos(math::Clamp(shapeAngle, 0.0f, 90.0f) * math::DEG2RAD);
            // Uniform between cosMax and 1, which covers the cap evenly: an angle of 60 gives
            // cosMax = 0.5, and a draw of 0.5 then gives cz = 0.75.
            float cz = 1.0f - Random01() * (1.0f - cosMax), sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
            float a = Random01() * 2.0f * math::PI;
            dir = Vec3(sz * std::cos(a), sz * std::sin(a), cz);
            // The square root spreads points evenly over the base disc. Sharing the angle `a` with
            // the direction makes particles fly outwards from where they start.
            float r = shapeRadius * std::sqrt(Random01());
            pos = Vec3(r * std::cos(a), r * std::sin(a), 0.0f);
            break;
        }
        case ParticleShape::Point:
            break;
    }
    Particle p;
    // AppendQuads divides by the lifetime, so it must stay above zero.
    p.lifetime = std::max(Range(startLifetime), 1e-3f);
    float speed = Range(startSpeed);
    p.size = std::max(Range(startSize), 0.0f);
    p.rotation = Range(startRotation);
    p.rotationSpeed = Range(rotationSpeed);
    p.color = math::Lerp(startColor, startColor2, Random01());
    if (simulationSpace == ParticleSpace::Local) {
        p.position = pos;
        p.velocity = dir * speed;
    } else {
        // World particles take the object's placement once, at birth, and do not follow it later.
        // The velocity gets the rotation and the mean scale rather than the matrix, so uneven
        // scaling does not bend its direction.
        p.position = Vec3(localToWorld * Vec4(pos, 1.0f));
        p.velocity = worldRotation * dir * speed * scale;
        p.size *= scale;
    }
    particles_.push_back(p);
}

void ParticleSystem::RunEmission(float from, float to) {
    // Bursts may be edited while playing; order them by time each step (there are few).
    burstOrder_.resize(bursts.size());
    std::iota(burstOrder_.begin(), burstOrder_.end(), size_t{0});
    std::stable_sort(burstOrder_.begin(), burstOrder_.end(),
                     [&](size_t a, size_t b) { return bursts[a].time < bursts[b].time; });
    // With a length of zero a looping system would never get past `from` in the loop below.
    float length = std::max(duration, MIN_DURATION);
    const Mat4& m = transform().localToWorld();
    Quat r = transform().rotation();
    float scale = UniformScale();
    while (from < to && !emissionDone_) {
        // With a duration of 1, a step from 0.9 to 1.2 first covers 0.9 to 1.0 and ends cycle 0,
        // then covers 1.0 to 1.2 in cycle 1 if looping.
        float cycleStart = static_cast<float>(cycle_) * length, cycleEnd = cycleStart + length;
        float until = std::min(to, cycleEnd);
        // Fractions carry over between steps: 10 per second at 0.016 s adds 0.16 a step, so the
        // seventh step reaches 1.12, emits one and keeps 0.12.
        emitCarry_ += std::max(emissionRate, 0.0f) * (until - from);
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) EmitOne(m, r, scale);
        // Burst times count from the start of the cycle. One set later than the cycle's length
        // does not fire, because `until` stops at cycleEnd and nextBurst_ then goes back to 0.
        while (nextBurst_ < burstOrder_.size() && cycleStart + bursts[burstOrder_[nextBurst_]].time <= until) {
            for (int i = 0; i < bursts[burstOrder_[nextBurst_]].count; ++i) EmitOne(m, r, scale);
            ++nextBurst_;
        }
        from = until;
        if (until >= cycleEnd) {
            if (!looping) emissionDone_ = true;
            ++cycle_;
            nextBurst_ = 0;
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    // Written this way round so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0f)) return;
    // Gravity is a world direction, so local particles need it turned into their object's axes.
    Vec3 gravity = ProjectSettings::Get().gravity * gravityModifier;
    // Local particles are drawn through the object's matrix, which scales them; world ones
    // take the scale here, so both kinds of effect grow the same way.
    if (simulationSpace == ParticleSpace::Local)
        gravity = glm::inverse(transform().rotation()) * gravity;
    else
        gravity *= UniformScale();
    // A drag of 2 at dt = 0.1 keeps 0.8 of the velocity; the floor at zero stops particles on a
    // long step instead of reversing them.
    float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    // Done before emission, so the places freed here count towards maxParticles in this same step,
    // and new particles start at age 0.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_) {
        // The delay shifts the clock: with startDelay 0.5, a step from 0.4 to 0.6 emits for 0 to
        // 0.1.
        float before = time_ - startDelay;
        time_ += dt;
        float now = time_ - startDelay;
        if (now > 0.0f) RunEmission(std::max(before, 0.0f), now);
        if (emissionDone_ && particles_.empty()) playing_ = false;
    }
}

void ParticleSystem::AppendQuads(const Vec3& right, const Vec3& up, std::vector<ParticleVertex>& out) const {
    bool local = simulationSpace == ParticleSpace::Local;
    const Mat4& m = transform().localToWorld();
    // World particles had their size scaled at birth; scaling them here as well would count it
    // twice.
    float scale = local ? UniformScale() : 1.0f;
    out.reserve(out.size() + particles_.size() * 4);
    for (const Particle& p : particles_) {
        float t = math::Clamp01(p.age / p.lifetime);
        float half = 0.5f * p.size * scale * math::Lerp(sizeOverLifetime.x, sizeOverLifetime.y, t);
        Color c = Mul(p.color, math::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t));
        Vec3 centre = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
        float a = p.rotation * math::DEG2RAD, cs = std::cos(a), sn = std::sin(a);
        // The camera's axes turned by the particle's spin, each as long as half its size.
        Vec3 r = (right * cs + up * sn) * half;
        Vec3 u = (up * cs - right * sn) * half;
        // Counter-clockwise from the lower left as the camera sees it, with the texture upright at
        // zero rotation.
        out.push_back({centre - r - u, {0, 0}, c});
        out.push_back({centre + r - u, {1, 0}, c});
        out.push_back({centre + r + u, {1, 1}, c});
        out.push_back({centre - r + u, {0, 1}, c});
    }
}

std::shared_ptr<Texture> ParticleSystem::DefaultTexture() {
    // Built on the first call and then shared. The static keeps the texture alive for the raw
    // pointers that particle batches hold to it.
    static std::shared_ptr<Texture> tex = [] {
        constexpr int SIZE = 64;
        auto t = std::make_shared<Texture>(SIZE, SIZE, "ParticleSpot");
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
                float dx = (static_cast<float>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
                float dy = (static_cast<float>(y) + 0.5f) / SIZE * 2.0f - 1.0f;
                // 1 at the centre and 0 from the inscribed circle outwards. The curve below
                // flattens both ends: d = 0.5 gives an alpha of 0.25 * 2 = 0.5.
                float d = math::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                t->SetPixel(x, y, {1, 1, 1, d * d * (3.0f - 2.0f * d)});
            }
        return t;
    }();
    return tex;
}

}  // namespace tt
