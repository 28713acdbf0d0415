#pragma once
// The rapid-fire launcher: a series of small shells, one every rapidFireSpan seconds, along
// its own forward axis. It hangs under the cannon's muzzle, so re-aiming during the series
// bends the later shells. It is removed after its last wait while its shells still fly.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "weapons/ShotEndCounter.h"

namespace tt {

class RapidFireShells : public Component {
    TT_COMPONENT(RapidFireShells)
public:
    /// Seconds between two shells of the series.
    float rapidFireSpan = 0.15f;
    float explosionPower = 0.0f;
    float explosionRadius = 0.0f;
    int32_t getCoinNum = 0;
    /// Mass of each shell.
    float weight = 1.0f;
    /// The small shell template (carries Shells).
    Ref<GameObject> shellsPrefab;
    /// The running series, for Stop.
    TaskHandle fireCroutine;

    template <class V>
    void Fields(V& v) {
        v("rapidFireSpan", rapidFireSpan);
        v("shellsPrefab", shellsPrefab);
    }

    /// A copy of the template under `fireInitPos` (identity local rotation, at its position);
    /// null (logged) when the template carries no RapidFireShells.
    static RapidFireShells* Create(const GameObject& shellsPrefab, GameObject& fireInitPos);

    void Awake() override;

    void Initialize(int getCoin, float power, float radius, float shellWeight);
    /// Starts the series; `endAction` runs once, when its last shell has ended.
    void Fire(float firePower, float lifeTime, std::function<void()> enterAction, std::function<void()> endAction,
              Ref<AudioSource> fireAudio);
    /// Ends the series early and removes the launcher; shells in flight go on, the end action
    /// never runs.
    void Stop();

    /// Shells of the series that have not ended yet.
    int nowFireNum() const { return ends_ ? ends_->remaining() : 0; }

private:
    FrameTask RapidFireCroutine(float firePower, float lifeTime, std::function<void()> enterAction,
                                Ref<AudioSource> fireAudio);

    std::shared_ptr<ShotEndCounter> ends_;
};

}  // namespace tt
