#pragma once
// A small particle emitter: bursts and a steady rate, lifetime, speed, size and colour over
// life, gravity, drag, spin, local or world simulation. The whole effect scales with its
// object's world scale (positions, speeds, sizes and gravity alike), so an effect scaled to
// a blast radius is the same effect, bigger.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace tt {

class RenderSystem;

enum class ParticleSpace { Local, World };
enum class ParticleShape { Sphere, Hemisphere, Cone, Point };

template <>
struct EnumNames<ParticleSpace> {
    static constexpr const char* names[] = {"Local", "World"};
};
template <>
struct EnumNames<ParticleShape> {
    static constexpr const char* names[] = {"Sphere", "Hemisphere", "Cone", "Point"};
};

struct ParticleBurst {
    /// Seconds after Play.
    float time = 0.0f;
    int count = 10;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("count", count);
    }
};

/// One live particle. Position and velocity are in the simulation space.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;       // degrees
    float rotationSpeed = 0.0f;  // degrees per second
    Color color;
};

/// One corner of a particle's camera-facing quad, in world space.
struct ParticleVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

class ParticleSystem : public Component {
    TT_COMPONENT(ParticleSystem)
public:
    /// Seconds of emission per cycle.
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    /// Ranges (min, max): each particle draws its own value.
    Vec2 startLifetime{1.0f, 1.0f};
    Vec2 startSpeed{5.0f, 5.0f};
    Vec2 startSize{1.0f, 1.0f};
    Vec2 startRotation{0.0f, 0.0f};
    Vec2 rotationSpeed{0.0f, 0.0f};
    /// Each particle's colour is a random mix of these two.
    Color startColor = Color::White();
    Color startColor2 = Color::White();
    /// Size factor at birth and at death, eased linearly between.
    Vec2 sizeOverLifetime{1.0f, 1.0f};
    /// Colour factor at birth and at death (alpha fades with it).
    Color colorOverLifetimeStart = Color::White();
    Color colorOverLifetimeEnd = Color::White();
    float gravityModifier = 0.0f;
    /// Fraction of speed lost per second.
    float drag = 0.0f;
    /// Particles per second while emitting.
    float emissionRate = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.5f;
    /// Cone half-angle in degrees (Cone shape), opening along +z.
    float shapeAngle = 25.0f;
    ParticleSpace simulationSpace = ParticleSpace::World;
    BlendMode blend = BlendMode::Alpha;
    /// Null: a soft round spot.
    Asset<Texture> texture;
    /// Non-zero: every Play draws the same random numbers (repeatable effects, tests).
    int32_t randomSeed = 0;

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("startDelay", startDelay);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startRotation", startRotation);
        v("rotationSpeed", rotationSpeed);
        v("startColor", startColor);
        v("startColor2", startColor2);
        v("sizeOverLifetime", sizeOverLifetime);
        v("colorOverLifetimeStart", colorOverLifetimeStart);
        v("colorOverLifetimeEnd", colorOverLifetimeEnd);
        v("gravityModifier", gravityModifier);
        v("drag", drag);
        v("emissionRate", emissionRate);
        v("bursts", bursts);
        v("maxParticles", maxParticles);
        v("shape", shape);
        v("shapeRadius", shapeRadius);
        v("shapeAngle", shapeAngle);
        v("simulationSpace", simulationSpace);
        v("blend", blend);
        v("texture", texture);
        v("randomSeed", randomSeed);
    }

    /// Starts emitting from the beginning of a cycle unless it is emitting already;
    /// particles already flying keep flying.
    void Play(bool withChildren = true);
    /// Stops emitting; with `clear`, removes the live particles too.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);
    /// Still emitting, or particles still alive, here or (with children) below.
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return playing_; }
    /// Emitting: playing and within its duration (or looping).
    bool isEmitting() const;
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Seconds since Play.
    float time() const { return time_; }

    /// Advances by `dt` seconds (Update does this with the scene's frame time).
    void Simulate(float dt);
    /// Appends the camera-facing quads (4 vertices each) of the live particles.
    void AppendQuads(const Vec3& cameraRight, const Vec3& cameraUp, std::vector<ParticleVertex>& out) const;
    /// The soft round spot used without a texture.
    static std::shared_ptr<Texture> DefaultTexture();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class RenderSystem;
    template <class F>
    void ForTree(bool withChildren, F&& f);
    float Random01();
    float Range(Vec2 range) { return range.x + (range.y - range.x) * Random01(); }
    void EmitOne(const Mat4& localToWorld, const Quat& worldRotation, float scale);
    void RunEmission(float from, float to);
    float UniformScale() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emissionDone_ = false;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    int cycle_ = 0;
    size_t nextBurst_ = 0;
    std::vector<size_t> burstOrder_;
    uint64_t rng_ = 0;
    int32_t renderIndex_ = -1;
};

}  // namespace tt
