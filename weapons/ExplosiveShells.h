#pragma once
// Sits on a shell and bursts it into debris shortly after launch: one piece straight on (which
// takes over the following camera) and the others fanned out; the shell itself flies on
// hidden. No fire type launches it.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class RigidBody;
class Shells;

class ExplosiveShells : public Component {
    TT_COMPONENT(ExplosiveShells)
public:
    /// Seconds from the launch to the burst.
    static constexpr float BURST_DELAY = 0.3f;

    /// Number of debris shells.
    int32_t radialFireNum = 6;
    /// Largest deviation of a debris shell, in degrees.
    float radialFireRadius = 12.0f;
    Ref<Shells> shells;
    Ref<RigidBody> rigid;
    /// The debris template (carries Shells, not this component).
    Ref<GameObject> shellsPrefab;
    /// The burst has started.
    bool isFire = false;

    template <class V>
    void Fields(V& v) {
        v("radialFireNum", radialFireNum);
        v("radialFireRadius", radialFireRadius);
        v("shellsPrefab", shellsPrefab);
    }

    int shllesNum() const { return radialFireNum; }

    void Awake() override;
    void Start() override;
    /// Starts the burst once the shell flies (its body is no longer kinematic).
    void Update() override;

    /// One debris shell: at the shell's position, turned by Euler(dir.y, dir.x, 0) from the
    /// shell's velocity, with its mass. Registered with the controller so a clear removes it;
    /// it has no lifetime and no actions. `blockEnterAction` has no effect.
    Shells* CreateDebris(const Vec3& dir, const std::function<void()>& blockEnterAction = {});

private:
    FrameTask ExplosiveCroutine();
};

}  // namespace tt
