/*
 * Turns a 2D draw list into a picture in memory and can save that picture as a PNG. Rasterise
 * takes the commands in order, limits each to its clip rectangle, and tests the pixel centres in a
 * triangle's bounding box with edge functions. Covered pixels get interpolated vertex colour times
 * the texture sample, blended over what is already there. Pictures store their bottom row first,
 * so WritePng flips the rows.
 */
#include "SoftRaster.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace tt::test {

namespace {

// Picks the nearest texel, without filtering. A missing or empty texture yields white, which
// leaves the vertex colour unchanged when multiplied. Clamping matters at uv 1.0: on a texture 64
// wide it gives column 64, which is pulled back to 63.
Color Sample(const Texture* t, Vec2 uv) {
    if (!t || t->width == 0 || t->pixels.empty()) return Color::White();
    int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(t->width))), 0,
                       t->width - 1);
    int y = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(t->height))), 0,
                       t->height - 1);
    const uint8_t* p = &t->pixels[(static_cast<size_t>(y) * t->width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Twice the signed area of the triangle a, b, p: positive when p lies left of the line from a to
// b, zero on it.
float Edge(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// For a counter-clockwise triangle with y up: the interior lies left of each edge, so a top
// edge runs towards -x and a left edge runs down.
bool Inside(float edge, Vec2 from, Vec2 to) {
    // Two triangles sharing an edge walk it in opposite directions, so a point exactly on it
    // passes for one of them and fails for the other.
    if (edge != 0.0f) return edge > 0.0f;
    Vec2 d = to - from;
    return (d.y == 0.0f && d.x < 0.0f) || d.y < 0.0f;
}

}  // namespace

Picture Rasterise(const DrawList2D& list, int width, int height, Color background) {
    Picture pic{width, height, std::vector<Color>(static_cast<size_t>(width) * height, background)};
    for (const DrawCommand2D& cmd : list.commands) {
        int clipX0 = 0, clipY0 = 0, clipX1 = width, clipY1 = height;
        // A negative clip width means no clipping. Otherwise the rectangle is widened to whole
        // pixels and cut to the picture, which keeps the writes below in range.
        if (cmd.clip.z >= 0) {
            clipX0 = std::max(0, static_cast<int>(std::floor(cmd.clip.x)));
            clipY0 = std::max(0, static_cast<int>(std::floor(cmd.clip.y)));
            clipX1 = std::min(width, static_cast<int>(std::ceil(cmd.clip.x + cmd.clip.z)));
            clipY1 = std::min(height, static_cast<int>(std::ceil(cmd.clip.y + cmd.clip.w)));
        }
        for (uint32_t i = cmd.firstIndex; i + 2 < cmd.firstIndex + cmd.indexCount; i += 3) {
            const Vertex2D& a = list.vertices[list.indices[i]];
            const Vertex2D* pb = &list.vertices[list.indices[i + 1]];
            const Vertex2D* pc = &list.vertices[list.indices[i + 2]];
            // Both windings are drawn. Swapping the vertex pointers carries colour and uv along
            // with the position.
            if (Edge(a.position, pb->position, pc->position) < 0)
                std::swap(pb, pc);  // counter-clockwise
            const Vertex2D& b = *pb;
            const Vertex2D& c = *pc;
            float area = Edge(a.position, b.position, c.position);
            // Degenerate triangles cover nothing, and `area` is a divisor below.
            if (area < 1e-9f) continue;
            Vec2 lo = glm::min(glm::min(a.position, b.position), c.position);
            Vec2 hi = glm::max(glm::max(a.position, b.position), c.position);
            int x0 = std::max(clipX0, static_cast<int>(std::floor(lo.x))),
                x1 = std::min(clipX1, static_cast<int>(std::ceil(hi.x)));
            int y0 = std::max(clipY0, static_cast<int>(std::floor(lo.y))),
                y1 = std::min(clipY1, static_cast<int>(std::ceil(hi.y)));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    float ea = Edge(b.position, c.position, p),
                          eb = Edge(c.position, a.position, p),
                          ec = Edge(a.position, b.position, p);
                    // GL's fill rule: a pixel centre on an edge belongs to the triangle only
                    // when that edge is a top or a left one, so shared edges draw once.
                    if (!Inside(ea, b.position, c.position) ||
                        !Inside(eb, c.position, a.position) || !Inside(ec, a.position, b.position))
                        continue;
                    // Each edge value over the whole area is the weight of the opposite vertex: at
                    // `a` itself, `ea` equals `area` and `wa` is 1. The third weight is the
                    // remainder, so they sum to 1.
                    float wa = ea / area, wb = eb / area, wc = 1.0f - wa - wb;
                    Vec2 uv = a.uv * wa + b.uv * wb + c.uv * wc;
                    Color vc{a.color.r * wa + b.color.r * wb + c.color.r * wc,
                             a.color.g * wa + b.color.g * wb + c.color.g * wc,
                             a.color.b * wa + b.color.b * wb + c.color.b * wc,
                             a.color.a * wa + b.color.a * wb + c.color.a * wc};
                    Color s = Sample(cmd.texture.get(), uv);
                    Color src{s.r * vc.r, s.g * vc.g, s.b * vc.b, s.a * vc.a};
                    Color& d = pic.At(x, y);
                    // Source over destination with straight alpha: white at alpha 0.5 over opaque
                    // black gives 0.5 grey and alpha 0.5 + 1 * 0.5 = 1.
                    d = {src.r * src.a + d.r * (1 - src.a), src.g * src.a + d.g * (1 - src.a),
                         src.b * src.a + d.b * (1 - src.a), src.a + d.a * (1 - src.a)};
                }
            }
        }
    }
    return pic;
}

bool WritePng(const Picture& pic, const std::string& file) {
    std::vector<uint8_t> rgb(static_cast<size_t>(pic.width) * pic.height * 3);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            // PNG rows run from the top, so output row 0 reads the picture's last row. Alpha is
            // dropped.
            const Color& c = pic.At(x, pic.height - 1 - y);
            uint8_t* o = &rgb[(static_cast<size_t>(y) * pic.width + x) * 3];
            // Clamped before the cast, since a value above 255 would wrap in a byte. 0.5 becomes
            // 127.5 and rounds to 128.
            o[0] = static_cast<uint8_t>(std::lround(math::Clamp01(c.r) * 255));
            o[1] = static_cast<uint8_t>(std::lround(math::Clamp01(c.g) * 255));
            o[2] = static_cast<uint8_t>(std::lround(math::Clamp01(c.b) * 255));
        }
    }
    return stbi_write_png(file.c_str(), pic.width, pic.height, 3, rgb.data(), pic.width * 3) != 0;
}

}  // namespace tt::test
