/*
 * Draws shapes into float RGBA pixels and turns the result into bytes or a PNG. A shape is a
 * function that captures its parameters by value and returns a signed distance; filling calls it
 * once per pixel, so cost grows with canvas area, not shape size. Fills blend onto what earlier
 * ones left, so their order decides what ends up on top. Rounding to 8 bits happens only on
 * export, so blending adds no rounding steps of its own.
 */
#include "tools/icongen/IconCanvas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace tt::icongen {

IconCanvas::IconCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), Rgba{0, 0, 0, 0}) {}

void IconCanvas::Fill(const Distance& shape, Rgba colour) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The edge is blurred over one pixel: d = -0.5 covers fully, d = 0 half, d = 0.5 not
            // at all. With d = 0.25 and alpha 0.8 this gives 0.25 * 0.8 = 0.2.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f) * colour.a;
            // Skipping empty pixels also keeps a above zero for the division in mix.
            if (coverage <= 0.0f) continue;
            Rgba& p = pixels_[static_cast<size_t>(y * width_ + x)];
            const float a = coverage + p.a * (1.0f - coverage);
            // Dividing by a undoes the alpha weighting. White at half coverage over a transparent
            // pixel gives (1 * 0.5 + 0) / 0.5 = 1, so soft edges stay white instead of turning
            // grey.
            auto mix = [&](float src, float dst) { return (src * coverage + dst * p.a * (1.0f - coverage)) / a; };
            p = {mix(colour.r, p.r), mix(colour.g, p.g), mix(colour.b, p.b), a};
        }
    }
}

void IconCanvas::FillOutlined(const Distance& shape, Rgba colour, Rgba edge, float outline) {
    // Subtracting from the distance pushes the edge outwards. The grown shape goes first so the
    // second fill covers its middle and leaves the rim; a translucent colour lets the edge colour
    // show through.
    Fill([&](Point p) { return shape(p) - outline; }, edge);
    Fill(shape, colour);
}

std::vector<uint8_t> IconCanvas::Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const Rgba& p : pixels_) {
        out.push_back(byte(p.r));
        out.push_back(byte(p.g));
        out.push_back(byte(p.b));
        out.push_back(byte(p.a));
    }
    return out;
}

bool IconCanvas::SavePng(const std::string& file) const {
    const std::vector<uint8_t> bytes = Bytes();
    // The last argument is the row stride in bytes; rows are packed without padding.
    return stbi_write_png(file.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

namespace shape {
namespace {
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
float Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

/// Distance from p to the segment a-b.
float SegmentDistance(Point p, Point a, Point b) {
    const Point pa = Sub(p, a), ba = Sub(b, a);
    // h is how far along a-b the nearest point lies. Clamping it makes the ends round, and the
    // 1e-6 floor lets a == b act as a single point.
    const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return Length(pa.x - ba.x * h, pa.y - ba.y * h);
}
}  // namespace

Distance Circle(Point c, float radius) {
    return [=](Point p) { return Length(p.x - c.x, p.y - c.y) - radius; };
}

Distance Ring(Point c, float radius, float halfWidth) {
    return [=](Point p) { return std::abs(Length(p.x - c.x, p.y - c.y) - radius) - halfWidth; };
}

Distance Box(Point c, float hw, float hh, float degrees, float round) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    return [=](Point p) {
        const float x = p.x - c.x, y = p.y - c.y;
        // The point is turned into the box's own axes and folded into one quadrant. The extents
        // shrink by round here, and the return value grows them back with rounded corners.
        const float lx = std::abs(cs * x + sn * y) - (hw - round);
        const float ly = std::abs(-sn * x + cs * y) - (hh - round);
        // With hw 10, hh 6 and round 2, local point (13, 4) gives lx 5, ly 0 and distance 5 - 2 =
        // 3; the centre gives -4 - 2 = -6.
        return Length(std::max(lx, 0.0f), std::max(ly, 0.0f)) + std::min(std::max(lx, ly), 0.0f) - round;
    };
}

Distance Segment(Point a, Point b, float radius) {
    return [=](Point p) { return SegmentDistance(p, a, b) - radius; };
}

Distance Triangle(Point a, Point b, Point c) {
    return [=](Point p) {
        const float d = std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
        // Inside when p is on the same side of all three edges, whatever the winding.
        const float s1 = Cross(Sub(b, a), Sub(p, a)), s2 = Cross(Sub(c, b), Sub(p, b)), s3 = Cross(Sub(a, c), Sub(p, c));
        const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        return inside ? -d : d;
    };
}
}  // namespace shape

}  // namespace tt::icongen
