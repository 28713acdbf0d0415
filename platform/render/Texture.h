#pragma once
// An RGBA8 image on the CPU side, uploaded by the renderer when its version changes.
// Sprites, glyph atlases and render targets are all textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

class Texture {
public:
    Texture() = default;
    Texture(int width, int height, std::string name = {});
    ~Texture();
    /// Copies hold the same pixels but no GPU data of their own yet.
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);

    std::string name;
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, rows bottom to top (GL order).
    std::vector<uint8_t> pixels;
    bool linearFilter = true;
    /// Sampled smaller than its size (textures on 3D objects): build mip levels on upload.
    bool mipmaps = false;
    /// Repeat outside [0, 1] (tiled ground, walls) instead of clamping to the edge.
    bool repeat = false;
    /// A render target's picture lives on the GPU only; `pixels` stays empty.
    bool isRenderTarget = false;

    /// Call after changing `pixels` so the renderer uploads them again.
    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }

    /// Colour of one pixel (x from the left, y from the bottom); clear outside the image.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);

    /// Loads a PNG/JPEG under the assets folder; a checker stand-in (logged) when it fails.
    /// A ".json" file describes a render target instead: {"renderTarget": true, "width": 512,
    /// "height": 512}. The same path gives the same texture while anyone holds it.
    static std::shared_ptr<Texture> LoadAsset(const std::string& path);
    /// Loads an image file by its full path; null (logged) when it cannot be read.
    static std::shared_ptr<Texture> LoadFile(const std::string& file);
    /// A shared 1x1 white texture (images without a sprite).
    static std::shared_ptr<Texture> White();
    /// The stand-in for pictures that could not be loaded: a magenta and white checker.
    static std::shared_ptr<Texture> Checker();
    /// A picture that cameras draw into and the 2D layer can show.
    static std::shared_ptr<Texture> CreateRenderTarget(int width, int height, std::string name = {});

    /// Writes the pixels as a PNG; false (logged) when the file cannot be written.
    bool SavePng(const std::string& file) const;

    /// Backend data (the renderer's handle and the version it holds), owned by the renderer.
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;
    /// Set by the live renderer: frees the GPU copy of a texture that goes away.
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

private:
    uint64_t version_ = 1;
};

}  // namespace tt
