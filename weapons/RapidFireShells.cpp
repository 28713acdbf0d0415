/*
 * Turns one shot into a timed burst of small shells, paced by a frame task. Create hangs a copy
 * under the muzzle object, Initialize stores the values handed to each shell, and Fire reads the
 * burst size and starts the task, so Initialize has to come before Fire. The launcher, its task
 * and the shells' end handlers share one ShotEndCounter, which lets the end action run after the
 * launcher itself is gone.
 */
#include "weapons/RapidFireShells.h"

#include <cmath>

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/Shells.h"

namespace tt {

TT_REGISTER_COMPONENT(RapidFireShells);

namespace {
constexpr float SMALL_SHELL_SCALE = 0.3f;
}  // namespace

RapidFireShells* RapidFireShells::Create(const GameObject& shellsPrefab, GameObject& fireInitPos) {
    Scene* scene = fireInitPos.scene();
    if (!shellsPrefab.GetComponent<RapidFireShells>() || !scene) {
        log::Error("RapidFireShells: template \"{}\" carries no RapidFireShells", shellsPrefab.name);
        return nullptr;
    }
    GameObject* copy = scene->Instantiate(shellsPrefab, &fireInitPos);
    // With no rotation of its own, the copy's forward axis is that of fireInitPos, and that axis
    // is the firing direction.
    copy->transform.SetLocalRotation(Quat(1, 0, 0, 0));
    copy->transform.SetPosition(fireInitPos.transform.position());
    return copy->GetComponent<RapidFireShells>();
}

void RapidFireShells::Awake() {
    // NaN compares false with everything, so the sign test alone would let it through to the wait.
    if (!std::isfinite(rapidFireSpan) || rapidFireSpan < 0.0f) {
        log::Error("RapidFireShells \"{}\": rapidFireSpan = {} is not a non-negative number; using 0",
                   gameObject()->name, rapidFireSpan);
        rapidFireSpan = 0.0f;
    }
}

void RapidFireShells::Initialize(int getCoin, float power, float radius, float shellWeight) {
    getCoinNum = getCoin;
    explosionPower = power;
    explosionRadius = radius;
    weight = shellWeight;
}

void RapidFireShells::Fire(float firePower, float lifeTime, std::function<void()> enterAction,
                           std::function<void()> endAction, Ref<AudioSource> fireAudio) {
    GameManager* gm = GameManager::Instance();
    int count = gm && gm->levelUpManager ? gm->levelUpManager->status_rapidFireNum() : 1;
    // With 0 the loop would make no shell, nothing would report an end, and the end action would
    // never run.
    if (count <= 0) {
        log::Error("RapidFireShells: status_rapidFireNum is {}; firing 1", count);
        count = 1;
    }
    // Has to be set before the task starts, because the task takes its counter and its shell count
    // from ends_.
    ends_ = ShotEndCounter::Make(count, std::move(endAction));
    if (!shellsPrefab) log::Error("RapidFireShells \"{}\": no shellsPrefab; the series fires nothing", gameObject()->name);
    fireCroutine = StartTask(RapidFireCroutine(firePower, lifeTime, std::move(enterAction), fireAudio));
}

FrameTask RapidFireShells::RapidFireCroutine(float firePower, float lifeTime, std::function<void()> enterAction,
                                             Ref<AudioSource> fireAudio) {
    const std::shared_ptr<ShotEndCounter> ends = ends_;
    // Read once, up front: remaining() falls as shells land. In a series of 3, an early hit would
    // lower it to 2 and cut the loop short.
    const int count = ends->remaining();
    for (int i = 0; i < count; ++i) {
        Shells* shell = shellsPrefab ? Shells::Create(*shellsPrefab) : nullptr;
        if (shell) {
            shell->Initialize(getCoinNum, explosionPower, explosionRadius, transform().position(), weight);
            // Must follow Initialize, which resets the scale to 1.
            shell->transform().SetLocalScale(Vec3(SMALL_SHELL_SCALE));
            // Only the last shell carries the enter action: with a count of 3, that is i = 2.
            shell->Fire(transform().forward() * firePower, lifeTime, i == count - 1 ? enterAction : nullptr,
                        ends->Handler());
        } else {
            ends->ShellEnded();  // a shell that cannot be made counts as ended
        }
        if (GameManager* gm = GameManager::Instance()) gm->PlaySe(fireAudio.get());
        co_await WaitSeconds{rapidFireSpan};
    }
    if (Scene* s = scene()) s->Destroy(gameObject());
}

void RapidFireShells::Stop() {
    // Shells not yet fired keep the count above 0: stopped after 2 of 5, the counter gets no lower
    // than 3.
    StopTask(fireCroutine);
    if (Scene* s = scene()) s->Destroy(gameObject());
}

}  // namespace tt
