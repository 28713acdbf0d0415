/*
 * Empties a frame for reuse and works out what drawing it costs by walking the batch ranges that
 * the shadow pass and the cameras refer to.
 */
#include "platform/render/RenderFrame.h"

#include "platform/render/DrawList2D.h"

namespace tt {

// Leaves width, height and instancing alone; BuildFrame sets them right after.
void RenderFrame::Clear() {
    instances.clear();
    batches.clear();
    firstShadowBatch = shadowBatchCount = 0;
    cameras.clear();
    particleVertices.clear();
    particleBatches.clear();
    overlay = nullptr;
    lighting = {};
}

RenderStats RenderFrame::Cost() const {
    RenderStats s;
    // A batch of 50 instances costs one call with instancing and 50 without.
    auto calls = [&](const DrawBatch& b) { return instancing ? 1 : static_cast<int>(b.instanceCount); };
    if (lighting.shadows)
        for (uint32_t i = 0; i < shadowBatchCount; ++i) s.shadowDrawCalls += calls(batches[firstShadowBatch + i]);
    for (const CameraView& c : cameras) {
        // A camera with an empty viewport adds nothing to the cost, whatever batches it has.
        if (c.viewport.z <= 0 || c.viewport.w <= 0) continue;
        for (uint32_t i = 0; i < c.opaqueCount + c.transparentCount; ++i) {
            const DrawBatch& b = batches[c.firstBatch + i];
            s.meshDrawCalls += calls(b);
            s.instances += static_cast<int>(b.instanceCount);
            s.triangles += static_cast<int64_t>(b.mesh->triangleCount()) * b.instanceCount;
        }
        if (c.sky && c.clearFlags == CameraClearFlags::Skybox) ++s.drawCalls;
        s.drawCalls += static_cast<int>(c.particleBatchCount);
    }
    if (overlay) s.drawCalls += static_cast<int>(overlay->commands.size());
    // Comes last because the total takes in both finished subtotals.
    s.drawCalls += s.meshDrawCalls + s.shadowDrawCalls;
    return s;
}

}  // namespace tt
