#pragma once
// Triangle meshes: the built-in shapes the game's blocks, shells and scenery are made of.
// Axes as everywhere: x right, y up, z forward.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
    ~Mesh();
    /// Copies hold the same triangles but no GPU data of their own yet.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<MeshVertex> vertices;
    /// Three per triangle, wound counter-clockwise seen from the side the normal points to.
    std::vector<uint32_t> indices;
    /// Local bounding box, kept by RecalculateBounds.
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};

    void RecalculateBounds();
    /// Call after changing the vertices or indices so the renderer uploads them again.
    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }
    size_t triangleCount() const { return indices.size() / 3; }

    /// Shared built-in shapes (one mesh each, so renderers that use them batch together):
    /// a unit cube, a sphere of diameter 1, a 1x1 plane facing up, and a cylinder and a cone
    /// of diameter 1 and height 1, all centred on the origin.
    static std::shared_ptr<Mesh> Cube();
    static std::shared_ptr<Mesh> Sphere();
    static std::shared_ptr<Mesh> Plane();
    static std::shared_ptr<Mesh> Cylinder();
    static std::shared_ptr<Mesh> Cone();
    /// A built-in shape by name ("Cube", "Sphere", "Plane", "Cylinder", "Cone"), or null.
    static std::shared_ptr<Mesh> Builtin(std::string_view name);

    static std::shared_ptr<Mesh> MakeBox(const Vec3& size);
    static std::shared_ptr<Mesh> MakeSphere(float radius, int segments, int rings);
    /// `size` x `size` on the xz plane, facing up, `cells` squares a side; uv spans 0..1.
    static std::shared_ptr<Mesh> MakePlane(float size, int cells);
    static std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments);
    static std::shared_ptr<Mesh> MakeCone(float radius, float height, int segments);

    /// A mesh named in data: "builtin/<Shape>" (or just the shape's name). Anything else is
    /// logged with its path and stands in as a unit cube, so the object stays visible.
    static std::shared_ptr<Mesh> LoadAsset(const std::string& path);

    /// Backend data (the renderer's handle and the version it holds), owned by the renderer.
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;
    /// Set by the live renderer: frees the GPU copy of a mesh that goes away.
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

private:
    uint64_t version_ = 1;
};

}  // namespace tt
