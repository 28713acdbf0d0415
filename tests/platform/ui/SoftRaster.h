#pragma once
// Draws a 2D draw list on the CPU the way the renderer does (straight alpha blending, scissor
// rectangles), so tests can look at the pixels without a GPU.
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/DrawList2D.h"

namespace tt::test {

struct Picture {
    int width = 0, height = 0;
    std::vector<Color> pixels;  // rows bottom to top
    const Color& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Color& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Rasterise(const DrawList2D& list, int width, int height, Color background = Color::Black());
/// Writes the picture as a PNG (top row first); false when it cannot.
bool WritePng(const Picture& picture, const std::string& file);

}  // namespace tt::test
