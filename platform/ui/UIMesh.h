#pragma once
// Triangles of one 2D-layer graphic in its own units, grouped by texture, before the layer
// moves them into window pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace tt {

struct UIVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

struct UIMesh {
    struct Part {
        std::shared_ptr<Texture> texture;  // null draws white
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Part> parts;

    void Clear() {
        vertices.clear();
        indices.clear();
        parts.clear();
    }
    /// Starts drawing with `texture` (continues the last part when it has the same one).
    void UseTexture(const std::shared_ptr<Texture>& texture) {
        if (!parts.empty() && parts.back().texture == texture) return;
        parts.push_back({texture, static_cast<uint32_t>(indices.size()), 0});
    }
    uint32_t AddVertex(Vec2 position, Vec2 uv, const Color& color) {
        vertices.push_back({position, uv, color});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        indices.insert(indices.end(), {a, b, c});
        parts.back().indexCount += 3;
    }
    /// An axis-aligned quad; its four vertices come in the order bottom left, top left, top
    /// right, bottom right (pixel snapping relies on it).
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color) {
        uint32_t a = AddVertex(min, uvMin, color);
        AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
        AddVertex(max, uvMax, color);
        AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
        AddTriangle(a, a + 1, a + 2);
        AddTriangle(a, a + 2, a + 3);
    }
};

}  // namespace tt
