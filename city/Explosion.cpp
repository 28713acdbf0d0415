/*
 * Carries out one blast and then removes its own objects. PlayExplosion is the centre: it starts
 * the cleanup task, hits the blocks, then starts particles and sound, and the charged variant ends
 * in it too. Two tasks run on afterwards, one polling until the effects are over, the other ending
 * the sound's count in the limiter. Power and radius must be set before PlayExplosion, since its
 * steps read them on the spot.
 */
#include "city/Explosion.h"

#include <algorithm>
#include <cmath>

#include "city/BuildingBlock.h"
#include "city/ExplosionSoundLimiter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Sequence.h"

namespace tt {

TT_REGISTER_COMPONENT(Explosion);

namespace {
constexpr float VOLUME_PER_POWER = 0.02f;
constexpr float PARTICLE_SCALE_PER_RADIUS = 0.5f;
}  // namespace

void Explosion::Awake() {
    if (maxSeNum < 1) {
        // Checked only on waking, so code that sets maxSeNum later has to keep it at 1 or more
        // itself.
        log::Error("{}: Explosion.maxSeNum {} is below 1; 1 is used", gameObject()->name, maxSeNum);
        maxSeNum = 1;
    }
}

void Explosion::PlayExplosion() {
    if (chargeEffectObj) chargeEffectObj->SetActive(false);
    // Safe to start first only because CleanUp waits a frame before its first check; by then the
    // particles and sound started below are running.
    StartTask(CleanUp());
    Blast();
    PlayParticles();
    PlaySound();
}

void Explosion::Blast() {
    // A NaN or infinite value would otherwise reach the physics query and the blocks. Only the hit
    // is skipped: particles, sound and cleanup still go ahead.
    if (!std::isfinite(power) || !std::isfinite(radius) || radius <= 0.0f) {
        log::Error("{}: Explosion with power {} and radius {} blasts nothing", gameObject()->name,
                   power, radius);
        return;
    }
    const Vec3 position = transform().position();
    for (const Ref<Collider>& ref :
         scene()->System<PhysicsWorld>().OverlapSphere(position, radius)) {
        const Collider* collider = ref.get();
        if (!collider || !collider->gameObject()->CompareTag("Block")) continue;
        if (BuildingBlock* block = collider->gameObject()->GetComponent<BuildingBlock>())
            block->Blasted(power, position, radius);
    }
}

void Explosion::PlayParticles() {
    if (ParticleSystem* particles = explosionParticle.get()) {
        // The particle system may sit on the explosion's own object, which is then left where it
        // is in the hierarchy.
        GameObject* effect = particles->gameObject();
        // Detached, so the effect plays out where the blast was whatever happens to us.
        if (effect != gameObject()) effect->SetParent(nullptr);
        effect->transform.SetPosition(transform().position());
        // The comparison is strict: with the default minSize of 100, a power of exactly 100 shows
        // no particles.
        if (power > minSize) particles->Play();
    }
    // Keeps a non-finite radius out of the node scales. A radius of 4 gives a scale of 2.
    if (!std::isfinite(radius)) return;
    for (const Ref<GameObject>& node : particleTransList)
        if (node) node->transform.SetLocalScale(Vec3(radius * PARTICLE_SCALE_PER_RADIUS));
}

void Explosion::PlaySound() {
    // Written as a negated >= so that a NaN power also returns here; a plain `power < seMinPower`
    // would let it through.
    if (!(power >= seMinPower)) return;
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) return;
    // A power of 20 plays at volume 0.4, and from 50 upwards the volume stays at 1.
    source->SetVolume(std::clamp(power * VOLUME_PER_POWER, 0.0f, 1.0f));
    StartTask(TrackSound(source));
    scene()->System<ExplosionSoundLimiter>().Play(*source, maxSeNum);
}

FrameTask Explosion::TrackSound(Ref<AudioSource> source) {
    for (;;) {
        // Waiting before the first check gives PlaySound time to start the source, as it launches
        // this task before calling Play.
        co_await WaitFixedStep{};
        if (!source || !source->isPlaying() || source->time() > seEndTime) {
            scene()->System<ExplosionSoundLimiter>().Remove(source);
            co_return;
        }
    }
}

// A missing particle system or audio source counts as finished, so a blast with neither goes at
// the first check.
bool Explosion::Finished() const {
    const ParticleSystem* particles = explosionParticle.get();
    if (particles && particles->IsAlive(true)) return false;
    // A blast without particles must not cut its own sound short.
    const AudioSource* source = GetComponent<AudioSource>();
    return !(source && source->isPlaying());
}

FrameTask Explosion::CleanUp() {
    co_await NextFrame{};
    while (!Finished()) co_await NextFrame{};
    // PlayParticles detached this object, so destroying the explosion would not take it along.
    if (ParticleSystem* particles = explosionParticle.get())
        if (particles->gameObject() != gameObject()) scene()->Destroy(particles->gameObject());
    scene()->Destroy(gameObject());
}

void Explosion::PlayChargeExplosion(float chargeTime, std::function<void()> end,
                                    Ref<GameObject> source) {
    if (chargeEffectObj) {
        chargeEffectObj->SetActive(true);
        chargeEffectObj->transform.SetLocalScale(Vec3(CHARGE_EFFECT_SCALE));
    }
    // Decided now because later a source that was never given and one that has been destroyed both
    // test false, and only the second may cancel the blast.
    const bool bound = !(source == Ref<GameObject>());
    Ref<Explosion> self = this;
    Sequence::Create(*scene())
        .SetDelay(chargeTime)
        .SetLink(gameObject())
        .OnComplete([self, end = std::move(end), source, bound] {
            Explosion* explosion = self.get();
            if (!explosion) return;
            if (bound && (!source || source->isDestroying())) {
                // CleanUp starts only in PlayExplosion, so a cancelled charge has to destroy the
                // object here.
                explosion->scene()->Destroy(explosion->gameObject());
                return;
            }
            explosion->PlayExplosion();
            if (explosion->chargeEffectObj) explosion->chargeEffectObj->SetActive(false);
            if (end) end();
        });
}

}  // namespace tt
