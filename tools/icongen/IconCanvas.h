#pragma once
// An RGBA canvas that fills shapes given as signed distances (pixels, negative inside), with
// one pixel of anti-aliased edge, composited back to front with straight alpha.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tt::icongen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Point {
    float x = 0, y = 0;
};

/// Signed distance in pixels from a pixel centre to a shape's edge: negative inside.
using Distance = std::function<float(Point)>;

class IconCanvas {
public:
    IconCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Paints `colour` over what is there, covering the pixels inside `shape`.
    void Fill(const Distance& shape, Rgba colour);
    /// The shape with an outline of `outline` pixels in `edge` around it.
    void FillOutlined(const Distance& shape, Rgba colour, Rgba edge, float outline);
    /// Pixel (x, y) from the top left, straight alpha.
    Rgba At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    /// 8-bit RGBA rows, top row first.
    std::vector<uint8_t> Bytes() const;
    bool SavePng(const std::string& file) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

/// Shapes in pixel coordinates (origin top left, y down).
namespace shape {
Distance Circle(Point centre, float radius);
Distance Ring(Point centre, float radius, float halfWidth);
/// A box of half extents (hw, hh) turned by `degrees`, corners rounded by `round`.
Distance Box(Point centre, float hw, float hh, float degrees = 0, float round = 0);
/// A stroke of half width `radius` from a to b with round ends.
Distance Segment(Point a, Point b, float radius);
Distance Triangle(Point a, Point b, Point c);
}  // namespace shape

}  // namespace tt::icongen
