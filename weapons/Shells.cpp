/*
 * Carries one shell from launch to its single end. A launcher calls Create, Initialize and Fire in
 * that order; after that, contact callbacks and timers drive it. Both callbacks pay for a block
 * through BlockAward and then go to Hit, which decides whether the contact is fatal and spawns the
 * explosion. Fatal hits, the lifetime, the deletion volume and outside removal all end in Destroy,
 * where destroyFlg lets just the first call through. isDie records a fatal contact, while
 * destroyFlg records that the end has been handled.
 */
#include "weapons/Shells.h"

#include <cmath>

#include "city/BuildingBlock.h"
#include "city/Explosion.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/FollowingCamera.h"

namespace tt {

TT_REGISTER_COMPONENT(Shells);

namespace {
constexpr const char* BLOCK_TAG = "Block";
constexpr const char* SHELLS_TAG = "Shells";
constexpr const char* DELETE_SPACE_TAG = "ShellsDeleteSpace";
constexpr float DELETE_SPACE_DELAY = 1.0f;
constexpr float EXPLOSION_LIFE_TIME = 0.5f;
}  // namespace

Shells* Shells::Create(const GameObject& shellsPrefab) {
    // Checked on the template, so that a wrong one leaves no stray copy in the scene.
    if (!shellsPrefab.GetComponent<Shells>()) {
        log::Error("Shells: template \"{}\" carries no Shells", shellsPrefab.name);
        return nullptr;
    }
    Scene* active = Scene::Active();
    if (!active) return nullptr;
    Shells* shells = active->Instantiate(shellsPrefab)->GetComponent<Shells>();
    if (GameManager* gm = GameManager::Instance()) gm->AddShellsList(shells);
    return shells;
}

void Shells::Awake() {
    getedCoin = false;
    isDie = false;
    destroyFlg = false;
    rigid = GetComponent<RigidBody>();
    sphereCollider_ = GetComponent<SphereCollider>();
    mesh = GetComponent<MeshRenderer>();
    // Kept for the shell's whole life. Without it the pierce power is 1 and no coins are paid.
    if (GameManager* gm = GameManager::Instance()) levelUpManager = gm->levelUpManager;
    if (!std::isfinite(collideNotCountTime) || collideNotCountTime < 0.0f) {
        log::Error("Shells \"{}\": collideNotCountTime = {} is not a non-negative number; using 0",
                   gameObject()->name, collideNotCountTime);
        collideNotCountTime = 0.0f;
    }
}

void Shells::OnDestroy() { Destroy(); }

SphereCollider* Shells::sphereCollider() const { return sphereCollider_.get(); }

void Shells::Initialize(int getCoin, float power, float radius, const Vec3& position, float weight) {
    explosionPower = power;
    explosionRadius = radius;
    Initialize(getCoin, position, weight);
}

// Leaves the explosion values as they were; the longer overload sets them first and then comes
// here.
void Shells::Initialize(int getCoin, const Vec3& position, float weight) {
    getCoinNum = getCoin;
    transform().SetPosition(position);
    // Undoes the template's scale, so a launcher that wants small shells has to scale them after
    // this call.
    transform().SetLocalScale(Vec3(1.0f));
    if (rigid) rigid->SetMass(weight);
}

void Shells::Fire(const Vec3& fireForce, float lifeTime, std::function<void()> enterAction,
                  std::function<void()> endAction) {
    blockEnterAction_ = std::move(enterAction);
    destroyAction = std::move(endAction);
    transform().SetRotation(math::LookRotation(fireForce));
    // The speed gained is force divided by mass, so the mass from Initialize must already be set:
    // a force of 30 on a mass of 2 adds 15.
    if (rigid) rigid->AddForce(fireForce, ForceMode::Impulse);
    StartTask(CountDownLifeTime(lifeTime));
}

// The lifetime task is left running, so a hidden shell still reaches Destroy and its end action.
void Shells::Hide() {
    if (SphereCollider* collider = sphereCollider()) collider->SetEnabled(false);
    if (mesh) mesh->SetEnabled(false);
}

void Shells::Destroy() {
    if (destroyFlg) return;
    // Set before the action runs, so that an action which leads back here returns at once.
    destroyFlg = true;
    // Moved to a local first, so the callable stays alive while it runs even if the action changes
    // destroyAction. A moved-from std::function has an unspecified state, hence the explicit null
    // below.
    std::function<void()> action = std::move(destroyAction);
    destroyAction = nullptr;
    if (action) action();
    // An object already being removed, as when the call comes from OnDestroy, is not handed to the
    // scene again.
    if (tt::Scene* s = scene(); s && !gameObject()->isDestroying()) s->Destroy(gameObject());
}

// The action is kept after it runs and can run again: a solid shell striking a block calls it from
// BlockAward and once more from Hit. It has to tolerate repeats.
void Shells::InvokeBlockEnterAction() {
    if (blockEnterAction_) blockEnterAction_();
}

int Shells::PiercePower() const { return levelUpManager ? levelUpManager->status_piercePower() : 1; }

void Shells::BlockAward(GameObject& block) {
    InvokeBlockEnterAction();
    BuildingBlock* target = block.GetComponent<BuildingBlock>();
    // A tagged object without a BuildingBlock does not use up the award; a later real block can
    // still earn it.
    if (!target || getedCoin) return;
    target->ShellHit();
    GameManager* gm = GameManager::Instance();
    if (gm && levelUpManager) {
        // The factor of the moment of contact, and a single-precision product: 1.1 × 10 pays 11.
        const float award = levelUpManager->status_getCoin() * static_cast<float>(getCoinNum);
        // Rounds up to whole coins: a factor of 1.25 on a base of 10 gives 12.5 and pays 13. The
        // base is overwritten, which is sound only because getedCoin bars a second pass.
        getCoinNum = math::CeilToInt(award);
        gm->CoinGetInGame(getCoinNum, transform().position());
    }
    // Set even when no manager was there to pay, so ShellHit reaches one block per shell at most.
    getedCoin = true;
}

void Shells::Hit() {
    const SphereCollider* collider = sphereCollider();
    if (!collider || !collider->isTrigger()) {
        isDie = true;
    } else if (collideCountFlg) {
        // With a pierce power of 3 and a pause of 0.08 s, contacts at 0, 0.05, 0.10 and 0.20 s
        // count as 1, skipped, 2 and 3, and the last is fatal. A skipped contact still explodes
        // below.
        ++collideCount;
        isDie = collideCount >= PiercePower();
        StartTask(StopCollideCount());
    }
    InvokeBlockEnterAction();
    // Comes before Destroy because the explosion takes its place, scene and mass from this shell.
    Explosion(transform().position());
    if (isDie) Destroy();
}

void Shells::OnCollisionEnter(const Collision& collision) {
    // Contacts reported after the fatal one would otherwise run the enter action and explode
    // again.
    if (isDie) return;
    GameObject* other = collision.gameObject.get();
    if (!other) return;
    if (other->CompareTag(BLOCK_TAG)) BlockAward(*other);
    if (other->CompareTag(SHELLS_TAG)) return;
    Hit();
}

void Shells::OnTriggerEnter(Collider& other) {
    GameObject* go = other.gameObject();
    if (go->CompareTag(BLOCK_TAG)) BlockAward(*go);
    // Returns before Hit, so entering this volume causes no explosion and counts as no contact.
    if (go->CompareTag(DELETE_SPACE_TAG)) {
        InvokeBlockEnterAction();
        if (GameManager* gm = GameManager::Instance()) {
            // The lifetime may end the shell within the delay, so the callback holds a Ref and
            // tests it before use.
            const Ref<Shells> self(this);
            gm->WaitFunctionSeconds(
                [self] {
                    if (self) self->Destroy();
                },
                DELETE_SPACE_DELAY);
        }
        return;
    }
    if (go->CompareTag(SHELLS_TAG)) return;
    Hit();
}

void Shells::Explosion(const Vec3& /*pos*/) {
    if (!explosionPrefab || !scene()) return;
    GameObject* copy = scene()->Instantiate(*explosionPrefab, transform().position(), Quat(1, 0, 0, 0));
    // Inside this class the plain name Explosion means the method, so the component type needs
    // tt::.
    tt::Explosion* explosion = copy->GetComponent<tt::Explosion>();
    if (!explosion) {
        log::Error("Shells \"{}\": explosion template \"{}\" carries no Explosion", gameObject()->name,
                   explosionPrefab->name);
        scene()->Destroy(copy);
        return;
    }
    explosion->lifeTime = EXPLOSION_LIFE_TIME;
    // Heavier shells blast harder: mass 2 with explosionPower 50 gives 100. Without a body the
    // mass counts as 1.
    explosion->power = (rigid ? rigid->mass() : 1.0f) * explosionPower;
    explosion->radius = explosionRadius;
    explosion->PlayExplosion();
}

FrameTask Shells::StopCollideCount() {
    collideCountFlg = false;
    co_await WaitSeconds{collideNotCountTime};
    collideCountFlg = true;
}

FrameTask Shells::CountDownLifeTime(float lifeTime) {
    co_await WaitSeconds{lifeTime};
    Destroy();
}

}  // namespace tt
