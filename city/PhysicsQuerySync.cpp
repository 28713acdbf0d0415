#include "city/PhysicsQuerySync.h"

#include "platform/physics/PhysicsWorld.h"

namespace tt {

void PhysicsQuerySync::SyncOncePerPass() {
    const Time& t = scene_.time();
    // Outside a frame a caller may have moved anything since the last look.
    if (scene_.inFrame() && synced_ && syncedInStep_ == t.inFixedStep && syncedAt_ == t.fixedTime)
        return;
    Sync();
}

void PhysicsQuerySync::Sync() {
    scene_.System<PhysicsWorld>().SyncTransforms();
    const Time& t = scene_.time();
    synced_ = true;
    syncedInStep_ = t.inFixedStep;
    syncedAt_ = t.fixedTime;
}

}  // namespace tt
