#pragma once
// One frame as the renderer draws it, built by the RenderSystem from the scene: batches of
// instances per camera, the shadow casters, particles and the 2D overlay. Plain data, so the
// null renderer, the GL renderer and tests all read the same thing.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"

namespace tt {

struct DrawList2D;

/// Instances of one mesh with one material, drawn with one call.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    uint32_t firstInstance = 0;  // into RenderFrame::instances
    uint32_t instanceCount = 0;
    bool receiveShadows = true;
};

struct ParticleBatch {
    uint32_t firstVertex = 0;  // into RenderFrame::particleVertices, 4 per particle
    uint32_t vertexCount = 0;
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
};

struct CameraView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    /// Pixels: x, y, width, height, in the target (or the window).
    Vec4 viewport{0.0f};
    Texture* target = nullptr;  // null: the window
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    const Material* sky = nullptr;  // drawn when clearing to the sky
    uint32_t firstBatch = 0;        // opaque batches, then transparent ones
    uint32_t opaqueCount = 0;
    uint32_t transparentCount = 0;
    uint32_t firstParticleBatch = 0;
    uint32_t particleBatchCount = 0;
};

struct FrameLighting {
    /// Texels a side of the sun's shadow map.
    static constexpr int SHADOW_MAP_SIZE = 2048;

    /// The direction the sun's light travels.
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};
    Color lightColor = Color::Black();  // colour * intensity
    bool shadows = false;
    float shadowStrength = 0.0f;
    /// World to the light's clip space ([-1, 1] on each axis).
    Mat4 shadowViewProjection{1.0f};
    /// World size of one shadow-map texel across the light (for filtering and bias).
    float shadowTexelWorld = 0.05f;
    Color ambientSky, ambientEquator, ambientGround;  // already times the intensity
    /// Reflected environment: a cube map, or (null) the gradient below.
    const Cubemap* reflection = nullptr;
    Color reflectionTop, reflectionHorizon, reflectionBottom;
    float reflectionIntensity = 1.0f;
    bool fog = false;
    Color fogColor;
    float fogDensity = 0.0f;
};

/// Calls a frame costs; a backend that draws the frame reports what it issued.
struct RenderStats {
    int drawCalls = 0;        // everything: shadows, cameras, sky, particles, overlay
    int shadowDrawCalls = 0;
    int meshDrawCalls = 0;    // meshes in the cameras' colour passes
    int instances = 0;        // mesh instances drawn by the cameras
    int64_t triangles = 0;
};

struct RenderFrame {
    int width = 0;
    int height = 0;
    /// Off: every instance gets its own draw call (the baseline the benchmark compares).
    bool instancing = true;
    FrameLighting lighting;
    std::vector<Mat4> instances;
    std::vector<DrawBatch> batches;
    uint32_t firstShadowBatch = 0;
    uint32_t shadowBatchCount = 0;
    std::vector<CameraView> cameras;
    std::vector<ParticleVertex> particleVertices;
    std::vector<ParticleBatch> particleBatches;
    const DrawList2D* overlay = nullptr;

    void Clear();
    /// What drawing this frame costs, counted the way the GL renderer issues it.
    RenderStats Cost() const;
};

}  // namespace tt
