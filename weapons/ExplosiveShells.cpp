/*
 * Watches the body of a shell and, once physics moves it, runs a timed task that spawns copies of
 * shellsPrefab and hides the shell. Update polls each frame, and isFire, which Start clears, holds
 * it to one burst. CreateDebris gives each copy the body's velocity as it is at the burst, so
 * Start must have found the RigidBody first.
 */
#include "weapons/ExplosiveShells.h"

#include <cmath>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/RigidBody.h"
#include "weapons/FollowingCamera.h"
#include "weapons/Shells.h"
#include "weapons/ShotGunShells.h"

namespace tt {

TT_REGISTER_COMPONENT(ExplosiveShells);

void ExplosiveShells::Awake() {
    // NaN fails every comparison, so it needs the isfinite test. A radius of 0 sends all debris
    // along the shell's own velocity.
    if (!std::isfinite(radialFireRadius) || radialFireRadius < 0.0f) {
        log::Error("ExplosiveShells \"{}\": radialFireRadius = {} is not a non-negative number; using 0",
                   gameObject()->name, radialFireRadius);
        radialFireRadius = 0.0f;
    }
}

void ExplosiveShells::Start() {
    shells = GetComponent<Shells>();
    rigid = GetComponent<RigidBody>();
    isFire = false;
}

void ExplosiveShells::Update() {
    if (rigid && !rigid->isKinematic() && !isFire) StartTask(ExplosiveCroutine());
}

FrameTask ExplosiveShells::ExplosiveCroutine() {
    // Set ahead of the wait, or Update would start another burst on each frame of the delay.
    isFire = true;
    co_await WaitSeconds{BURST_DELAY};
    Shells* first = CreateDebris(Vec3(0.0f));
    GameManager* gm = GameManager::Instance();
    FollowingCamera* camera = shells ? shells->followingCamera.get() : nullptr;
    if (first && gm && gm->isCameraFollow && camera) {
        camera->SettingPosTarget(first->gameObject());
        camera->SettingLookTarget(first->gameObject());
        first->followingCamera = camera;
    }
    // Starts at 1 because the straight piece counts toward radialFireNum: 6 gives five fanned
    // pieces, while 1 or less still gives the straight one. Piece 3 of 6 sits at half of
    // FULL_TURN, at a random tilt between 0 and radialFireRadius.
    for (int i = 1; i < radialFireNum; ++i) {
        const float phi = ShotGunShells::FULL_TURN / static_cast<float>(radialFireNum) * static_cast<float>(i);
        const float r = GameRandom::Value() * radialFireRadius;
        CreateDebris(Vec3(std::cos(phi) * r, std::sin(phi) * r, 0.0f));
    }
    if (shells) shells->Hide();
}

Shells* ExplosiveShells::CreateDebris(const Vec3& dir, const std::function<void()>& /*blockEnterAction*/) {
    if (!shellsPrefab || !shellsPrefab->GetComponent<Shells>() || !scene()) {
        log::Error("ExplosiveShells \"{}\": the debris template carries no Shells", gameObject()->name);
        return nullptr;
    }
    GameObject* copy = scene()->Instantiate(*shellsPrefab, gameObject()->parent());
    copy->transform.SetPositionAndRotation(transform().position(), math::LookRotation(dir));
    Shells* debris = copy->GetComponent<Shells>();
    if (RigidBody* body = copy->GetComponent<RigidBody>(); body && rigid) {
        body->SetMass(rigid->mass());
        body->SetVelocity(math::Euler(dir.y, dir.x, 0.0f) * rigid->velocity());
    }
    // Registered so the next clear removes debris that miss everything.
    if (GameManager* gm = GameManager::Instance()) gm->AddShellsList(debris);
    return debris;
}

}  // namespace tt
