#pragma once
// One fired shell, flying as a rigid body. Its first contact with a block wakes that block and
// pays coins once; every contact other than with another shell spawns an explosion. A solid
// shell dies on its first such contact; a pierce shell (trigger collider) passes through and
// dies after as many counted contacts as the pierce power. It also ends when its lifetime runs
// out and one second after it enters the deletion volume. However it ends, its end action
// runs exactly once.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class FollowingCamera;
class LevelUpManager;
class MeshRenderer;
class RigidBody;
class SphereCollider;

class Shells : public Component {
    TT_COMPONENT(Shells)
public:
    /// Explosion power per unit of shell mass.
    float explosionPower = 0.0f;
    float explosionRadius = 0.0f;
    /// The coin award has been made.
    bool getedCoin = false;
    /// Base coin award; the scaled award once it is paid.
    int32_t getCoinNum = 0;
    Ref<RigidBody> rigid;
    Ref<MeshRenderer> mesh;
    /// The camera following this shell, if any; set by the cannon.
    Ref<FollowingCamera> followingCamera;
    /// The shell has taken its fatal contact.
    bool isDie = false;
    /// Destroy has run.
    bool destroyFlg = false;
    /// Counted contacts of a pierce shell.
    int32_t collideCount = 0;
    /// Contacts are counted only while true.
    bool collideCountFlg = true;
    /// Seconds after a counted contact during which contacts are not counted.
    float collideNotCountTime = 0.08f;
    Ref<LevelUpManager> levelUpManager;
    /// The explosion template spawned on contact.
    Ref<GameObject> explosionPrefab;
    /// Runs when the shell ends; cleared right after.
    std::function<void()> destroyAction;

    template <class V>
    void Fields(V& v) {
        v("collideNotCountTime", collideNotCountTime);
        v("explosionPrefab", explosionPrefab);
    }

    /// A live copy of `shellsPrefab`, registered with the game controller; null (logged) when
    /// the template carries no Shells.
    static Shells* Create(const GameObject& shellsPrefab);

    void Awake() override;
    /// A shell removed by any other path still ends once.
    void OnDestroy() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

    SphereCollider* sphereCollider() const;
    const std::function<void()>& blockEnterAction() const { return blockEnterAction_; }

    /// Award, explosion values, world position, scale 1 and mass.
    void Initialize(int getCoin, float power, float radius, const Vec3& position, float weight);
    void Initialize(int getCoin, const Vec3& position, float weight);
    /// Faces along `fireForce`, takes it as an impulse and starts the lifetime.
    void Fire(const Vec3& fireForce, float lifeTime, std::function<void()> enterAction,
              std::function<void()> endAction);
    /// Flies on unseen and without contacts.
    void Hide();
    /// Ends the shell: once only; runs destroyAction, then removes the shell's object.
    void Destroy();
    /// Spawns the explosion at the shell's own position (`pos` is not used for placement).
    void Explosion(const Vec3& pos);

private:
    void BlockAward(GameObject& block);
    void Hit();
    void InvokeBlockEnterAction();
    int PiercePower() const;
    FrameTask StopCollideCount();
    FrameTask CountDownLifeTime(float lifeTime);

    Ref<SphereCollider> sphereCollider_;
    std::function<void()> blockEnterAction_;
};

}  // namespace tt
