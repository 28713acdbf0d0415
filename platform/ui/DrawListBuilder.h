#pragma once
// Appends 2D-layer meshes to a frame's draw list, merging consecutive triangles that share a
// texture and a clip rectangle into one draw command.
#include "platform/math/Math.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/UIMesh.h"

namespace tt {

class DrawListBuilder {
public:
    static constexpr Vec4 NO_CLIP{0.0f, 0.0f, -1.0f, -1.0f};

    explicit DrawListBuilder(DrawList2D& list) : list_(list) {}

    /// Appends `mesh`, moved by `toPixels` (its units to window pixels), its colours multiplied
    /// by `tint`, clipped to `clip` (x, y, width, height in window pixels; width < 0: none).
    /// With `snap`, each quad moves onto whole pixels when the transform does not rotate.
    void Append(const UIMesh& mesh, const Mat4& toPixels, const Color& tint, const Vec4& clip,
                bool snap);
    /// Appends triangles already in window pixels.
    void AppendPixels(const std::shared_ptr<Texture>& texture, const Vertex2D* vertices,
                      size_t vertexCount, const uint32_t* indices, size_t indexCount,
                      const Vec4& clip);

private:
    void AddCommand(const std::shared_ptr<Texture>& texture, uint32_t firstIndex, uint32_t count,
                    const Vec4& clip);
    DrawList2D& list_;
};

}  // namespace tt
