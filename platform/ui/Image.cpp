/*
 * Builds the mesh of a sprite or plain colour in a rectangle. PopulateMesh fits the rectangle to
 * the sprite's aspect when asked, names the texture, then takes one path: nine slices, a whole
 * quad, a quad cut along one axis, or a radial fan. Slicing ignores the fill settings; the other
 * paths depend on the fill amount, which is clamped again there because loaded data bypasses the
 * setter.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace tt {

TT_REGISTER_COMPONENT(Image);

namespace {

// Radial fill works on the unit square [-1, 1]^2, so each quarter of the amount covers one
// quadrant whatever the rectangle's aspect.
Vec2 SquareEdgePoint(float degrees) {
    Vec2 d(std::cos(degrees * math::DEG2RAD), std::sin(degrees * math::DEG2RAD));
    // Dividing by the larger component pushes the direction out to the square's edge: 45 degrees
    // gives (1, 1), not (0.71, 0.71). Sine and cosine are never both zero, so neither is the
    // divisor.
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

// The next square corner (at 45 + 90k degrees) strictly past `a` in direction `dir`.
float NextCorner(float a, float dir) {
    // The tolerance steps past a corner that `a` already stands on; without it rounding could
    // return the same corner again. Going down, -90 gives -135 and -135 gives -225.
    const float eps = 1e-4f;
    if (dir < 0) {
        float c = std::floor((a - 45.0f) / 90.0f) * 90.0f + 45.0f;
        return c >= a - eps ? c - 90.0f : c;
    }
    float c = std::ceil((a - 45.0f) / 90.0f) * 90.0f + 45.0f;
    return c <= a + eps ? c + 90.0f : c;
}

void AddRadial(UIMesh& mesh, const Rect& r, Vec2 uvMin, Vec2 uvMax, float amount, int origin,
               bool clockwise, const Color& color) {
    static constexpr float START[] = {-90.0f, 0.0f, 90.0f, 180.0f};
    float start = START[math::Clamp(origin, 0, 3)];
    float dir = clockwise ? -1.0f : 1.0f;
    float end = start + dir * 360.0f * amount;
    auto vertex = [&](Vec2 n) {
        Vec2 t = n * 0.5f + 0.5f;
        return mesh.AddVertex(r.min() + t * r.size(), glm::mix(uvMin, uvMax, t), color);
    };
    uint32_t centre = vertex(Vec2(0.0f));
    uint32_t prev = vertex(SquareEdgePoint(start));
    float a = start;
    // A full turn passes at most four corners before it reaches its end.
    for (int step = 0; step < 5; ++step) {
        // With origin 0, clockwise and amount 0.25 the sweep runs from -90 to -180: the first step
        // stops at the corner -135, the second would reach -225 and so ends at -180, giving two
        // triangles.
        float c = NextCorner(a, dir);
        bool last = step == 4 || (dir < 0 ? c <= end : c >= end);
        a = last ? end : c;
        uint32_t next = vertex(SquareEdgePoint(a));
        mesh.AddTriangle(centre, prev, next);
        prev = next;
        if (last) break;
    }
}

}  // namespace

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) {
        log::Error("{}: fill amount NaN refused", gameObject() ? gameObject()->name : "Image");
        return;
    }
    fillAmount_ = math::Clamp01(amount);
}

void Image::SetSprite(std::shared_ptr<Texture> texture) {
    // The path is read before the move leaves `texture` empty.
    sprite.path = texture ? texture->name : std::string();
    sprite.ptr = std::move(texture);
}

void Image::AddSliced(UIMesh& mesh, const Rect& r) {
    const std::shared_ptr<Texture>& tex = sprite.ptr;
    if (!tex || tex->width <= 0 || tex->height <= 0) {
        mesh.AddQuad(r.min(), r.max(), Vec2(0.0f), Vec2(1.0f), color);
        return;
    }
    const Vec2 texSize(static_cast<float>(tex->width), static_cast<float>(tex->height));
    // Data may hold anything: borders stay inside the sprite and are never negative.
    auto clampPair = [](float a, float b, float limit) {
        a = std::isfinite(a) ? std::max(a, 0.0f) : 0.0f;
        b = std::isfinite(b) ? std::max(b, 0.0f) : 0.0f;
        const float sum = a + b;
        // Too large a pair shrinks in proportion: 8 and 12 with a limit of 10 become 4 and 6,
        // which leaves no middle.
        if (sum > limit && sum > 0.0f) {
            a *= limit / sum;
            b *= limit / sum;
        }
        return Vec2(a, b);
    };
    const Vec2 bx = clampPair(border.x, border.z, texSize.x);
    const Vec2 by = clampPair(border.y, border.w, texSize.y);
    const float scale = std::isfinite(borderScale) && borderScale > 0.0f ? borderScale : 1.0f;
    // A rectangle narrower than its two borders shrinks them alike, as a smaller panel would.
    const Vec2 wx = clampPair(bx.x * scale, bx.y * scale, std::max(r.width, 0.0f));
    const Vec2 wy = clampPair(by.x * scale, by.y * scale, std::max(r.height, 0.0f));
    // Positions use the scaled borders, texture coordinates the unscaled ones. A 64-pixel sprite
    // with 16-pixel side borders at scale 0.5 in a 100-wide rectangle is cut at 8 and 92, but at
    // 0.25 and 0.75 in the texture.
    const float xs[4] = {r.x, r.x + wx.x, r.x + r.width - wx.y, r.x + r.width};
    const float ys[4] = {r.y, r.y + wy.x, r.y + r.height - wy.y, r.y + r.height};
    const float us[4] = {0.0f, bx.x / texSize.x, 1.0f - bx.y / texSize.x, 1.0f};
    const float vs[4] = {0.0f, by.x / texSize.y, 1.0f - by.y / texSize.y, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            // Zero borders, or borders that meet, leave empty cells with nothing to draw.
            if (xs[col + 1] - xs[col] <= 0.0f || ys[row + 1] - ys[row] <= 0.0f) continue;
            mesh.AddQuad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                         {us[col + 1], vs[row + 1]}, color);
        }
}

void Image::PopulateMesh(UIMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const std::shared_ptr<Texture>& tex = sprite.ptr;
    if (preserveAspect && tex && tex->width > 0 && tex->height > 0 && r.width > 0 && r.height > 0) {
        float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
        // The side with room to spare shrinks: a square sprite in a 200 by 100 rectangle is drawn
        // 100 by 100.
        Vec2 size = r.width / r.height > aspect ? Vec2(r.height * aspect, r.height)
                                                : Vec2(r.width, r.width / aspect);
        r = {r.center().x - size.x * 0.5f, r.center().y - size.y * 0.5f, size.x, size.y};
    }
    mesh.UseTexture(tex);
    if (imageType == ImageType::Sliced) {
        AddSliced(mesh, r);
        return;
    }
    Vec2 uvMin(0.0f), uvMax(1.0f);
    // Data may hold any number; the setter is not the only way in.
    float amount = std::isnan(fillAmount_) ? 0.0f : math::Clamp01(fillAmount_);
    if (imageType == ImageType::Simple || amount >= 1.0f) {
        mesh.AddQuad(r.min(), r.max(), uvMin, uvMax, color);
        return;
    }
    if (amount <= 0.0f) return;
    Vec2 lo = r.min(), hi = r.max();
    switch (fillMethod) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
            bool fromFar = fillOrigin == 1;
            // The quad and its texture range are cut at the same share, so the picture is cropped
            // and not squeezed. A 200-wide rectangle filled 0.25 from the right starts 150 in,
            // with u from 0.75.
            float cut = fromFar ? 1.0f - amount : amount;
            float at = lo[axis] + (hi[axis] - lo[axis]) * cut;
            (fromFar ? lo : hi)[axis] = at;
            (fromFar ? uvMin : uvMax)[axis] = cut;
            mesh.AddQuad(lo, hi, uvMin, uvMax, color);
            break;
        }
        case FillMethod::Radial360:
            AddRadial(mesh, r, uvMin, uvMax, amount, fillOrigin, fillClockwise, color);
            break;
    }
}

}  // namespace tt
