#pragma once
// Six square RGBA8 faces around a point: a sky picture or a reflection environment.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

class Cubemap {
public:
    /// Face order and texel layout are OpenGL's: face i's first row is its t = 0 row.
    enum Face : int { POSITIVE_X, NEGATIVE_X, POSITIVE_Y, NEGATIVE_Y, POSITIVE_Z, NEGATIVE_Z };
    static constexpr int FACE_COUNT = 6;

    Cubemap() = default;
    Cubemap(int size, std::string name = {});
    ~Cubemap();
    Cubemap(const Cubemap&) = delete;
    Cubemap& operator=(const Cubemap&) = delete;

    std::string name;
    int size = 0;
    /// size * size * 4 bytes each.
    std::array<std::vector<uint8_t>, FACE_COUNT> faces;

    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }

    /// The colour seen along `direction` (nearest texel).
    Color Sample(const Vec3& direction) const;
    /// The world direction of face position (s, t), each in [0, 1].
    static Vec3 FaceDirection(int face, float s, float t);

    /// A vertical gradient: `top` straight up, `horizon` level, `bottom` straight down.
    static std::shared_ptr<Cubemap> Gradient(const Color& top, const Color& horizon,
                                             const Color& bottom, int size = 32,
                                             std::string name = {});
    /// A ".json" file under the assets folder: {"faces": ["px.png", "nx.png", "py.png",
    /// "ny.png", "pz.png", "nz.png"]} (square images of one size) or {"gradient": {"top":
    /// [r,g,b], "horizon": [r,g,b], "bottom": [r,g,b]}}. A grey gradient (logged) when the
    /// file is unusable. The same path gives the same cube map while anyone holds it.
    static std::shared_ptr<Cubemap> LoadAsset(const std::string& path);

    /// Backend data, owned by the renderer (see Texture).
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

private:
    uint64_t version_ = 1;
};

}  // namespace tt
