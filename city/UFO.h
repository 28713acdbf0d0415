#pragma once
// The bonus target that may fly over a stage: it spins and wanders between random points of
// its volume, and anything that touches it shoots it down: its debris flies apart and
// explodes a moment later, a ring of coin effects is thrown out, and its coins are paid.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class RigidBody;
class UFO_Space;

class UFO : public Component {
    TT_COMPONENT(UFO)
public:
    Ref<UFO_Space> space;
    /// Coins for shooting it down, before the coin factor.
    int32_t getCoin = 50;
    /// One full turn takes 10 / rotateSpeed seconds; 0 or less: no spin.
    float rotateSpeed = 5.0f;
    /// Each leg takes 10 / moveSpeed seconds whatever its length; 0 or less: no legs.
    float moveSpeed = 2.0f;
    /// Pause before each leg.
    float delayTime = 0.5f;
    int32_t coinEffectNum = 8;
    /// The child whose children are the debris pieces.
    Ref<GameObject> debrisParent;
    std::vector<Ref<RigidBody>> debrisList;
    float debrisAddForce = 400.0f;
    /// From the shoot-down until each piece explodes.
    float debrisLifeTime = 1.0f;
    Ref<GameObject> explosionPrefab;
    /// Sounds once when it is shot down; on the debris, which stays in the scene.
    Ref<AudioSource> downAudio;
    float debrisExplosionPower = 400.0f;
    float debrisExplosionRadius = 2.0f;
    /// The UFO as a sphere; its centre keeps this far inside the volume.
    float radius = 1.5f;
    Color gizmoColor{1.0f, 0.9f, 0.2f, 1.0f};

    template <class V>
    void Fields(V& v) {
        v("space", space);
        v("getCoin", getCoin);
        v("rotateSpeed", rotateSpeed);
        v("moveSpeed", moveSpeed);
        v("delayTime", delayTime);
        v("coinEffectNum", coinEffectNum);
        v("debrisParent", debrisParent);
        v("debrisAddForce", debrisAddForce);
        v("debrisLifeTime", debrisLifeTime);
        v("explosionPrefab", explosionPrefab);
        v("downAudio", downAudio);
        v("debrisExplosionPower", debrisExplosionPower);
        v("debrisExplosionRadius", debrisExplosionRadius);
        v("radius", radius);
        v("gizmoColor", gizmoColor);
    }

    /// Brings editor values into range, one error line each.
    void Awake() override;
    /// Starts wandering and spinning, and hides the debris.
    void Start() override;
    void OnCollisionEnter(const Collision&) override;
    void OnTriggerEnter(Collider&) override;

    /// The next leg, to a random point of the volume.
    void MoveStart();
    /// Debris, coin effects, gone, paid; only the first call does anything.
    void ShootDown();
    bool isShotDown() const { return shotDown_; }

    /// Seconds per leg and per turn are this over the speeds.
    static constexpr float SPEED_SCALE = 10.0f;

private:
    void ThrowDebris();
    void ThrowCoinEffects();

    bool shotDown_ = false;
};

}  // namespace tt

// The field lists of the two need each other complete.
#include "city/UFO_Space.h"
