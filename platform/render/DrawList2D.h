#pragma once
// What the 2D layer hands the renderer each frame: textured, coloured triangles in window
// pixels (origin at the bottom left), drawn in order on top of the 3D picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace tt {

struct Vertex2D {
    Vec2 position;  // window pixels
    Vec2 uv;
    Color color;
};

struct DrawCommand2D {
    std::shared_ptr<Texture> texture;  // null draws with white
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    /// Scissor rectangle in window pixels (x, y, width, height); width < 0 means none.
    Vec4 clip{0, 0, -1, -1};
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

/// The 2D picture of the current frame: the 2D layer fills `list` in LateFrame, the renderer
/// draws it in Render, after the 3D cameras.
class Overlay2D : public SceneSystem {
public:
    static constexpr int ORDER = 350;
    explicit Overlay2D(Scene&) {}
    void BeginFrame() override { list.Clear(); }
    DrawList2D list;
};

}  // namespace tt
