#pragma once
// Brings the physics world up to date with moved objects once per start pass, so the blocks'
// set-up queries see where things are without each block paying for a full sync.
#include <cstdint>

#include "platform/core/Scene.h"

namespace tt {

class PhysicsQuerySync final : public SceneSystem {
public:
    static constexpr int ORDER = 150;

    explicit PhysicsQuerySync(Scene& scene) : scene_(scene) {}

    void BeginFrame() override { synced_ = false; }
    /// Syncs unless this start pass (a physics step's, or the frame's) already did.
    void SyncOncePerPass();
    /// Syncs now.
    void Sync();

private:
    Scene& scene_;
    bool synced_ = false;
    bool syncedInStep_ = false;
    double syncedAt_ = -1.0;
};

}  // namespace tt
