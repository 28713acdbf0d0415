#pragma once
// The radial-fire launcher: a cone of small shells leaving together, at evenly stepped angles
// around the aim, each turned aside by its own random deviation. Its object goes as soon as
// the cone is out.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "weapons/ShotEndCounter.h"

namespace tt {

class ShotGunShells : public Component {
    TT_COMPONENT(ShotGunShells)
public:
    /// 2π as the cone's angles step it.
    static constexpr float FULL_TURN = 6.2831855f;

    /// Largest deviation of a shell from the aim direction, in degrees.
    float FireMaxRadius = 8.0f;
    float explosionPower = 0.0f;
    float explosionRadius = 0.0f;
    int32_t getCoinNum = 0;
    float weight = 1.0f;
    /// The small shell template (carries Shells).
    Ref<GameObject> shellsPrefab;

    template <class V>
    void Fields(V& v) {
        v("FireMaxRadius", FireMaxRadius);
        v("shellsPrefab", shellsPrefab);
    }

    /// A copy of the template at the scene root; null (logged) when it carries no
    /// ShotGunShells.
    static ShotGunShells* Create(const GameObject& shellsPrefab);

    void Awake() override;

    /// Stores the values and moves the launcher to `position`.
    void Initialize(int getCoin, float power, float radius, const Vec3& position, float shellWeight);
    /// Fires the whole cone around `fireForce`; `endAction` runs once, when every shell has
    /// ended. The launcher's object is removed.
    void Fire(const Vec3& fireForce, float lifeTime, std::function<void()> enterAction,
              std::function<void()> endAction);

    /// The force of shell `index` of `count`: `fireForce` turned by a pitch of sin φ · r and a
    /// yaw of cos φ · r degrees about the world axes, φ = 2π · index / count.
    static Vec3 ConeForce(const Vec3& fireForce, int index, int count, float deviation);

    /// Shells of the cone that have not ended yet.
    int nowFireNum() const { return ends_ ? ends_->remaining() : 0; }

private:
    std::shared_ptr<ShotEndCounter> ends_;
};

}  // namespace tt
