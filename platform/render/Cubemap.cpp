/*
 * Loads, generates and samples cube maps held in main memory. LoadAsset asks its cache first, then
 * reads a JSON file that names either six images or a gradient, and falls back to a grey gradient.
 * FaceDirection maps a face position to a direction and Sample does the reverse, so the sign
 * tables in the two must change together; Gradient fills its texels through the former.
 */
#include "platform/render/Cubemap.h"

#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt {
namespace {

// Rounds instead of truncating: 0.5 becomes 127.5 and is stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

// Exponents below 1 make the colour leave the horizon quickly. At y = 0.1 the blend towards the
// top is already about 0.25, and at y = -0.1 the blend towards the bottom is about 0.40.
Color GradientAt(float y, const Color& top, const Color& horizon, const Color& bottom) {
    return y >= 0 ? math::Lerp(horizon, top, std::pow(y, 0.6f))
                  : math::Lerp(horizon, bottom, std::pow(-y, 0.4f));
}

// Takes three or four numbers, with alpha 1 when it is left out. On failure `out` keeps its old
// value.
bool ReadColor(const nlohmann::json& j, const char* key, Color& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() < 3 || it->size() > 4) return false;
    for (const auto& v : *it)
        if (!v.is_number()) return false;
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
           it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
    return true;
}

std::shared_ptr<Cubemap> LoadFaces(const std::string& path, const nlohmann::json& list) {
    if (!list.is_array() || list.size() != Cubemap::FACE_COUNT) {
        log::Error("cube map {}: \"faces\" must list 6 images (+x -x +y -y +z -z)", path);
        return nullptr;
    }
    std::shared_ptr<Cubemap> cube;
    for (int f = 0; f < Cubemap::FACE_COUNT; ++f) {
        const auto& entry = list[static_cast<size_t>(f)];
        std::string image = entry.is_string() ? entry.get<std::string>() : "";
        int w = 0, h = 0, n = 0;
        // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the image file holds,
        // which is what the face copy relies on.
        stbi_uc* data = image.empty() ? nullptr : stbi_load(Resources::AssetPath(image).c_str(), &w, &h, &n, 4);
        if (!data || w != h || (cube && w != cube->size)) {
            log::Error("cube map {}: face {} ({}) is missing, unreadable or not square like the others",
                       path, f, image);
            // The image may have decoded well and only have the wrong size, so it still has to be
            // freed here.
            if (data) stbi_image_free(data);
            return nullptr;
        }
        // The first face fixes the size that the other five must match.
        if (!cube) cube = std::make_shared<Cubemap>(w, path);
        // Image files store the top row first, which is the t = 0 row GL wants for faces.
        std::copy_n(data, cube->faces[static_cast<size_t>(f)].size(), cube->faces[static_cast<size_t>(f)].data());
        stbi_image_free(data);
    }
    return cube;
}

std::shared_ptr<Cubemap> LoadFile(const std::string& path) {
    std::ifstream in(Resources::AssetPath(path));
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || j.is_discarded() || !j.is_object()) {
        log::Error("cube map {}: missing or not a JSON object", path);
        return nullptr;
    }
    // When a file has both keys, the faces win.
    if (j.contains("faces")) return LoadFaces(path, j["faces"]);
    if (auto g = j.find("gradient"); g != j.end() && g->is_object()) {
        Color top, horizon, bottom;
        // The size is read from the top level of the file, beside "gradient" and not inside it.
        if (ReadColor(*g, "top", top) && ReadColor(*g, "horizon", horizon) && ReadColor(*g, "bottom", bottom))
            return Cubemap::Gradient(top, horizon, bottom, math::Clamp(j.value("size", 32), 4, 512), path);
        log::Error("cube map {}: gradient needs \"top\", \"horizon\" and \"bottom\" as [r, g, b]", path);
        return nullptr;
    }
    log::Error("cube map {}: expected \"faces\" or \"gradient\"", path);
    return nullptr;
}

}  // namespace

// A size below 1 becomes 1, and every face starts as opaque white.
Cubemap::Cubemap(int s, std::string n) : name(std::move(n)), size(std::max(s, 1)) {
    for (auto& f : faces) f.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
}

Cubemap::~Cubemap() {
    // A zero handle means nothing was uploaded, and the hook is null while no renderer is there to
    // free it.
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}

Vec3 Cubemap::FaceDirection(int face, float s, float t) {
    float sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
    switch (face) {
        case POSITIVE_X: return glm::normalize(Vec3(1, -tc, -sc));
        case NEGATIVE_X: return glm::normalize(Vec3(-1, -tc, sc));
        case POSITIVE_Y: return glm::normalize(Vec3(sc, 1, tc));
        case NEGATIVE_Y: return glm::normalize(Vec3(sc, -1, -tc));
        case POSITIVE_Z: return glm::normalize(Vec3(sc, -tc, 1));
        default: return glm::normalize(Vec3(-sc, -tc, -1));
    }
}

// The largest component picks the face and dividing by it gives the position there, so the
// direction need not have unit length. With size 8, (2, 1, 0) hits the +x face with sc = 0, tc =
// -1 and ma = 2, which is column 4, row 2. Ties go to x, then y.
Color Cubemap::Sample(const Vec3& d) const {
    if (size <= 0) return Color::Black();
    Vec3 a = glm::abs(d);
    int face;
    float sc, tc, ma;
    if (a.x >= a.y && a.x >= a.z) {
        face = d.x >= 0 ? POSITIVE_X : NEGATIVE_X;
        sc = d.x >= 0 ? -d.z : d.z;
        tc = -d.y;
        ma = a.x;
    } else if (a.y >= a.z) {
        face = d.y >= 0 ? POSITIVE_Y : NEGATIVE_Y;
        sc = d.x;
        tc = d.y >= 0 ? d.z : -d.z;
        ma = a.y;
    } else {
        face = d.z >= 0 ? POSITIVE_Z : NEGATIVE_Z;
        sc = d.z >= 0 ? d.x : -d.x;
        tc = -d.y;
        ma = a.z;
    }
    if (ma <= 0) return Color::Black();
    auto texel = [&](float c) {
        // At the far edge c equals ma and the product is exactly `size`, one past the last texel.
        return math::Clamp(static_cast<int>((c / ma * 0.5f + 0.5f) * static_cast<float>(size)), 0, size - 1);
    };
    size_t i = (static_cast<size_t>(texel(tc)) * static_cast<size_t>(size) + static_cast<size_t>(texel(sc))) * 4;
    const auto& px = faces[static_cast<size_t>(face)];
    return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f};
}

std::shared_ptr<Cubemap> Cubemap::Gradient(const Color& top, const Color& horizon, const Color& bottom,
                                           int s, std::string n) {
    auto cube = std::make_shared<Cubemap>(s, std::move(n));
    for (int f = 0; f < FACE_COUNT; ++f) {
        auto& px = cube->faces[static_cast<size_t>(f)];
        for (int y = 0; y < cube->size; ++y)
            for (int x = 0; x < cube->size; ++x) {
                // Half a texel is added to sample at texel centres; with size 8 the first one lies
                // at 0.0625.
                float fs = (static_cast<float>(x) + 0.5f) / static_cast<float>(cube->size);
                float ft = (static_cast<float>(y) + 0.5f) / static_cast<float>(cube->size);
                Color c = GradientAt(FaceDirection(f, fs, ft).y, top, horizon, bottom);
                size_t i = (static_cast<size_t>(y) * static_cast<size_t>(cube->size) + static_cast<size_t>(x)) * 4;
                px[i] = ToByte(c.r);
                px[i + 1] = ToByte(c.g);
                px[i + 2] = ToByte(c.b);
                px[i + 3] = 255;
            }
    }
    return cube;
}

std::shared_ptr<Cubemap> Cubemap::LoadAsset(const std::string& path) {
    // Weak pointers let a cube map die with its last user; the next request then loads it again
    // and replaces the entry.
    static std::map<std::string, std::weak_ptr<Cubemap>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto live = it->second.lock()) return live;
    std::shared_ptr<Cubemap> cube = LoadFile(path);
    // The fallback is cached as well, so a broken file is not read and logged again while someone
    // holds the result.
    if (!cube) cube = Gradient({0.6f, 0.6f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.3f, 1}, 8, path);
    cube->name = path;
    cache[path] = cube;
    return cube;
}

}  // namespace tt
