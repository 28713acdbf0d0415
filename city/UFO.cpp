/*
 * Runs a flying bonus target from its start until it is shot down. Movement is a chain of tweens
 * in which each finished leg asks the volume for a new point, while the spin is one looping tween.
 * Collisions and triggers both lead to ShootDown, which a flag lets through once. It frees the
 * debris, throws the coin effects, starts the sound, hides the object and pays the coins. The
 * explosions follow later from timers on the game manager.
 */
#include "city/UFO.h"

#include <cmath>
#include <string>
#include <utility>

#include "city/CityCoins.h"
#include "city/Explosion.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(UFO);

namespace {

constexpr float COIN_THROW_UP = 5.0f;

/// Evenly around the vertical axis: the up vector turned by `degrees` about z, as (x, z).
Vec2 AroundDirection(float degrees) {
    // 0 degrees gives (0, 1) and 90 degrees gives (-1, 0). Callers use the second component as
    // world z.
    const float rad = degrees * math::DEG2RAD;
    const Vec2 d(-std::sin(rad), std::cos(rad));
    return glm::length(d) > 0.00001f ? glm::normalize(d) : Vec2(0.0f);
}

}  // namespace

void UFO::Awake() {
    const std::string& name = gameObject()->name;
    for (auto [field, value] :
         {std::pair{"getCoin", &getCoin}, std::pair{"coinEffectNum", &coinEffectNum}})
        if (*value < 0) {
            log::Error("{}: UFO.{} {} is negative; 0 is used", name, field, *value);
            *value = 0;
        }
    // The negated comparison also catches NaN, which a plain "less than 0" test would let through.
    for (auto [field, value] :
         {std::pair{"debrisExplosionPower", &debrisExplosionPower},
          std::pair{"debrisExplosionRadius", &debrisExplosionRadius},
          std::pair{"debrisAddForce", &debrisAddForce}, std::pair{"radius", &radius}})
        if (!(*value >= 0.0f)) {
            log::Error("{}: UFO.{} {} is not 0 or more; 0 is used", name, field, *value);
            *value = 0.0f;
        }
}

void UFO::Start() {
    MoveStart();
    // A speed of 5 gives one turn in 2 seconds. The linear ease keeps the speed even across each
    // restart.
    if (rotateSpeed > 0.0f)
        Tween::LocalRotate(transform(), Vec3(0, 360, 0), SPEED_SCALE / rotateSpeed,
                           RotateMode::FullTurn)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
    debrisList.clear();
    if (debrisParent)
        for (const auto& piece : debrisParent->children()) {
            // A child without a RigidBody leaves an empty entry here. ThrowDebris skips it, but it
            // still counts when the ring is divided.
            debrisList.push_back(piece->GetComponent<RigidBody>());
            piece->SetActive(false);
        }
}

void UFO::MoveStart() {
    const UFO_Space* volume = space.get();
    // The test is repeated for each leg, so a speed set to 0 during play ends the wandering once
    // the current leg is done.
    if (!volume || moveSpeed <= 0.0f) return;
    // The callback may run after the UFO is gone, so it holds a checked reference instead of
    // `this`.
    Ref<UFO> self = this;
    Tween::Move(transform(), volume->GetRandomPos(), SPEED_SCALE / moveSpeed)
        .SetDelay(delayTime)
        .OnComplete([self] {
            if (self) self->MoveStart();
        });
}

void UFO::OnCollisionEnter(const Collision&) {
    ShootDown();
}

void UFO::OnTriggerEnter(Collider&) {
    ShootDown();
}

void UFO::ShootDown() {
    // Two contacts in one step, or a contact and a trigger, must not pay twice.
    if (shotDown_) return;
    // Set before any of the effects, so a further contact raised while they run returns at once.
    shotDown_ = true;
    // Has to come before the object is switched off below: pieces still parented to the UFO would
    // be hidden along with it.
    ThrowDebris();
    ThrowCoinEffects();
    if (AudioSource* audio = downAudio.get()) {
        if (GameManager* gm = GameManager::Instance())
            gm->PlaySe(audio);
        else
            audio->Play();
    }
    gameObject()->SetActive(false);
    if (GameManager* gm = GameManager::Instance())
        gm->CoinGet(CityCoins::PaidAmount(*gm, getCoin), false);
}

void UFO::ThrowDebris() {
    GameManager* gm = GameManager::Instance();
    const size_t n = debrisList.size();
    for (size_t i = 0; i < n; ++i) {
        // Four entries are thrown at 0, 90, 180 and 270 degrees. The division is reached only when
        // the list has at least one entry.
        const Vec2 d = AroundDirection(360.0f / static_cast<float>(n) * static_cast<float>(i));
        const float r = GameRandom::Value();
        // The debris stays in the scene when the UFO goes.
        if (debrisParent) debrisParent->SetParent(gameObject()->parent(), true);
        RigidBody* piece = debrisList[i].get();
        if (!piece) continue;
        piece->gameObject()->SetActive(true);
        piece->AddForce(Vec3(d.x, r, d.y) * debrisAddForce);
        // The delay is run by the game manager; without one the piece is still thrown but gets no
        // timed explosion.
        if (!gm) continue;
        // The lambda works on copies because the UFO itself may no longer exist when the delay
        // ends.
        Ref<RigidBody> pieceRef = piece;
        Ref<GameObject> prefab = explosionPrefab;
        const float power = debrisExplosionPower;
        const float blast = debrisExplosionRadius;
        gm->WaitFunctionSeconds(
            [pieceRef, prefab, power, blast] {
                // A piece gone with its stage has nothing left to blow up.
                RigidBody* body = pieceRef.get();
                if (!body) return;
                Scene& scene = *body->scene();
                if (prefab) {
                    GameObject* copy =
                        scene.Instantiate(*prefab, body->position(), Quat(1, 0, 0, 0));
                    if (Explosion* explosion = copy->GetComponent<Explosion>()) {
                        // These values must be in place before PlayExplosion, so that the blast
                        // uses the UFO's settings instead of the prefab's.
                        explosion->lifeTime = 0.1f;
                        explosion->power = power;
                        explosion->radius = blast;
                        explosion->PlayExplosion();
                    }
                }
                // The piece is removed even when no explosion prefab is set.
                scene.Destroy(body->gameObject());
            },
            debrisLifeTime);
    }
}

void UFO::ThrowCoinEffects() {
    GameManager* gm = GameManager::Instance();
    if (!gm || coinEffectNum <= 0) return;
    const Vec3 at = transform().position();
    // Eight effects leave 45 degrees apart; only the upward part of each throw is random.
    for (int i = 0; i < coinEffectNum; ++i) {
        const Vec2 d =
            AroundDirection(360.0f / static_cast<float>(coinEffectNum) * static_cast<float>(i));
        const float r = GameRandom::Value();
        gm->CoinGetInGameUFO(0, at, Vec3(d.x, r * COIN_THROW_UP, d.y));
    }
}

}  // namespace tt
