/*
 * Splits one shot into a cone of small shells within a single call to Fire. Initialize must run
 * first, since it stores the values each shell receives and places the launcher at the point they
 * leave from. Fire then gives each shell its own force from ConeForce and an end handler on a
 * shared ShotEndCounter. Those handlers keep the counter alive once the launcher has been removed.
 */
#include "weapons/ShotGunShells.h"

#include <cmath>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/Shells.h"

namespace tt {

TT_REGISTER_COMPONENT(ShotGunShells);

namespace {
constexpr float SMALL_SHELL_SCALE = 0.3f;
}  // namespace

ShotGunShells* ShotGunShells::Create(const GameObject& shellsPrefab) {
    Scene* scene = Scene::Active();
    if (!shellsPrefab.GetComponent<ShotGunShells>() || !scene) {
        log::Error("ShotGunShells: template \"{}\" carries no ShotGunShells", shellsPrefab.name);
        return nullptr;
    }
    return scene->Instantiate(shellsPrefab)->GetComponent<ShotGunShells>();
}

void ShotGunShells::Awake() {
    if (!std::isfinite(FireMaxRadius) || FireMaxRadius < 0.0f) {
        log::Error("ShotGunShells \"{}\": FireMaxRadius = {} is not a non-negative number; using 0",
                   gameObject()->name, FireMaxRadius);
        FireMaxRadius = 0.0f;
    }
}

void ShotGunShells::Initialize(int getCoin, float power, float radius, const Vec3& position, float shellWeight) {
    getCoinNum = getCoin;
    explosionPower = power;
    explosionRadius = radius;
    weight = shellWeight;
    transform().SetPosition(position);
}

// Turning keeps the force's length, so the shells differ in direction only. With 4 shells and a
// deviation of 8, index 0 gets yaw 8, index 1 pitch 8, index 2 yaw -8 and index 3 pitch -8. The
// count must not be 0, as it is a divisor.
Vec3 ShotGunShells::ConeForce(const Vec3& fireForce, int index, int count, float deviation) {
    const float phi = FULL_TURN / static_cast<float>(count) * static_cast<float>(index);
    return math::Euler(std::sin(phi) * deviation, std::cos(phi) * deviation, 0.0f) * fireForce;
}

void ShotGunShells::Fire(const Vec3& fireForce, float lifeTime, std::function<void()> enterAction,
                         std::function<void()> endAction) {
    GameManager* gm = GameManager::Instance();
    int count = gm && gm->levelUpManager ? gm->levelUpManager->status_shotGumShellsNum() : 1;
    if (count <= 0) {
        log::Error("ShotGunShells: status_shotGumShellsNum is {}; firing 1", count);
        count = 1;
    }
    if (!shellsPrefab) log::Error("ShotGunShells \"{}\": no shellsPrefab; the cone fires nothing", gameObject()->name);
    ends_ = ShotEndCounter::Make(count, std::move(endAction));
    // Keeps the counter alive through the loop, whatever an end action run from inside it does to
    // ends_.
    const std::shared_ptr<ShotEndCounter> ends = ends_;
    for (int i = 0; i < count; ++i) {
        // One draw scales both pitch and yaw, which keeps the shell on its own step around the
        // aim.
        const float deviation = GameRandom::Value() * FireMaxRadius;
        Shells* shell = shellsPrefab ? Shells::Create(*shellsPrefab) : nullptr;
        if (!shell) {
            ends->ShellEnded();  // a shell that cannot be made counts as ended
            continue;
        }
        shell->Initialize(getCoinNum, explosionPower, explosionRadius, transform().position(), weight);
        // Initialize sets the scale to 1, so shrinking has to come after it.
        shell->transform().SetLocalScale(Vec3(SMALL_SHELL_SCALE));
        // The enter action is copied, not moved, because each shell of the cone gets it.
        shell->Fire(ConeForce(fireForce, i, count, deviation), lifeTime, enterAction, ends->Handler());
    }
    if (Scene* s = scene()) s->Destroy(gameObject());
}

}  // namespace tt
