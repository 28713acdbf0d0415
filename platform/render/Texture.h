#pragma once
// An RGBA8 image on the CPU side, uploaded by the renderer when its version changes.
// Sprites, glyph atlases and render targets are all textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tt {

class Texture {
public:
    Texture() = default;
    Texture(int width, int height, std::string name = {});

    std::string name;
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, rows bottom to top (GL order).
    std::vector<uint8_t> pixels;
    bool linearFilter = true;
    /// A render target's picture lives on the GPU only; `pixels` stays empty.
    bool isRenderTarget = false;

    /// Call after changing `pixels` so the renderer uploads them again.
    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }

    /// Loads a PNG/JPEG under the assets folder; a checker stand-in (logged) when it fails.
    static std::shared_ptr<Texture> LoadAsset(const std::string& path);
    /// A shared 1x1 white texture (images without a sprite).
    static std::shared_ptr<Texture> White();

    /// Backend data (the GL name and the version it holds), owned by the renderer.
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;

private:
    uint64_t version_ = 1;
};

}  // namespace tt
