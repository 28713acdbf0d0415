#pragma once
// Draws the scene: every enabled camera in depth order (render-target cameras first), then
// the 2D overlay on top. It keeps the lists of enabled renderers, cameras, lights and
// particle systems, builds the frame's instanced batches and hands them to the backend.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/FrameRateCounter.h"
#include "platform/render/RenderBackend.h"

namespace tt {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

class RenderSystem : public SceneSystem {
public:
    static constexpr int ORDER = 500;
    explicit RenderSystem(Scene& scene) : scene_(scene) {}

    /// The renderer every scene draws with (process-wide; null: a renderer that draws
    /// nothing and builds no frames).
    static void SetBackend(RenderBackend* backend);
    static RenderBackend& backend();

    /// Off: one draw call per renderer (the benchmark's baseline).
    bool instancing = true;

    void Render() override;
    /// Builds this frame's draw data without drawing it.
    const RenderFrame& BuildFrame();
    const RenderFrame& frame() const { return frame_; }
    RenderStats lastStats() const { return stats_; }
    /// Real frame rate, fed with the scene's unscaled frame time.
    const FrameRateCounter& frameRate() const { return frameRate_; }

    const std::vector<Camera*>& cameras() const { return cameras_; }
    /// Enabled cameras in drawing order.
    std::vector<Camera*> SortedCameras() const;
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    /// The light that lights the scene: the first enabled one.
    Light* sun() const { return lights_.empty() ? nullptr : lights_.front(); }

    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(ParticleSystem& p);
    void Remove(ParticleSystem& p);

private:
    struct BucketKey {
        const Mesh* mesh;
        const Material* material;
        bool receiveShadows;
        friend bool operator==(const BucketKey&, const BucketKey&) = default;
    };
    struct BucketHash {
        size_t operator()(const BucketKey& k) const;
    };
    struct Visible {
        const MeshRenderer* renderer;
        uint32_t bucket;
    };

    template <class T>
    static void AddTo(std::vector<T*>& list, T& item);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& item, bool keepOrder);
    uint32_t BucketOf(const BucketKey& key);
    void BuildLighting();
    void BuildShadowCasters(const Camera* firstCamera);
    void BuildCamera(Camera& camera);
    uint32_t AddBatches(std::vector<Visible>& visible, std::vector<BucketKey>& keys);

    Scene& scene_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    RenderFrame frame_;
    RenderStats stats_;
    FrameRateCounter frameRate_;
    // Scratch kept between frames so building a frame allocates nothing once warm.
    std::unordered_map<BucketKey, uint32_t, BucketHash> bucketIndex_;
    std::vector<BucketKey> keys_;
    std::vector<Visible> visible_;
    std::vector<uint32_t> counts_;
};

}  // namespace tt
