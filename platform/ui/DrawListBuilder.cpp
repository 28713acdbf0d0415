/*
 * Copies meshes into one shared vertex and index array and describes them as draw commands. Each
 * append shifts its indices by the vertices already present, then hands the new index range to
 * AddCommand. Only the last command can grow, so triangles keep the order in which they were
 * appended.
 */
#include "platform/ui/DrawListBuilder.h"

#include <cmath>

#include "platform/ui/Graphic.h"

namespace tt {

void DrawListBuilder::AddCommand(const std::shared_ptr<Texture>& texture, uint32_t firstIndex,
                                 uint32_t count, const Vec4& clip) {
    if (count == 0) return;
    if (!list_.commands.empty()) {
        DrawCommand2D& last = list_.commands.back();
        // A command is one unbroken index range, so the new range must start where the last ends:
        // first 0, count 6 joins a range starting at 6 and becomes count 12.
        if (last.texture == texture && last.clip == clip &&
            last.firstIndex + last.indexCount == firstIndex) {
            last.indexCount += count;
            return;
        }
    }
    list_.commands.push_back({texture, firstIndex, count, clip});
}

void DrawListBuilder::Append(const UIMesh& mesh, const Mat4& toPixels, const Color& tint,
                             const Vec4& clip, bool snap) {
    if (mesh.indices.empty()) return;
    const uint32_t base = static_cast<uint32_t>(list_.vertices.size());
    list_.vertices.reserve(list_.vertices.size() + mesh.vertices.size());
    for (const UIVertex& v : mesh.vertices) {
        Vec4 p = toPixels * Vec4(v.position, 0.0f, 1.0f);
        list_.vertices.push_back({Vec2(p), v.uv, Multiply(v.color, tint)});
    }
    // These are the off-diagonal terms, near zero when the transform neither rotates nor skews.
    // Moving tilted quads separately could open gaps between neighbours.
    bool straight = std::abs(toPixels[0][1]) < 1e-5f && std::abs(toPixels[1][0]) < 1e-5f;
    // Snapping takes each four consecutive vertices as one quad, so a mesh with any other vertex
    // count is left alone.
    if (snap && straight && mesh.vertices.size() % 4 == 0) {
        for (size_t q = base; q + 3 < list_.vertices.size(); q += 4) {
            Vec2 corner = list_.vertices[q].position;
            // The first corner's rounding moves all four vertices, which keeps the quad's size: a
            // corner at x 10.3 shifts the quad by -0.3.
            Vec2 shift = glm::round(corner) - corner;
            for (size_t k = 0; k < 4; ++k) list_.vertices[q + k].position += shift;
        }
    }
    for (const UIMesh::Part& part : mesh.parts) {
        const uint32_t first = static_cast<uint32_t>(list_.indices.size());
        // Mesh indices count from the mesh's own first vertex; `base` makes them count from the
        // start of the list.
        for (uint32_t i = 0; i < part.indexCount; ++i)
            list_.indices.push_back(base + mesh.indices[part.firstIndex + i]);
        AddCommand(part.texture, first, part.indexCount, clip);
    }
}

void DrawListBuilder::AppendPixels(const std::shared_ptr<Texture>& texture,
                                   const Vertex2D* vertices, size_t vertexCount,
                                   const uint32_t* indices, size_t indexCount, const Vec4& clip) {
    const uint32_t base = static_cast<uint32_t>(list_.vertices.size());
    list_.vertices.insert(list_.vertices.end(), vertices, vertices + vertexCount);
    const uint32_t first = static_cast<uint32_t>(list_.indices.size());
    for (size_t i = 0; i < indexCount; ++i) list_.indices.push_back(base + indices[i]);
    AddCommand(texture, first, static_cast<uint32_t>(indexCount), clip);
}

}  // namespace tt
