/*
 * Generates the basic shapes as triangle lists and looks after copying and releasing meshes. Each
 * `Make` function feeds a `Builder` vertices with outward normals; the builder orders each
 * triangle by those normals and computes the bounds at the end. The functions without arguments
 * build their shape on first use and then share it, and `LoadAsset` maps names from data onto
 * them. A copy takes the triangles but not the GPU handle, so two meshes do not release the same
 * one.
 */
#include "platform/render/Mesh.h"

#include <cmath>

#include "platform/core/Log.h"

namespace tt {
namespace {

/// Collects triangles and winds each one counter-clockwise about its vertices' normals, so
/// the shape code below never has to get the order right by hand.
struct Builder {
    std::shared_ptr<Mesh> mesh;
    explicit Builder(std::string name) : mesh(std::make_shared<Mesh>(std::move(name))) {}

    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh->vertices.push_back({p, n, uv});
        return static_cast<uint32_t>(mesh->vertices.size() - 1);
    }
    // Compares the face's own direction with the sum of its vertex normals and swaps two corners
    // if they disagree, so the normals must be right before this is called. On a unit cube's top,
    // edges (1, 0, 0) and (1, 0, 1) cross to (0, -1, 0) against a sum of (0, 3, 0); the dot
    // product is -3, so b and c trade places.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh->vertices;
        Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        Vec3 normal = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(face, normal) < 0) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // The corners must follow the outline, in either direction, because the quad is split along a
    // to c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Comes last, since the bounds cover only the vertices added so far.
    std::shared_ptr<Mesh> Done() {
        mesh->RecalculateBounds();
        return mesh;
    }
};

/// A flat disc of `radius` at height y facing `up` (+1) or down (-1).
void Cap(Builder& b, float radius, float y, float up, int segments) {
    Vec3 n(0, up, 0);
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    // Runs one step past the last segment to repeat the first rim point, so the closing triangle
    // needs no wrapped index.
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * math::PI * static_cast<float>(i) / static_cast<float>(segments);
        float x = std::sin(a), z = std::cos(a);
        uint32_t v = b.Vertex({x * radius, y, z * radius}, n, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        if (i > 0) b.Triangle(centre, v - 1, v);
    }
}

}  // namespace

// Handle 0 means nothing was uploaded, and the function pointer is null until a renderer sets it.
Mesh::~Mesh() {
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}

// The handle and both versions are left out on purpose of ownership: they start at 0, 0 and 1, so
// the copy counts as not yet uploaded.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      vertices(other.vertices),
      indices(other.indices),
      boundsMin(other.boundsMin),
      boundsMax(other.boundsMax) {}

// The target keeps its own GPU handle; raising the version tells the renderer that the data behind
// it is old. Assigning a mesh to itself returns early and causes no new upload.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    name = other.name;
    vertices = other.vertices;
    indices = other.indices;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    MarkDirty();
    return *this;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0.0f);
        return;
    }
    // Starts from a real vertex, because starting from zero would stretch the box to the origin
    // for a mesh that lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

// Corners are found on a cube from -1 to 1 and scaled by half the size: for size (2, 4, 6), the
// top face's corner (1, 1, 1) becomes (1, 2, 3). Faces do not share vertices, 24 in all, so each
// keeps its flat normal.
std::shared_ptr<Mesh> Mesh::MakeBox(const Vec3& size) {
    Builder b("Box");
    Vec3 h = size * 0.5f;
    // Each face: its normal and two axes spanning it.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vec3 &n = f[0], &u = f[1], &v = f[2];
        uint32_t base = 0;
        for (int i = 0; i < 4; ++i) {
            // For i from 0 to 3 the signs run (-1, -1), (1, -1), (1, 1), (-1, 1), the
            // round-the-edge order `Quad` needs.
            float su = (i == 1 || i == 2) ? 1.0f : -1.0f;
            float sv = (i >= 2) ? 1.0f : -1.0f;
            Vec3 p = (n + u * su + v * sv) * h;
            uint32_t idx = b.Vertex(p, n, {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
            if (i == 0) base = idx;
        }
        b.Quad(base, base + 1, base + 2, base + 3);
    }
    return b.Done();
}

// Rows run from the bottom pole to the top. Each has one extra vertex at the seam, so u can reach
// 1 there instead of jumping back to 0. With 32 segments and 16 rings that makes 33 x 17 = 561
// vertices and 960 triangles.
std::shared_ptr<Mesh> Mesh::MakeSphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b("Sphere");
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float theta = v * math::PI;
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2.0f * math::PI;
            Vec3 n(std::sin(theta) * std::sin(phi), -std::cos(theta), std::sin(theta) * std::cos(phi));
            b.Vertex(n * radius, n, {u, v});
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, c = (r + 1) * row + s;
            // At the poles a whole row sits on one point, so one triangle of each cell would have
            // no area; these two tests drop it.
            if (r > 0) b.Triangle(a, a + 1, c + 1);
            if (r + 1 < static_cast<uint32_t>(rings)) b.Triangle(a, c + 1, c);
        }
    }
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakePlane(float size, int cells) {
    cells = std::max(cells, 1);
    Builder b("Plane");
    uint32_t row = static_cast<uint32_t>(cells + 1);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(cells);
            float v = static_cast<float>(z) / static_cast<float>(cells);
            b.Vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
        }
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            // With 2 cells a side a row has 3 vertices, so the cell at x = 1, z = 1 has a = 4 and
            // corners 4, 5, 8, 7.
            uint32_t a = z * row + x;
            b.Quad(a, a + 1, a + row + 1, a + row);
        }
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b("Cylinder");
    float h = height * 0.5f;
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(segments);
        float a = u * 2.0f * math::PI;
        Vec3 n(std::sin(a), 0, std::cos(a));
        uint32_t lo = b.Vertex({n.x * radius, -h, n.z * radius}, n, {u, 0});
        b.Vertex({n.x * radius, h, n.z * radius}, n, {u, 1});
        // Each step adds a low and a high vertex, so the previous pair is at `lo - 2` and `lo -
        // 1`. The first quad is 0, 2, 3, 1. Adding other vertices inside this loop would break the
        // offsets.
        if (i > 0) b.Quad(lo - 2, lo, lo + 1, lo - 1);
    }
    // The caps bring their own rim vertices, since their normals point up or down rather than
    // sideways.
    Cap(b, radius, h, 1, segments);
    Cap(b, radius, -h, -1, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::MakeCone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b("Cone");
    float h = height * 0.5f;
    // The side's normal rises by radius / height for each unit outwards: radius 0.5 and height 1
    // give 0.5, so at angle 0 the normal is about (0, 0.447, 0.894). The lower limit avoids
    // dividing by a zero height.
    float slope = radius / std::max(height, 1e-6f);
    for (int i = 0; i < segments; ++i) {
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        float a0 = u0 * 2.0f * math::PI, a1 = u1 * 2.0f * math::PI, am = (a0 + a1) * 0.5f;
        auto normal = [&](float a) { return glm::normalize(Vec3(std::sin(a), slope, std::cos(a))); };
        uint32_t p0 = b.Vertex({std::sin(a0) * radius, -h, std::cos(a0) * radius}, normal(a0), {u0, 0});
        uint32_t p1 = b.Vertex({std::sin(a1) * radius, -h, std::cos(a1) * radius}, normal(a1), {u1, 0});
        // Each segment has its own tip vertex, because a single shared one could hold only one
        // normal; this one uses the segment's middle angle.
        uint32_t tip = b.Vertex({0, h, 0}, normal(am), {(u0 + u1) * 0.5f, 1});
        b.Triangle(p0, p1, tip);
    }
    Cap(b, radius, -h, -1, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Mesh::Cube() {
    // `MakeBox` names its mesh "Box", so the shared cube is renamed once, while the static is set
    // up.
    static std::shared_ptr<Mesh> m = [] { auto c = MakeBox(Vec3(1.0f)); c->name = "Cube"; return c; }();
    return m;
}
std::shared_ptr<Mesh> Mesh::Sphere() {
    static std::shared_ptr<Mesh> m = MakeSphere(0.5f, 32, 16);
    return m;
}
std::shared_ptr<Mesh> Mesh::Plane() {
    static std::shared_ptr<Mesh> m = MakePlane(1.0f, 1);
    return m;
}
std::shared_ptr<Mesh> Mesh::Cylinder() {
    static std::shared_ptr<Mesh> m = MakeCylinder(0.5f, 1.0f, 32);
    return m;
}
std::shared_ptr<Mesh> Mesh::Cone() {
    static std::shared_ptr<Mesh> m = MakeCone(0.5f, 1.0f, 32);
    return m;
}

// Names match exactly, including case; null lets the caller choose the fallback.
std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
    if (name == "Cube") return Cube();
    if (name == "Sphere") return Sphere();
    if (name == "Plane") return Plane();
    if (name == "Cylinder") return Cylinder();
    if (name == "Cone") return Cone();
    return nullptr;
}

std::shared_ptr<Mesh> Mesh::LoadAsset(const std::string& path) {
    std::string_view shape = path;
    // Only the view is shortened, so the error line below still shows the full path.
    // "builtin/Cone" becomes "Cone"; "builtin/cone" finds nothing and ends up as the cube.
    if (shape.starts_with("builtin/")) shape.remove_prefix(8);
    if (auto m = Builtin(shape)) return m;
    log::Error("mesh {}: not a built-in shape (Cube, Sphere, Plane, Cylinder, Cone); using a cube", path);
    return Cube();
}

}  // namespace tt
