/*
 * Makes RGBA8 pictures from image files, JSON descriptions or code, and writes them out as PNG.
 * LoadAsset tries its cache of weak references first, then picks the JSON reader or the image
 * decoder by the path's ending, and falls back to a copy of the checker when that yields null.
 * Rows are flipped when a file is read and again when one is written, because pixels are held
 * bottom row first. The version counter and the GPU handle tie this CPU data to its uploaded copy.
 */
#include "platform/render/Texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt {
namespace {

// Clamping first makes out-of-range channels saturate instead of wrapping. Rounding is to the
// nearest step: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::shared_ptr<Texture> LoadRenderTargetFile(const std::string& path, const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The final false turns parse exceptions off, so malformed or empty text comes back as a
    // discarded value for the next test.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || j.is_discarded() || !j.is_object()) {
        log::Error("texture {}: not a readable JSON object; using a checker", path);
        return nullptr;
    }
    int w = j.value("width", 0), h = j.value("height", 0);
    // A missing width or height reads as 0 and a missing renderTarget as false, so incomplete
    // descriptions are refused here too.
    if (!j.value("renderTarget", false) || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        log::Error("texture {}: expected {{\"renderTarget\": true, \"width\": 1..8192, \"height\": "
                   "1..8192}}; using a checker",
                   path);
        return nullptr;
    }
    return Texture::CreateRenderTarget(w, h, path);
}

}  // namespace

Texture::Texture(int w, int h, std::string n) : name(std::move(n)) {
    // The product is taken in 64 bits so that it cannot overflow an int. The limit is 67,108,864
    // pixels, which 8192x8192 just meets.
    if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > (1 << 26)) {
        log::Error("texture {}: size {}x{} refused; making it empty", name, w, h);
        w = h = 0;
    }
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
}

Texture::~Texture() {
    // Handle 0 means nothing was uploaded, and the hook is null until a live renderer sets it.
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}

// The GPU handle and both version numbers keep their defaults: with a copied handle, two
// destructors would release the same GPU texture.
Texture::Texture(const Texture& other)
    : name(other.name),
      width(other.width),
      height(other.height),
      pixels(other.pixels),
      linearFilter(other.linearFilter),
      mipmaps(other.mipmaps),
      repeat(other.repeat),
      isRenderTarget(other.isRenderTarget) {}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    name = other.name;
    width = other.width;
    height = other.height;
    pixels = other.pixels;
    linearFilter = other.linearFilter;
    mipmaps = other.mipmaps;
    repeat = other.repeat;
    isRenderTarget = other.isRenderTarget;
    // The handle stays this texture's own; the raised version marks its uploaded copy as stale.
    MarkDirty();
    return *this;
}

Color Texture::GetPixel(int x, int y) const {
    // The empty test matters for render targets, which have a width and height but no pixels to
    // index.
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return Color::Clear();
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Leaves the version alone, so a caller can set many pixels and then call MarkDirty once.
void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

namespace {

/// Reads an image file; null with the reason in `error` when it cannot.
std::shared_ptr<Texture> Decode(const std::string& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds; `channels` merely reports
    // the file's own count.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h, file);
    // Files are stored top row first; ours go bottom to top.
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, tex->pixels.data() + static_cast<size_t>(y) * row);
    stbi_image_free(data);
    tex->mipmaps = true;
    return tex;
}

}  // namespace

std::shared_ptr<Texture> Texture::LoadFile(const std::string& file) {
    std::string error;
    auto tex = Decode(file, error);
    if (!tex) log::Error("texture {}: {}", file, error);
    return tex;
}

std::shared_ptr<Texture> Texture::LoadAsset(const std::string& path) {
    // Weak references let a picture go with its last holder. An expired entry stays in the map
    // until its path is loaded again.
    static std::map<std::string, std::weak_ptr<Texture>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto live = it->second.lock()) return live;
    std::string file = Resources::AssetPath(path);
    std::shared_ptr<Texture> tex;
    if (EndsWith(path, ".json")) {
        tex = LoadRenderTargetFile(path, file);
    } else {
        std::string error;
        tex = Decode(file, error);
        if (!tex) log::Error("texture {}: {} ({}); using a checker", path, error, file);
    }
    if (!tex) tex = std::make_shared<Texture>(*Checker());
    tex->name = path;
    cache[path] = tex;
    return tex;
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(1, 1, "White");
        t->SetPixel(0, 0, Color::White());
        return t;
    }();
    return white;
}

std::shared_ptr<Texture> Texture::Checker() {
    static std::shared_ptr<Texture> checker = [] {
        constexpr int SIZE = 64, CELL = 8;
        auto t = std::make_shared<Texture>(SIZE, SIZE, "Checker");
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                t->SetPixel(x, y, ((x / CELL + y / CELL) % 2) ? Color{1, 0, 1, 1} : Color::White());
        t->linearFilter = false;
        // Eight cells per side is an even number, so the pattern carries on unbroken across a
        // repeat.
        t->repeat = true;
        return t;
    }();
    return checker;
}

std::shared_ptr<Texture> Texture::CreateRenderTarget(int w, int h, std::string n) {
    // Built as 0x0 so that no pixel memory is allocated; the real size, at least 1x1, is filled in
    // afterwards.
    auto t = std::make_shared<Texture>(0, 0, std::move(n));
    t->width = std::max(w, 1);
    t->height = std::max(h, 1);
    t->isRenderTarget = true;
    return t;
}

bool Texture::SavePng(const std::string& file) const {
    // Refuses render targets, whose pixels are empty, and keeps the row copies below inside both
    // buffers.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log::Error("texture {}: no pixels to write to {}", name, file);
        return false;
    }
    // PNG rows go top to bottom.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * row, row,
                    flipped.data() + static_cast<size_t>(height - 1 - y) * row);
    if (!stbi_write_png(file.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        log::Error("could not write PNG {}", file);
        return false;
    }
    return true;
}

}  // namespace tt
