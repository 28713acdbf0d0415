#pragma once
// One blast: whoever wants one makes a copy of an explosion template, places it, sets power and
// radius and plays it (at once, or after a charge). It hits every block in its radius, plays
// its particles scaled to the radius and its sound through the world's limiter, and removes
// itself once both have finished.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace tt {

class AudioSource;

class Explosion : public Component {
    TT_COMPONENT(Explosion)
public:
    /// Carried for the creator; particles and sound decide when the explosion goes.
    float lifeTime = 0.5f;
    float power = 0.0f;
    float radius = 0.0f;
    /// Particles play only above this power.
    float minSize = 100.0f;
    /// Explosion sounds that may count at once.
    int32_t maxSeNum = 4;
    /// Quieter blasts are silent.
    float seMinPower = 20.0f;
    /// A sound stops counting against the limit once it has played this long.
    float seEndTime = 0.5f;
    Ref<GameObject> chargeEffectObj;
    Ref<ParticleSystem> explosionParticle;
    /// Nodes of the particle effect scaled to the radius.
    std::vector<Ref<GameObject>> particleTransList;

    template <class V>
    void Fields(V& v) {
        v("lifeTime", lifeTime);
        v("power", power);
        v("radius", radius);
        v("minSize", minSize);
        v("maxSeNum", maxSeNum);
        v("seMinPower", seMinPower);
        v("seEndTime", seEndTime);
        v("chargeEffectObj", chargeEffectObj);
        v("explosionParticle", explosionParticle);
        v("particleTransList", particleTransList);
    }

    void Awake() override;

    void PlayExplosion();
    /// Shows the charge effect for `chargeTime` seconds, then blasts and runs `end`. With a
    /// `source`, a source gone by then (its stage was left) cancels the blast and `end`.
    void PlayChargeExplosion(float chargeTime, std::function<void()> end,
                             Ref<GameObject> source = {});

    /// Scale of the charge effect while it builds up.
    static constexpr float CHARGE_EFFECT_SCALE = 300.0f;

private:
    void Blast();
    void PlayParticles();
    void PlaySound();
    FrameTask CleanUp();
    FrameTask TrackSound(Ref<AudioSource> source);
    bool Finished() const;
};

}  // namespace tt
